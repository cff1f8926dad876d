// The simulated device on a TCP port, as a Wi-Fi serial bridge puts a device on the network:
// a plain byte stream, one client at a time, carried to and from the device's line through
// the tool's own serial layer, so that the line's pacing and faults stay those of the cable.
// A new client puts off the old one; a pulled cable ends the client's connection.
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <memory>

class QTcpServer;
class QTcpSocket;
class TSerialPort;
class TSimHost;

class TSimTcp : public QObject {
    Q_OBJECT
public:
    explicit TSimTcp(TSimHost* AHost, QObject* AParent = nullptr);
    ~TSimTcp() override;

    // Listens on the address (the loopback unless told otherwise) and port (0: any free one).
    bool Listen(const QHostAddress& AAddress, quint16 APort);
    quint16 Port() const;
    // "socket://ADDRESS:PORT", the name the tool is given.
    QString PortName() const;
    QString ErrorString() const { return FError; }
    bool HasClient() const { return FClient != nullptr; }
    // Ends the client's connection (the bridge lost its network), the device stays as it is.
    void DropClient();

private:
    void Accept();
    void FromClient();

    TSimHost* FHost = nullptr;
    std::unique_ptr<QTcpServer> FServer;
    QTcpSocket* FClient = nullptr; // child of the server while connected
    std::unique_ptr<TSerialPort> FLine;
    QString FError;
};
