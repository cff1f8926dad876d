// A fault schedule for the simulated device: what goes wrong with which request, counted from
// the moment the plan is set. Unlike the per-code faults (SimFaults.h), a plan can hit any
// request of an operation — the third block of a write, the checksum of a program — and tell
// apart a request the device never took from one it acted on whose reply was then lost.
//
// The device model asks the plan whether it takes each good frame (a lost or damaged request
// is never acted on); the host asks it how the reply of each frame taken travels.
#pragma once

#include <QByteArray>
#include <QString>

#include <deque>
#include <map>
#include <optional>
#include <vector>

enum class TPlannedFault {
    LoseRequest, // the device never takes the request (damaged on the way)
    DropReply,   // the device acts, its reply is lost
    DamageReply, // one byte of the reply is changed (Param: 1-based byte position, 0: the last byte)
    LateReply,   // the reply starts Param ms late
    Garbage,     // Param noise bytes (some of them 0xD1) come before the reply
    PowerCut,    // the device acts, then loses power: no reply, deaf for Param ms, volatile state gone
    Unplug,      // the device acts, then the line goes dead: no reply
};

struct TPlannedStep {
    TPlannedFault Fault = TPlannedFault::DropReply;
    int Param = 0;
};

// What the host does with the reply of one request the device took.
struct TReplyFate {
    bool Send = true;
    QByteArray Before; // bytes sent in front of the reply
    int DelayMs = 0;
    int DamageAt = -1;  // index of the reply byte to change, -1: none
    int PowerOffMs = 0; // above 0: the device loses power after acting
    bool Unplug = false;
};

class TFaultPlan {
public:
    // AStep hits the request with this index (0: the first good request after the plan was set).
    void Add(int ARequest, const TPlannedStep& AStep) { FSteps.emplace(ARequest, AStep); }
    bool IsEmpty() const { return FSteps.empty(); }

    // The model's question for each good frame; false: the device does not take it.
    bool TakeRequest();
    // The host's question for each request taken, in the order they were taken.
    TReplyFate ReplyFate(const QByteArray& AReply);

    // The device lost power or its line with requests taken but not answered: they never will be.
    void ForgetTaken() { FTaken.clear(); }

    int RequestsSeen() const { return FSeen; }
    // One line per step, "request 3: drop reply", for the report of a failing schedule.
    QString Describe() const;

    // "3:drop,5:late=1500,7:lose,8:damage=4,9:garbage=6,10:power=800,12:unplug"
    static std::optional<TFaultPlan> Parse(const QString& AText, QString* AError = nullptr);
    QString ToText() const;

private:
    std::multimap<int, TPlannedStep> FSteps;
    std::deque<std::vector<TPlannedStep>> FTaken; // the steps of each request taken, not yet answered
    int FSeen = 0;
};
