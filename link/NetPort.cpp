#include "NetPort.h"

#include "Dictionary.h"

#include <QTcpSocket>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace {
// Telnet (RFC 854, 856, 858) and its COM-PORT-OPTION (RFC 2217).
constexpr uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr uint8_t kBinary = 0, kSuppressGoAhead = 3, kComPort = 44;
constexpr uint8_t cpSetBaud = 1, cpSetDataSize = 2, cpSetParity = 3, cpSetStopSize = 4, cpSetControl = 5,
                  cpLineStateMask = 10, cpModemStateMask = 11, cpPurge = 12;
constexpr uint8_t kParityNone = 1, kOneStopBit = 1, kNoFlowControl = 1, kDtrOn = 8, kRtsOn = 11,
                  kPurgeBoth = 3;

// The options this client takes: binary both ways (a CR in the data must not gain a NUL),
// suppress-go-ahead from the server, and the serial port control.
bool UsWanted(uint8_t AOption) {
    return AOption == kBinary || AOption == kComPort;
}
bool HimWanted(uint8_t AOption) {
    return AOption == kBinary || AOption == kSuppressGoAhead || AOption == kComPort;
}
QByteArray BaudBytes(qint32 ABaud) {
    const quint32 baud = quint32(ABaud);
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(baud >> (24 - 8 * i));
    return bytes;
}
// A server that coalesces small writes (Nagle's algorithm, ser2net's default) holds the rest of
// a reply until its first part is acknowledged, and the kernel delays acknowledgements by up to
// 40 ms: every reply would wait that long. Acknowledging at once after each read keeps such a
// server as fast as a cable. The kernel drops the mode by itself, so it is asked for each time.
void AcknowledgeAtOnce([[maybe_unused]] qintptr ASocket) {
#ifdef Q_OS_LINUX
    if (ASocket < 0)
        return;
    const int on = 1;
    ::setsockopt(int(ASocket), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#endif
}
quint64 Bit(uint8_t AOption) {
    return AOption < 64 ? (quint64(1) << AOption) : 0;
}
QByteArray Command(uint8_t AVerb, uint8_t AOption) {
    QByteArray bytes(3, '\0');
    bytes[0] = char(IAC);
    bytes[1] = char(AVerb);
    bytes[2] = char(AOption);
    return bytes;
}
} // namespace

TNetPort::TNetPort(const TNetPortAddress& AAddress, QObject* AParent) : QObject(AParent), FAddress(AAddress) {
    FOpenTimer.setSingleShot(true);
    connect(&FOpenTimer, &QTimer::timeout, this, &TNetPort::OpenTimedOut);
}

TNetPort::~TNetPort() {
    FOpenTimer.stop();
    DropSocket();
}

QByteArray TNetPort::EscapeData(const QByteArray& AData) {
    QByteArray out;
    out.reserve(AData.size() + AData.count(char(IAC)));
    for (const char c : AData) {
        out.append(c);
        if (uint8_t(c) == IAC)
            out.append(c);
    }
    return out;
}

QByteArray TNetPort::ComPortCommand(uint8_t ACommand, const QByteArray& AValue) {
    QByteArray bytes;
    bytes.append(char(IAC)).append(char(SB)).append(char(kComPort)).append(char(ACommand));
    bytes.append(EscapeData(AValue));
    bytes.append(char(IAC)).append(char(SE));
    return bytes;
}

QByteArray TNetPort::SettingsCommands(qint32 ABaud) {
    QByteArray bytes;
    bytes += ComPortCommand(cpSetBaud, BaudBytes(ABaud));
    bytes += ComPortCommand(cpSetDataSize, QByteArray(1, char(8)));
    bytes += ComPortCommand(cpSetParity, QByteArray(1, char(kParityNone)));
    bytes += ComPortCommand(cpSetStopSize, QByteArray(1, char(kOneStopBit)));
    bytes += ComPortCommand(cpSetControl, QByteArray(1, char(kNoFlowControl)));
    bytes += ComPortCommand(cpSetControl, QByteArray(1, char(kDtrOn)));
    bytes += ComPortCommand(cpSetControl, QByteArray(1, char(kRtsOn)));
    // The line and modem states are of no use here: ask the server not to report them.
    bytes += ComPortCommand(cpLineStateMask, QByteArray(1, '\0'));
    bytes += ComPortCommand(cpModemStateMask, QByteArray(1, '\0'));
    // Whatever the line gathered before this client came is no reply to it.
    bytes += ComPortCommand(cpPurge, QByteArray(1, char(kPurgeBoth)));
    return bytes;
}

void TNetPort::Open(qint32 ABaud) {
    if (IsOpen())
        return;
    FBaud = ABaud;
    FFailure = TFailure::None;
    FSystemText.clear();
    FPending.clear();
    FData.clear();
    FSub.clear();
    FRxState = TRxState::Data;
    FUsOn = FUsAsked = FHimOn = FHimAsked = 0;
    FRoundTripMs = -1;
    FHandshakeMs = 0;
    FSocket = std::make_unique<QTcpSocket>();
    QTcpSocket* socket = FSocket.get();
    connect(socket, &QTcpSocket::hostFound, this, [this] { FConnectClock.start(); });
    connect(socket, &QTcpSocket::connected, this, &TNetPort::Connected);
    connect(socket, &QTcpSocket::readyRead, this, &TNetPort::ReadSocket);
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError AError) { SocketError(int(AError)); });
    connect(socket, &QTcpSocket::disconnected, this, &TNetPort::Disconnected);
    FState = TState::Connecting;
    FConnectClock.start();
    FOpenTimer.start(FOpenTimeoutMs);
    socket->connectToHost(FAddress.Host, FAddress.Port);
}

void TNetPort::Close() {
    FOpenTimer.stop();
    FState = TState::Closed;
    FPending.clear();
    FData.clear();
    DropSocket();
}

void TNetPort::DropSocket() {
    if (!FSocket)
        return;
    FSocket->disconnect(this);
    // Everything written was flushed as it was written; the server sees the end at once.
    FSocket->abort();
    FSocket.reset();
}

void TNetPort::SetBaudRate(qint32 ABaud) {
    FBaud = ABaud;
    if (FState == TState::Ready && Telnet())
        SendRaw(ComPortCommand(cpSetBaud, BaudBytes(ABaud)));
}

bool TNetPort::Write(const QByteArray& AData) {
    if (!IsOpen())
        return false;
    const QByteArray bytes = Telnet() ? EscapeData(AData) : AData;
    if (FState != TState::Ready) {
        FPending += bytes;
        return true;
    }
    SendRaw(bytes);
    return IsOpen();
}

QByteArray TNetPort::Read(qint64 AMaxCount) {
    const QByteArray out = FData.left(AMaxCount);
    FData.remove(0, out.size());
    return out;
}

void TNetPort::SendRaw(const QByteArray& ABytes) {
    if (!FSocket || ABytes.isEmpty())
        return;
    if (FSocket->write(ABytes) != ABytes.size())
        return Fail(TFailure::Dropped, FSocket->errorString());
    // Out now, not on the next turn of the event loop.
    FSocket->flush();
}

void TNetPort::Connected() {
    FHandshakeMs = int(FConnectClock.elapsed());
    // Frames are small and each one waits for its reply: no coalescing delay.
    FSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (!Telnet())
        return BecomeReady();
    FState = TState::Negotiating;
    FUsAsked = Bit(kComPort) | Bit(kBinary);
    FHimAsked = Bit(kBinary) | Bit(kSuppressGoAhead);
    FOptionClock.start();
    SendRaw(Command(WILL, kComPort) + Command(WILL, kBinary) + Command(DO, kBinary) +
            Command(DO, kSuppressGoAhead));
}

void TNetPort::BecomeReady() {
    if (FState == TState::Ready || FState == TState::Closed)
        return;
    FOpenTimer.stop();
    const int optionMs = Telnet() ? int(FOptionClock.elapsed()) : 0;
    FRoundTripMs = qMax(FHandshakeMs, optionMs);
    FState = TState::Ready;
    // Bytes of the line from before the purge are nobody's replies.
    FData.clear();
    QByteArray bytes = Telnet() ? SettingsCommands(FBaud) : QByteArray();
    bytes += FPending;
    FPending.clear();
    SendRaw(bytes);
}

void TNetPort::SocketError(int AError) {
    if (FState == TState::Closed)
        return;
    const QString text = FSocket ? FSocket->errorString() : QString();
    switch (QAbstractSocket::SocketError(AError)) {
    case QAbstractSocket::HostNotFoundError:
        return Fail(TFailure::HostNotFound, text);
    case QAbstractSocket::ConnectionRefusedError:
        return Fail(TFailure::Refused, text);
    case QAbstractSocket::RemoteHostClosedError:
        return Fail(TFailure::Dropped, text);
    case QAbstractSocket::SocketTimeoutError:
        return Fail(FState == TState::Connecting ? TFailure::NoConnection : TFailure::Dropped, text);
    default:
        return Fail(FState == TState::Ready ? TFailure::Dropped : TFailure::Other, text);
    }
}

void TNetPort::Disconnected() {
    if (FState != TState::Closed)
        Fail(TFailure::Dropped);
}

void TNetPort::OpenTimedOut() {
    if (FState == TState::Connecting)
        Fail(TFailure::NoConnection);
    else if (FState == TState::Negotiating)
        Fail(TFailure::NoNegotiation);
}

void TNetPort::Fail(TFailure AFailure, const QString& ASystemText) {
    if (FState == TState::Closed)
        return;
    FFailure = AFailure;
    FSystemText = ASystemText;
    FOpenTimer.stop();
    FState = TState::Closed;
    FPending.clear();
    // The data that did arrive stays readable: a reply complete before the drop still counts.
    // The socket goes later: this may run inside one of its own signals.
    if (FSocket) {
        FSocket->disconnect(this);
        FSocket->abort();
        FSocket.release()->deleteLater();
    }
    Q_EMIT Failed();
}

void TNetPort::ReadSocket() {
    if (!FSocket)
        return;
    const QByteArray chunk = FSocket->readAll();
    AcknowledgeAtOnce(FSocket->socketDescriptor());
    const qint64 before = FData.size();
    if (Telnet())
        Parse(chunk);
    else if (FState == TState::Ready)
        FData += chunk;
    const qint64 added = FData.size() - before;
    if (added > 0 && FState == TState::Ready)
        Q_EMIT DataArrived(int(FData.size()));
}

void TNetPort::Parse(const QByteArray& AChunk) {
    for (const char ch : AChunk) {
        const uint8_t b = uint8_t(ch);
        switch (FRxState) {
        case TRxState::Data:
            if (b == IAC)
                FRxState = TRxState::Iac;
            else if (FState == TState::Ready)
                FData.append(ch);
            break;
        case TRxState::Iac:
            if (b == IAC) {
                if (FState == TState::Ready)
                    FData.append(ch);
                FRxState = TRxState::Data;
            } else if (b >= WILL) {
                FVerb = b;
                FRxState = TRxState::Option;
            } else if (b == SB) {
                FSub.clear();
                FRxState = TRxState::Sub;
            } else {
                FRxState = TRxState::Data; // NOP, go-ahead and the like carry nothing here
            }
            break;
        case TRxState::Option:
            FRxState = TRxState::Data;
            HandleOption(FVerb, b);
            if (FState == TState::Closed)
                return;
            break;
        case TRxState::Sub:
            if (b == IAC)
                FRxState = TRxState::SubIac;
            else if (FSub.size() < 64)
                FSub.append(ch);
            break;
        case TRxState::SubIac:
            if (b == IAC) {
                if (FSub.size() < 64)
                    FSub.append(ch);
                FRxState = TRxState::Sub;
            } else {
                FRxState = TRxState::Data;
                HandleSubnegotiation();
            }
            break;
        }
    }
}

void TNetPort::HandleOption(uint8_t AVerb, uint8_t AOption) {
    const quint64 bit = Bit(AOption);
    switch (AVerb) {
    case DO:
        if (bit && UsWanted(AOption)) {
            if (!(FUsOn & bit) && !(FUsAsked & bit))
                SendRaw(Command(WILL, AOption));
            FUsOn |= bit;
            FUsAsked &= ~bit;
            if (AOption == kComPort)
                BecomeReady();
        } else {
            SendRaw(Command(WONT, AOption));
        }
        break;
    case DONT:
        if ((FUsOn & bit) && !(FUsAsked & bit))
            SendRaw(Command(WONT, AOption));
        FUsOn &= ~bit;
        FUsAsked &= ~bit;
        if (AOption == kComPort && FState != TState::Ready)
            Fail(TFailure::NoComPortControl);
        break;
    case WILL:
        if (bit && HimWanted(AOption)) {
            if (!(FHimOn & bit) && !(FHimAsked & bit))
                SendRaw(Command(DO, AOption));
            FHimOn |= bit;
            FHimAsked &= ~bit;
        } else {
            SendRaw(Command(DONT, AOption));
        }
        break;
    case WONT:
        if ((FHimOn & bit) && !(FHimAsked & bit))
            SendRaw(Command(DONT, AOption));
        FHimOn &= ~bit;
        FHimAsked &= ~bit;
        break;
    default:
        break;
    }
}

void TNetPort::HandleSubnegotiation() {
    // The server's answers to the settings (command + 100) and its line and modem state
    // notifications: none of it is data, and nothing here waits for any of it.
    FSub.clear();
}

QString TNetPort::FailureText() const {
    const QString name = Name();
    switch (FFailure) {
    case TFailure::None:
        return {};
    case TFailure::HostNotFound:
        return Dict(dtNetHostNotFound).arg(name, FAddress.Host);
    case TFailure::Refused:
        return Dict(dtNetRefused).arg(name, FAddress.Host).arg(FAddress.Port);
    case TFailure::NoConnection:
        return Dict(dtNetNoConnection).arg(name).arg(FOpenTimeoutMs);
    case TFailure::NoNegotiation:
        return Dict(dtNetNoNegotiation).arg(name).arg(FOpenTimeoutMs);
    case TFailure::NoComPortControl:
        return Dict(dtNetNoComPort).arg(name, QStringLiteral("%1:%2").arg(FAddress.Host).arg(FAddress.Port));
    case TFailure::Dropped:
        return Dict(dtNetDropped).arg(name);
    case TFailure::Other:
        break;
    }
    return Dict(dtNetOther).arg(name, FSystemText);
}
