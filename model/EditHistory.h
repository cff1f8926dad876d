// Undoable edits of the characteristic. Every edit of a table or a curve, whatever view made
// it, goes through TConfiguration::EditTable / EditCurve, which record the state before and
// after as one step of the configuration's QUndoStack. Steps that share a non-zero merge key
// (one mouse drag, one held key) become one step. A read from the device or an opened project
// is one step as well, settings included.
#pragma once

#include "LimitCurve.h"
#include "TableValues.h"

#include <QString>
#include <QUndoCommand>
#include <functional>

// One step: the whole state of one target (a table or a curve) before and after.
// A step's name as it reads after "Отменить: " / "Undo: ": its first letter in lower case,
// unless the word is an abbreviation ("Вставка" -> "вставка", "USB порт" stays).
inline QString StepInPhrase(const QString& AStep) {
    if (AStep.size() < 2 || !AStep.at(0).isUpper() || AStep.at(1).isUpper())
        return AStep;
    return AStep.at(0).toLower() + AStep.mid(1);
}

template <typename TState> class TSnapshotEdit : public QUndoCommand {
public:
    using TApply = std::function<void(const TState&)>;

    // ACommandId tells tables from curves; ATarget one table or curve from the others.
    TSnapshotEdit(int ACommandId, int ATarget, TApply AApply, const TState& ABefore, const TState& AAfter,
                  const QString& AText, int AMergeKey)
        : QUndoCommand(AText), FApply(std::move(AApply)), FBefore(ABefore), FAfter(AAfter),
          FCommandId(ACommandId), FTarget(ATarget), FMergeKey(AMergeKey) {}

    void undo() override {
        FApply(FBefore);
        FApplied = false;
    }
    void redo() override {
        // The edit is already applied when the step is pushed; the first redo has nothing to do.
        if (!FApplied)
            FApply(FAfter);
        FApplied = true;
    }
    int id() const override { return FMergeKey != 0 ? FCommandId : -1; }
    bool mergeWith(const QUndoCommand* AOther) override {
        const auto* Other = static_cast<const TSnapshotEdit*>(AOther);
        if (Other->FMergeKey != FMergeKey || Other->FTarget != FTarget)
            return false;
        FAfter = Other->FAfter;
        return true;
    }

private:
    TApply FApply;
    TState FBefore;
    TState FAfter;
    int FCommandId = 0;
    int FTarget = 0;
    int FMergeKey = 0;
    bool FApplied = true;
};

// The settings a recorded step changed. Settings edits of their own are not steps, so a
// setting edited after the step would be thrown away by putting the step's state back: the
// step then leaves the settings as they are.
template <typename TState> class TGuardedEdit : public QUndoCommand {
public:
    using TApply = std::function<void(const TState&)>;
    using TCurrent = std::function<TState()>;

    TGuardedEdit(TApply AApply, TCurrent ACurrent, const TState& ABefore, const TState& AAfter,
                 const QString& AText)
        : QUndoCommand(AText), FApply(std::move(AApply)), FCurrent(std::move(ACurrent)), FBefore(ABefore),
          FAfter(AAfter) {}

    void undo() override {
        if (FCurrent() == FAfter)
            FApply(FBefore);
    }
    void redo() override {
        if (FCurrent() == FBefore)
            FApply(FAfter);
    }

private:
    TApply FApply;
    TCurrent FCurrent;
    TState FBefore;
    TState FAfter;
};

using TTableEdit = TSnapshotEdit<TTableValues>;
using TCurveEdit = TSnapshotEdit<TCurvePoints>;
