// The serial port of the link: open and close by name, write a byte run, read what has
// arrived, and one received-characters handler, all on the thread that owns it.
//
// A name is a system name ("ttyUSB0", "COM3") or a full device path ("/dev/pts/7").
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QSerialPort;

enum class TPortError { None, NotFound, Permission, Busy, Lost, Other };

class TSerialPort : public QObject {
    Q_OBJECT
public:
    // Receives the number of bytes available; the handler reads them with Read.
    using TRxCharHandler = std::function<void(int ACount)>;

    static constexpr qint32 kDefaultBaud = 57600;

    explicit TSerialPort(QObject* AParent = nullptr);
    ~TSerialPort() override;

    void SetPortName(const QString& AName);
    QString PortName() const { return FPortName; }
    void SetBaudRate(qint32 ABaud);
    qint32 BaudRate() const { return FBaudRate; }

    // 8 data bits, no parity, 1 stop bit, no flow control, DTR and RTS on. Opening an open
    // port does nothing. On failure LastError/ErrorText say why.
    bool Open();
    void Close();
    bool IsOpen() const;

    // Queues the whole run and pushes it to the line at once; false when the port is not
    // open or the write failed.
    bool Write(const QByteArray& AData);
    QByteArray Read(qint64 AMaxCount);
    qint64 BytesAvailable() const;

    // A port has exactly one received-characters handler: setting one replaces the other.
    // AOwner identifies the handler so that its owner can withdraw it without removing a
    // later one.
    void SetRxCharHandler(TRxCharHandler AHandler, const void* AOwner) {
        FRxCharHandler = std::move(AHandler);
        FRxCharOwner = AOwner;
    }
    void ClearRxCharHandler(const void* AOwner) {
        if (FRxCharOwner == AOwner) {
            FRxCharHandler = nullptr;
            FRxCharOwner = nullptr;
        }
    }

    // The driver took the request for low-latency mode when the port was opened (USB
    // adapters; a pseudo-terminal refuses it and works as it is).
    bool LowLatency() const { return FLowLatency; }

    TPortError LastError() const { return FLastError; }
    // The last failure in plain words in the current language (names the dialout group for
    // a permission problem on Linux).
    QString ErrorText() const;

Q_SIGNALS:
    // The device went away (for example the adapter was unplugged); the port is closed.
    void Lost();

private:
    void HandleReadyRead();
    void HandleError(int AError);

    std::unique_ptr<QSerialPort> FPort;
    QString FPortName;
    qint32 FBaudRate = kDefaultBaud;
    TRxCharHandler FRxCharHandler;
    const void* FRxCharOwner = nullptr;
    TPortError FLastError = TPortError::None;
    QString FSystemErrorText;
    bool FLowLatency = false;
};

// The lock file the serial port library creates for a port (empty when it has no folder).
QString SerialLockFilePath(const QString& APortName);
// A lock file that is empty or names a process of this machine that no longer runs: left by
// a run that was killed. A lock of a running process, or one not understood, is not stale.
bool SerialLockIsStale(const QString& ALockPath);
// The rule that decides for a lock naming process APid: AKillResult and AErrno are what
// kill(APid, 0) gave. Gone only for "no such process" (or a number that names none).
bool LockOwnerGone(qint64 APid, int AKillResult, int AErrno);

// The plain-words text for a port failure.
QString PortErrorText(TPortError AError, const QString& APortName, const QString& ASystemText);
