// A serial line reached through the network, on the event loop of the thread that owns it.
//
// rfc2217:// speaks Telnet with the COM-PORT-OPTION of RFC 2217 (ser2net, network serial
// servers): the option is negotiated, then the speed, 8N1, no flow control and DTR/RTS on are
// set and both of the server's buffers purged, and data bytes 0xFF travel doubled. Nothing
// waits for the server to confirm a setting: a server in front of a line without modem lines
// never confirms DTR/RTS. socket:// is a plain TCP byte stream (Wi-Fi serial bridges).
//
// Opening is asynchronous: the port counts as open at once, bytes written meanwhile go out
// when the connection is ready, and a connection that fails, or does not become ready within
// the open time-out, closes the port and reports Failed with a text naming host and port.
#pragma once

#include "NetPortName.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <memory>

class QTcpSocket;

class TNetPort : public QObject {
    Q_OBJECT
public:
    enum class TFailure {
        None,
        HostNotFound,
        Refused,
        NoConnection,
        NoNegotiation,
        NoComPortControl,
        Dropped,
        Other
    };

    static constexpr int kDefaultOpenTimeoutMs = 3000;

    explicit TNetPort(const TNetPortAddress& AAddress, QObject* AParent = nullptr);
    ~TNetPort() override;

    // Starts connecting; an open port is left as it is.
    void Open(qint32 ABaud);
    void Close();
    // Connecting, negotiating or ready.
    bool IsOpen() const { return FState != TState::Closed; }
    // Data flows both ways.
    bool IsReady() const { return FState == TState::Ready; }
    void SetBaudRate(qint32 ABaud);
    // Lookup, connection and negotiation together.
    void SetOpenTimeoutMs(int AMs) { FOpenTimeoutMs = qMax(1, AMs); }
    int OpenTimeoutMs() const { return FOpenTimeoutMs; }

    // Queues the run (until the connection is ready) or sends it at once; false when closed.
    bool Write(const QByteArray& AData);
    QByteArray Read(qint64 AMaxCount);
    qint64 BytesAvailable() const { return FData.size(); }

    // The round trip measured while connecting (the TCP handshake, and for RFC 2217 the
    // server's answer to the option request, whichever took longer); -1 until ready.
    int RoundTripMs() const { return FRoundTripMs; }

    QString Name() const { return NetPortName(FAddress); }
    TFailure Failure() const { return FFailure; }
    // Why the port closed, naming host and port; empty when it did not fail.
    QString FailureText() const;

    // Telnet and COM-PORT-OPTION bytes of the client (exposed for tests of the wire format).
    static QByteArray EscapeData(const QByteArray& AData);
    static QByteArray ComPortCommand(uint8_t ACommand, const QByteArray& AValue);
    static QByteArray SettingsCommands(qint32 ABaud);

Q_SIGNALS:
    // Data bytes arrived (Telnet commands never count); Read takes them.
    void DataArrived(int ACount);
    // The port closed on its own: Failure and FailureText say why.
    void Failed();

private:
    enum class TState { Closed, Connecting, Negotiating, Ready };
    enum class TRxState { Data, Iac, Option, Sub, SubIac };

    void Connected();
    void SocketError(int AError);
    void Disconnected();
    void OpenTimedOut();
    void ReadSocket();
    void Parse(const QByteArray& AChunk);
    void HandleOption(uint8_t AVerb, uint8_t AOption);
    void HandleSubnegotiation();
    void BecomeReady();
    void SendRaw(const QByteArray& ABytes);
    void Fail(TFailure AFailure, const QString& ASystemText = {});
    void DropSocket();
    bool Telnet() const { return FAddress.Kind == TNetPortKind::Rfc2217; }

    TNetPortAddress FAddress;
    std::unique_ptr<QTcpSocket> FSocket;
    QTimer FOpenTimer;
    QElapsedTimer FConnectClock;
    QElapsedTimer FOptionClock;
    TState FState = TState::Closed;
    qint32 FBaud = 57600;
    int FOpenTimeoutMs = kDefaultOpenTimeoutMs;
    int FRoundTripMs = -1;
    int FHandshakeMs = 0;
    QByteArray FPending; // written before the connection was ready, already escaped
    QByteArray FData;    // received data bytes not read yet
    QByteArray FSub;     // the subnegotiation being received
    TRxState FRxState = TRxState::Data;
    uint8_t FVerb = 0;
    // Telnet options (bit n for option n < 64) enabled on our side and on the server's, and
    // those we asked for and wait to hear about.
    quint64 FUsOn = 0, FUsAsked = 0, FHimOn = 0, FHimAsked = 0;
    TFailure FFailure = TFailure::None;
    QString FSystemText;
};
