#include "SerialPort.h"

#include "Dictionary.h"
#include "NetPort.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#endif
#ifdef Q_OS_LINUX
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

namespace {
// QLockFile writes the process number right after creating the file; an empty lock file is
// given this long before it counts as left by a run killed in between.
constexpr int kLockWriteGraceMs = 100;

QByteArray ReadLock(const QString& APath) {
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.read(256) : QByteArray();
}

#ifdef Q_OS_UNIX
bool ProcessGone(qint64 APid) {
    if (APid <= 0)
        return true;
    const int result = ::kill(pid_t(APid), 0);
    return LockOwnerGone(APid, result, result == 0 ? 0 : errno);
}
#endif

// The device driver holds received bytes for its latency timer (16 ms on common USB adapters)
// unless asked not to; every exchange would wait that long. Ports that do not know the
// request (pseudo-terminals) are used as they are.
bool AskLowLatency([[maybe_unused]] qintptr AHandle) {
#ifdef Q_OS_LINUX
    serial_struct info{};
    if (::ioctl(int(AHandle), TIOCGSERIAL, &info) != 0)
        return false;
    if (info.flags & ASYNC_LOW_LATENCY)
        return true;
    info.flags |= ASYNC_LOW_LATENCY;
    return ::ioctl(int(AHandle), TIOCSSERIAL, &info) == 0;
#else
    return false;
#endif
}
} // namespace

QString SerialLockFilePath(const QString& APortName) {
    // Where the serial port library puts its lock: the first usable folder of its list,
    // "LCK.." and the name below /dev with its slashes as underscores.
    const bool path = APortName.startsWith(QLatin1Char('/')) || APortName.startsWith(QLatin1String("./")) ||
                      APortName.startsWith(QLatin1String("../"));
    QString name = path ? APortName : QStringLiteral("/dev/") + APortName;
    if (name.startsWith(QLatin1String("/dev/")))
        name = name.mid(5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QStringList folders{QStringLiteral("/var/lock"),
                              QStringLiteral("/etc/locks"),
                              QStringLiteral("/var/spool/locks"),
                              QStringLiteral("/var/spool/uucp"),
                              QStringLiteral("/tmp"),
                              QStringLiteral("/var/tmp"),
                              QStringLiteral("/var/lock/lockdev"),
                              QStringLiteral("/run/lock"),
                              QStandardPaths::writableLocation(QStandardPaths::TempLocation)};
    for (const QString& folder : folders) {
        const QFileInfo info(folder);
        if (info.isReadable() && info.isWritable())
            return folder + QStringLiteral("/LCK..") + name;
    }
    return {};
}

bool LockOwnerGone(qint64 APid, int AKillResult, int AErrno) {
    if (APid <= 0)
        return true;
    // EPERM: the process runs under another user (a second installer's session, a service):
    // its lock is live. Only "no such process" frees the port.
    return AKillResult != 0 && AErrno == ESRCH;
}

bool SerialLockIsStale(const QString& ALockPath) {
#ifdef Q_OS_UNIX
    if (ALockPath.isEmpty() || !QFileInfo::exists(ALockPath))
        return false;
    QByteArray content = ReadLock(ALockPath);
    if (content.trimmed().isEmpty()) {
        QThread::msleep(kLockWriteGraceMs);
        content = ReadLock(ALockPath);
        return QFileInfo::exists(ALockPath) && content.trimmed().isEmpty();
    }
    // "pid", then the program and the host on lines of their own when the library wrote it.
    const QList<QByteArray> lines = content.split('\n');
    bool number = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&number);
    if (!number)
        return false;
    const QByteArray host = lines.value(2).trimmed();
    if (!host.isEmpty() && host != QSysInfo::machineHostName().toLocal8Bit())
        return false;
    return ProcessGone(pid);
#else
    Q_UNUSED(ALockPath);
    return false;
#endif
}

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
    if (FNet) {
        FNet->Close();
        FNet.reset();
    }
    FPortName = AName;
    if (!IsNetPortName(AName))
        FPort->setPortName(AName);
}

void TSerialPort::SetBaudRate(qint32 ABaud) {
    FBaudRate = ABaud;
    if (FNet)
        FNet->SetBaudRate(ABaud);
    else if (FPort->isOpen())
        FPort->setBaudRate(ABaud);
}

bool TSerialPort::IsNetwork() const {
    return IsNetPortName(FPortName);
}

void TSerialPort::SetOpenTimeoutMs(int AMs) {
    FOpenTimeoutMs = AMs;
    if (FNet && AMs > 0)
        FNet->SetOpenTimeoutMs(AMs);
}

int TSerialPort::ExtraWaitMs() const {
    if (!FNet || !FNet->IsOpen())
        return 0;
    return FNet->IsReady() ? 2 * FNet->RoundTripMs() : FNet->OpenTimeoutMs();
}

QString TSerialPort::LostText() const {
    if (IsNetwork() && FLastError != TPortError::None)
        return ErrorText();
    return Dict(dtPortLost).arg(FPortName);
}

bool TSerialPort::OpenNetwork() {
    TNetPortAddress address;
    if (!ParseNetPortName(FPortName, &address)) {
        FLastError = TPortError::Other;
        FSystemErrorText = PortNameProblem(FPortName);
        return false;
    }
    if (!FNet) {
        FNet = std::make_unique<TNetPort>(address);
        connect(FNet.get(), &TNetPort::Failed, this, &TSerialPort::NetworkFailed);
        connect(FNet.get(), &TNetPort::DataArrived, this, &TSerialPort::NetworkData);
    }
    if (FOpenTimeoutMs > 0)
        FNet->SetOpenTimeoutMs(FOpenTimeoutMs);
    FNet->Open(FBaudRate);
    return true;
}

void TSerialPort::NetworkFailed() {
    FLastError = TPortError::Network;
    FSystemErrorText = FNet->FailureText();
    Q_EMIT Lost();
}

void TSerialPort::NetworkData(int ACount) {
    if (ACount > 0 && FRxCharHandler)
        FRxCharHandler(ACount);
}

bool TSerialPort::Open() {
    if (IsOpen())
        return true;
    FLastError = TPortError::None;
    if (IsNetwork())
        return OpenNetwork();
    FPort->setPortName(FPortName);
    FPort->setBaudRate(FBaudRate);
    FPort->setDataBits(QSerialPort::Data8);
    FPort->setParity(QSerialPort::NoParity);
    FPort->setStopBits(QSerialPort::OneStop);
    FPort->setFlowControl(QSerialPort::NoFlowControl);
    // A run killed between creating the port's lock file and writing its number into it
    // would leave the port "busy" for half a minute.
    const QString lock = FPortName.isEmpty() ? QString() : SerialLockFilePath(FPortName);
    if (SerialLockIsStale(lock))
        QFile::remove(lock);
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
    FLowLatency = AskLowLatency(FPort->handle());
    return true;
}

void TSerialPort::Close() {
    FLowLatency = false;
    if (FNet)
        FNet->Close();
    if (FPort->isOpen())
        FPort->close();
}

bool TSerialPort::IsOpen() const {
    return FNet ? FNet->IsOpen() : FPort->isOpen();
}

bool TSerialPort::Write(const QByteArray& AData) {
    if (FNet)
        return FNet->Write(AData);
    if (!FPort->isOpen())
        return false;
    if (FPort->write(AData) != AData.size())
        return false;
    // Hand the bytes to the driver now rather than on the next turn of the event loop.
    FPort->flush();
    return FPort->isOpen();
}

QByteArray TSerialPort::Read(qint64 AMaxCount) {
    if (FNet)
        return AMaxCount > 0 ? FNet->Read(AMaxCount) : QByteArray();
    if (!FPort->isOpen() || AMaxCount <= 0)
        return {};
    return FPort->read(AMaxCount);
}

qint64 TSerialPort::BytesAvailable() const {
    if (FNet)
        return FNet->BytesAvailable();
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
    case TPortError::Network:
        // The network port's own text names host and port.
        return ASystemText;
    case TPortError::Lost:
    case TPortError::Other:
        break;
    }
    return Dict(dtPortOther).arg(APortName, ASystemText);
}
