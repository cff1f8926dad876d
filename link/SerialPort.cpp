#include "SerialPort.h"

#include "Dictionary.h"

#include <QSerialPort>

TSerialPort::TSerialPort(QObject* AParent) : QObject(AParent), FPort(std::make_unique<QSerialPort>()) {
    connect(FPort.get(), &QSerialPort::readyRead, this, &TSerialPort::HandleReadyRead);
    connect(FPort.get(), &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError e) { HandleError(int(e)); });
}

TSerialPort::~TSerialPort() {
    FRxCharHandler = nullptr;
    Close();
}

void TSerialPort::SetPortName(const QString& AName) {
    if (AName == FPortName)
        return;
    FPortName = AName;
    FPort->setPortName(AName);
}

void TSerialPort::SetBaudRate(qint32 ABaud) {
    FBaudRate = ABaud;
    if (FPort->isOpen())
        FPort->setBaudRate(ABaud);
}

bool TSerialPort::Open() {
    if (FPort->isOpen())
        return true;
    FLastError = TPortError::None;
    FPort->setPortName(FPortName);
    FPort->setBaudRate(FBaudRate);
    FPort->setDataBits(QSerialPort::Data8);
    FPort->setParity(QSerialPort::NoParity);
    FPort->setStopBits(QSerialPort::OneStop);
    FPort->setFlowControl(QSerialPort::NoFlowControl);
    if (FPortName.isEmpty() || !FPort->open(QIODevice::ReadWrite)) {
        if (FLastError == TPortError::None)
            FLastError = FPortName.isEmpty() ? TPortError::NotFound : TPortError::Other;
        return false;
    }
    // Pseudo-terminals have no modem lines; that is no reason to refuse the port.
    FPort->setDataTerminalReady(true);
    FPort->setRequestToSend(true);
    FPort->clearError();
    FLastError = TPortError::None;
    return true;
}

void TSerialPort::Close() {
    if (FPort->isOpen())
        FPort->close();
}

bool TSerialPort::IsOpen() const {
    return FPort->isOpen();
}

bool TSerialPort::Write(const QByteArray& AData) {
    if (!FPort->isOpen())
        return false;
    if (FPort->write(AData) != AData.size())
        return false;
    // Hand the bytes to the driver now rather than on the next turn of the event loop.
    FPort->flush();
    return FPort->isOpen();
}

QByteArray TSerialPort::Read(qint64 AMaxCount) {
    if (!FPort->isOpen() || AMaxCount <= 0)
        return {};
    return FPort->read(AMaxCount);
}

qint64 TSerialPort::BytesAvailable() const {
    return FPort->isOpen() ? FPort->bytesAvailable() : 0;
}

void TSerialPort::HandleReadyRead() {
    const qint64 count = FPort->bytesAvailable();
    if (count > 0 && FRxCharHandler)
        FRxCharHandler(int(count));
}

void TSerialPort::HandleError(int AError) {
    switch (QSerialPort::SerialPortError(AError)) {
    case QSerialPort::NoError:
        return;
    case QSerialPort::DeviceNotFoundError:
        FLastError = TPortError::NotFound;
        break;
    case QSerialPort::PermissionError:
        // Qt reports a port held by another program as a permission error too; tell them apart
        // by the system text, which names the lock.
        FLastError = FPort->errorString().contains(QLatin1String("lock"), Qt::CaseInsensitive) ||
                             FPort->errorString().contains(QLatin1String("busy"), Qt::CaseInsensitive)
                         ? TPortError::Busy
                         : TPortError::Permission;
        break;
    case QSerialPort::OpenError:
        FLastError = TPortError::Busy;
        break;
    case QSerialPort::UnsupportedOperationError:
        // DTR/RTS on a pseudo-terminal: harmless.
        FPort->clearError();
        return;
    case QSerialPort::ResourceError:
        // The device vanished. Qt repeats this error in a tight loop while the port stays open.
        FLastError = TPortError::Lost;
        FSystemErrorText = FPort->errorString();
        FPort->clearError();
        if (FPort->isOpen()) {
            FPort->close();
            Q_EMIT Lost();
        }
        return;
    default:
        FLastError = TPortError::Other;
        break;
    }
    FSystemErrorText = FPort->errorString();
    FPort->clearError();
}

QString TSerialPort::ErrorText() const {
    return PortErrorText(FLastError, FPortName, FSystemErrorText);
}

QString PortErrorText(TPortError AError, const QString& APortName, const QString& ASystemText) {
    switch (AError) {
    case TPortError::None:
        return {};
    case TPortError::NotFound:
        return Dict(dtPortNotFound).arg(APortName);
    case TPortError::Permission:
        return Dict(dtPortPermission).arg(APortName);
    case TPortError::Busy:
        return Dict(dtPortBusy).arg(APortName);
    case TPortError::Lost:
    case TPortError::Other:
        break;
    }
    return Dict(dtPortOther).arg(APortName, ASystemText);
}
