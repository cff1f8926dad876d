/*
 * Bridges one TCP client to the simulated device. Accept opens a TSerialPort on the host's device
 * path at the host's baud and pairs it with the accepted socket. Bytes the line receives go to the
 * socket through the receive handler, and the client's bytes go back to the line through
 * FromClient. DropClient tears both down. It is reached from the host's Unplugged signal, the
 * line's Lost signal, the socket's disconnected signal, a newer client and the destructor.
 */
#include "SimTcp.h"

#include "NetPortName.h"
#include "SerialPort.h"
#include "SimHost.h"

#include <QTcpServer>
#include <QTcpSocket>

TSimTcp::TSimTcp(TSimHost* AHost, QObject* AParent)
    : QObject(AParent), FHost(AHost), FServer(std::make_unique<QTcpServer>()) {
    connect(FServer.get(), &QTcpServer::newConnection, this, &TSimTcp::Accept);
    connect(FHost, &TSimHost::Unplugged, this, &TSimTcp::DropClient);
}

TSimTcp::~TSimTcp() {
    DropClient();
}

bool TSimTcp::Listen(const QHostAddress& AAddress, quint16 APort) {
    if (FServer->listen(AAddress, APort))
        return true;
    FError =
        QStringLiteral("TCP port %1 on %2: %3").arg(APort).arg(AAddress.toString(), FServer->errorString());
    return false;
}

quint16 TSimTcp::Port() const {
    return FServer->serverPort();
}

QString TSimTcp::PortName() const {
    TNetPortAddress address;
    address.Kind = TNetPortKind::Raw;
    address.Host = FServer->serverAddress().toString();
    address.Port = Port();
    return NetPortName(address);
}

void TSimTcp::Accept() {
    // Loops until no connection is pending, so several connections queued in one signal are all
    // handled; each one drops the one before it.
    while (QTcpSocket* socket = FServer->nextPendingConnection()) {
        // One line, one client: a new one puts off the old one, whose end may not have
        // reached the bridge yet when the tool closes and opens the port at once.
        DropClient();
        // While the device is unplugged a connection is refused at once rather than left open with
        // no line behind it.
        if (!FHost->IsPlugged()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        FLine = std::make_unique<TSerialPort>();
        FLine->SetPortName(FHost->DevicePath());
        FLine->SetBaudRate(FHost->Baud());
        // When the device's line cannot be opened the socket is aborted too, so FLine and FClient
        // end each pass both set or both null.
        if (!FLine->Open()) {
            FLine.reset();
            socket->abort();
            socket->deleteLater();
            continue;
        }
        FClient = socket;
        FClient->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        FLine->SetRxCharHandler(
            [this](int ACount) {
                if (FClient) {
                    FClient->write(FLine->Read(ACount));
                    // The flush, together with LowDelayOption, pushes each chunk out at once
                    // instead of letting it wait to be coalesced.
                    FClient->flush();
                }
            },
            this);
        connect(FLine.get(), &TSerialPort::Lost, this, &TSimTcp::DropClient);
        connect(FClient, &QTcpSocket::readyRead, this, &TSimTcp::FromClient);
        connect(FClient, &QTcpSocket::disconnected, this, &TSimTcp::DropClient);
    }
}

void TSimTcp::FromClient() {
    if (FClient && FLine)
        FLine->Write(FClient->readAll());
}

void TSimTcp::DropClient() {
    if (FLine) {
        FLine->ClearRxCharHandler(this);
        FLine->Close();
        // May be inside the line's own signal.
        FLine.release()->deleteLater();
    }
    if (FClient) {
        QTcpSocket* client = FClient;
        // FClient is nulled and the socket's connections to this object are cut before abort,
        // since abort can emit disconnected, which would re-enter DropClient.
        FClient = nullptr;
        client->disconnect(this);
        client->abort();
        client->deleteLater();
    }
}
