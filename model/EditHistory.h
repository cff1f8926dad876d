// Undoable edits of the characteristic. Every edit of a table or a curve, whatever view made
// it, goes through TConfiguration::EditTable / EditCurve, which record the state before and
// after as one step of the configuration's QUndoStack. Steps that share a non-zero merge key
// (one mouse drag, one held key) become one step.
#pragma once

#include "LimitCurve.h"
#include "TableValues.h"

#include <QUndoCommand>

class TConfiguration;
enum TTableId : int;

class TTableEdit : public QUndoCommand {
public:
    TTableEdit(TConfiguration& AConfiguration, TTableId ATable, const TTableValues& ABefore,
               const TTableValues& AAfter, const QString& AText, int AMergeKey);

    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* AOther) override;

private:
    TConfiguration& FConfiguration;
    TTableId FTable;
    TTableValues FBefore;
    TTableValues FAfter;
    int FMergeKey = 0;
    // The edit is already applied when the command is pushed; the first redo has nothing to do.
    bool FApplied = true;
};

class TCurveEdit : public QUndoCommand {
public:
    TCurveEdit(TConfiguration& AConfiguration, TCurveKind ACurve, const TCurvePoints& ABefore,
               const TCurvePoints& AAfter, const QString& AText, int AMergeKey);

    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* AOther) override;

private:
    TConfiguration& FConfiguration;
    TCurveKind FCurve;
    TCurvePoints FBefore;
    TCurvePoints FAfter;
    int FMergeKey = 0;
    bool FApplied = true;
};
