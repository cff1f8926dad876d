/*
 * Undo steps holding the whole state of one table or curve before and after an edit, applied
 * through the configuration. The step is pushed after the edit was made, so the first redo does
 * nothing. A non-zero merge key gives QUndoStack an id, so consecutive steps with the same key and
 * target merge. The merged step keeps its own before state and takes the newer after state.
 */
#include "EditHistory.h"

#include "Configuration.h"

namespace {
enum TEditId { eidTable = 1, eidCurve = 2 };
}

TTableEdit::TTableEdit(TConfiguration& AConfiguration, TTableId ATable, const TTableValues& ABefore,
                       const TTableValues& AAfter, const QString& AText, int AMergeKey)
    : QUndoCommand(AText), FConfiguration(AConfiguration), FTable(ATable), FBefore(ABefore), FAfter(AAfter),
      FMergeKey(AMergeKey) {}

void TTableEdit::undo() {
    FConfiguration.Table(FTable).SetTableValues(FBefore);
    FApplied = false;
}

void TTableEdit::redo() {
    // Skipped on the push's redo, because FApplied starts true; after an undo it applies FAfter
    // again.
    if (!FApplied)
        FConfiguration.Table(FTable).SetTableValues(FAfter);
    FApplied = true;
}

int TTableEdit::id() const {
    // -1 tells QUndoStack never to merge; otherwise the stack only calls mergeWith for steps of
    // the same kind.
    return FMergeKey != 0 ? eidTable : -1;
}

bool TTableEdit::mergeWith(const QUndoCommand* AOther) {
    const auto* Other = static_cast<const TTableEdit*>(AOther);
    if (Other->FMergeKey != FMergeKey || Other->FTable != FTable)
        return false;
    // Only the end state is taken: undoing the merged step returns to the state before the first
    // of them.
    FAfter = Other->FAfter;
    return true;
}

TCurveEdit::TCurveEdit(TConfiguration& AConfiguration, TCurveKind ACurve, const TCurvePoints& ABefore,
                       const TCurvePoints& AAfter, const QString& AText, int AMergeKey)
    : QUndoCommand(AText), FConfiguration(AConfiguration), FCurve(ACurve), FBefore(ABefore), FAfter(AAfter),
      FMergeKey(AMergeKey) {}

void TCurveEdit::undo() {
    FConfiguration.Curve(FCurve).SetMas(FBefore);
    FApplied = false;
}

void TCurveEdit::redo() {
    if (!FApplied)
        FConfiguration.Curve(FCurve).SetMas(FAfter);
    FApplied = true;
}

int TCurveEdit::id() const {
    return FMergeKey != 0 ? eidCurve : -1;
}

bool TCurveEdit::mergeWith(const QUndoCommand* AOther) {
    const auto* Other = static_cast<const TCurveEdit*>(AOther);
    if (Other->FMergeKey != FMergeKey || Other->FCurve != FCurve)
        return false;
    FAfter = Other->FAfter;
    return true;
}
