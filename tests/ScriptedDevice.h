// A device played by the test: every request the code under test writes to the pty is cut
// into a frame, recorded, and answered by the test's responder (or not at all).
#pragma once

#include "FrameAssembler.h"
#include "Packet.h"
#include "PtyPair.h"

#include <QList>
#include <QTimer>
#include <functional>
#include <memory>

class TScriptedDevice {
public:
    // Returns the bytes to send back (possibly several frames, noise, or nothing).
    using TResponder = std::function<QByteArray(const TPacket& ARequest, int AIndex)>;

    TScriptedDevice() : FPty(std::make_unique<TPtyPair>()) {
        FPoll.setInterval(1);
        QObject::connect(&FPoll, &QTimer::timeout, [this] { Pump(); });
        FPoll.start();
    }

    bool IsValid() const { return FPty->IsValid(); }
    QString PortPath() const { return FPty->SlavePath(); }
    TPtyPair& Pty() { return *FPty; }

    void SetResponder(TResponder AResponder) { FResponder = std::move(AResponder); }

    // Cuts what arrived so far into requests and answers them; runs every millisecond while
    // the test spins the event loop.
    void Pump() {
        const QByteArray bytes = FPty->TakeAll();
        if (bytes.isEmpty())
            return;
        FAssembler.Feed(bytes, [this](const uint8_t* f, int n) {
            const QByteArray frame(reinterpret_cast<const char*>(f), n);
            FRequests << frame;
            if (FResponder) {
                const QByteArray reply = FResponder(DataToPacket(frame), int(FRequests.size()) - 1);
                if (!reply.isEmpty())
                    FPty->Write(reply);
            }
        });
    }

    const QList<QByteArray>& Requests() const { return FRequests; }

private:
    std::unique_ptr<TPtyPair> FPty;
    TFrameAssembler FAssembler;
    QList<QByteArray> FRequests;
    TResponder FResponder;
    QTimer FPoll;
};

inline QByteArray Reply(uint8_t ACode, uint16_t AAddr, const QByteArray& AData = {}) {
    return PacketToData(MakePacket(ACode, AAddr, AData));
}
