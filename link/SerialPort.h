// The port of the link: open and close by name, write a byte run, read what has arrived, and
// one received-characters handler, all on the thread that owns it. The framer, the probes, the
// loader entry and the program transfer see only this class, whatever carries the bytes.
//
// A name is a system name ("ttyUSB0", "COM3"), a full device path ("/dev/pts/7"), or a port
// reached through the network ("rfc2217://HOST:PORT", "socket://HOST:PORT", see NetPort.h).
// A network port opens asynchronously: it counts as open at once, and a connection that
// fails later closes it and says Lost, with ErrorText naming host and port.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QSerialPort;
class TNetPort;

enum class TPortError { None, NotFound, Permission, Busy, Lost, Network, Other };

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

    // A port reached through the network.
    bool IsNetwork() const;
    // How long a network port may take to connect and negotiate before it gives up.
    void SetOpenTimeoutMs(int AMs);
    // What every wait for a reply adds on this port, so that a slow link gives the results of
    // a cable, only later: twice the round trip measured at connect (one for the exchange,
    // one for its jitter), and while still connecting the connection's own time-out, so that
    // a connection that fails says why before the exchange gives up. 0 on a cable.
    int ExtraWaitMs() const;
    // The text for a port that went away while in use.
    QString LostText() const;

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
    bool OpenNetwork();
    void NetworkFailed();
    void NetworkData(int ACount);

    std::unique_ptr<QSerialPort> FPort;
    std::unique_ptr<TNetPort> FNet; // the port's network connection, for a network name
    int FOpenTimeoutMs = 0;         // 0: the network port's own default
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
