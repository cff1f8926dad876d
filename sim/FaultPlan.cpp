/*
 * Turns a fault schedule into decisions for each request. TakeRequest counts every good frame the
 * model reports and either refuses it (a lose step) or queues that request's steps. ReplyFate
 * takes the oldest queued entry and merges its steps into one fate for the host. Each request
 * taken therefore needs exactly one ReplyFate, in order, or later fates land on the wrong replies.
 * Parse, ToText and Describe share the name table, so the text form and the report use the same
 * names and parameters.
 */
#include "FaultPlan.h"

#include <QStringList>

namespace {
struct TFaultName {
    TPlannedFault Fault;
    const char* Name;
    bool HasParam;
};
// HasParam decides whether a kind is written and parsed with "=N"; every kind that can reach
// FSteps needs a row here, because Describe and ToText use NameOf's result without checking it.
constexpr TFaultName kNames[] = {
    {TPlannedFault::LoseRequest, "lose", false},  {TPlannedFault::DropReply, "drop", false},
    {TPlannedFault::DamageReply, "damage", true}, {TPlannedFault::LateReply, "late", true},
    {TPlannedFault::Garbage, "garbage", true},    {TPlannedFault::PowerCut, "power", true},
    {TPlannedFault::Unplug, "unplug", false},
};
constexpr int kFrameStart = 0xD1;

// Linear search of the table; null for a kind that has no row.
const TFaultName* NameOf(TPlannedFault AFault) {
    for (const TFaultName& name : kNames)
        if (name.Fault == AFault)
            return &name;
    return nullptr;
}

// Noise as a line picks it up: mostly junk, now and then a start byte that opens a frame which
// never completes (the tool's framer must drop it and still take the reply behind it).
QByteArray Noise(int ACount) {
    QByteArray bytes;
    // Positions 1, 4, 7, … carry the start byte and the rest follow a fixed sequence, so Noise(3)
    // is 0x35, 0xD1, 0x9F and a schedule replays identically.
    for (int i = 0; i < ACount; ++i)
        bytes += char(i % 3 == 1 ? kFrameStart : (0x35 * (i + 1)) & 0xFF);
    return bytes;
}
} // namespace

bool TFaultPlan::TakeRequest() {
    // The index grows on every call, lost requests included, so a plan index is a frame's position
    // among all good frames since the plan was set.
    const int index = FSeen++;
    std::vector<TPlannedStep> steps;
    // Several steps may share one index; a lose step among them discards all of them, queues
    // nothing, and ReplyFate is never asked for this request.
    for (auto [it, end] = FSteps.equal_range(index); it != end; ++it) {
        if (it->second.Fault == TPlannedFault::LoseRequest)
            return false;
        steps.push_back(it->second);
    }
    FTaken.push_back(std::move(steps));
    return true;
}

TReplyFate TFaultPlan::ReplyFate(const QByteArray& AReply) {
    TReplyFate fate;
    // No request queued: the default fate sends the reply unchanged.
    if (FTaken.empty())
        return fate;
    const std::vector<TPlannedStep> steps = std::move(FTaken.front());
    FTaken.pop_front();
    for (const TPlannedStep& step : steps) {
        switch (step.Fault) {
        // Never queued by TakeRequest; listed so that the switch covers every kind.
        case TPlannedFault::LoseRequest:
            break;
        case TPlannedFault::DropReply:
            fate.Send = false;
            break;
        case TPlannedFault::DamageReply:
            // Param 0 or past the end picks the last byte, otherwise the 1-based position: for a
            // 10-byte reply, damage=4 gives index 3 and damage=12 gives index 9; an empty reply
            // keeps -1.
            if (!AReply.isEmpty())
                fate.DamageAt =
                    step.Param <= 0 || step.Param > AReply.size() ? int(AReply.size()) - 1 : step.Param - 1;
            break;
        case TPlannedFault::LateReply:
            // Delays and noise from several steps on one request add up, while any of drop, power
            // or unplug clears Send.
            fate.DelayMs += step.Param;
            break;
        case TPlannedFault::Garbage:
            fate.Before += Noise(step.Param);
            break;
        case TPlannedFault::PowerCut:
            fate.Send = false;
            // Raised to 1 so that power=0 still counts as a power cut, since only values above 0
            // mean one.
            fate.PowerOffMs = qMax(1, step.Param);
            break;
        case TPlannedFault::Unplug:
            fate.Send = false;
            fate.Unplug = true;
            break;
        }
    }
    return fate;
}

QString TFaultPlan::Describe() const {
    QStringList lines;
    // Multimap order: by request index, and steps of one index in the order they were added.
    for (const auto& [request, step] : FSteps) {
        const TFaultName* name = NameOf(step.Fault);
        lines << QStringLiteral("request %1: %2%3")
                     .arg(request)
                     .arg(QLatin1String(name->Name))
                     .arg(name->HasParam ? QStringLiteral(" %1").arg(step.Param) : QString());
    }
    return lines.join(QLatin1Char('\n'));
}

QString TFaultPlan::ToText() const {
    QStringList items;
    for (const auto& [request, step] : FSteps) {
        const TFaultName* name = NameOf(step.Fault);
        QString item = QStringLiteral("%1:%2").arg(request).arg(QLatin1String(name->Name));
        if (name->HasParam)
            item += QStringLiteral("=%1").arg(step.Param);
        items << item;
    }
    return items.join(QLatin1Char(','));
}

std::optional<TFaultPlan> TFaultPlan::Parse(const QString& AText, QString* AError) {
    TFaultPlan plan;
    const auto fail = [AError](const QString& AItem) {
        if (AError)
            *AError = QStringLiteral("not a planned fault: \"%1\" (REQUEST:KIND[=N], KIND one of lose, drop, "
                                     "damage=N, late=MS, garbage=N, power=MS, unplug)")
                          .arg(AItem);
        return std::nullopt;
    };
    // Empty items are skipped, so a trailing comma is accepted and empty text yields an empty
    // plan.
    for (const QString& item : AText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = item.trimmed().split(QLatin1Char(':'));
        if (parts.size() != 2)
            return fail(item);
        bool ok = false;
        const int request = parts[0].toInt(&ok);
        if (!ok || request < 0)
            return fail(item);
        const QStringList kind = parts[1].split(QLatin1Char('='));
        const TFaultName* found = nullptr;
        // No break; the names are distinct, so at most one row matches.
        for (const TFaultName& name : kNames)
            if (kind[0] == QLatin1String(name.Name))
                found = &name;
        // The parts must match the kind: "drop=3" and a bare "damage" are both rejected.
        if (!found || kind.size() != (found->HasParam ? 2 : 1))
            return fail(item);
        TPlannedStep step{found->Fault, 0};
        if (found->HasParam) {
            step.Param = kind[1].toInt(&ok);
            if (!ok || step.Param < 0 || step.Param > 60'000)
                return fail(item);
        }
        // Repeated request indices are kept as separate steps.
        plan.Add(request, step);
    }
    return plan;
}
