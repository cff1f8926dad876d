// Knows which of the window's changes are neither written to the device nor saved to a file,
// asks before a command would replace them (Yes saves first, No goes on, Cancel stops), and
// says whether the window holds what the device holds.
//
// References: the project part (settings, loadable table, curves) as last saved to or opened
// from a project file, the draft as last saved to or loaded from a table file, and what the
// device epoch knows the device holds. At start, what the last-state file brought back counts
// as saved: closing writes it again.
#pragma once

#include "ConfigDiff.h"
#include "UiServices.h"

#include <QObject>
#include <QString>
#include <functional>

class TConfiguration;
class TDeviceEpoch;
class QWidget;

class TUnsavedGuard : public QObject {
    Q_OBJECT
public:
    TUnsavedGuard(TConfiguration& AConfiguration, const TDeviceEpoch& AEpoch, TUiServices& AUi,
                  QWidget* AWindow);

    // The commands that save, each false when nothing was saved (a dialog cancelled, an error).
    void SetSavers(std::function<bool()> ASaveProject, std::function<bool()> ASaveTable);

    void MarkProjectSaved();
    void MarkDraftSaved();

    // Changes of the project part that are in no file and not in the device.
    TConfigDiff ProjectLoss() const;
    // Changes of the draft that are in no table file.
    TTableDiff DraftLoss() const;
    bool HasUnsavedChanges() const;

    enum TPart { ptProject = 1, ptDraft = 2, ptBoth = 3 };
    // Before ACommand replaces the parts named: no question when nothing would be lost;
    // otherwise the question, and on Yes the saves. True when the command may go on.
    bool MayReplace(const QString& ACommand, int AParts);
    // True when the last MayReplace asked (the command's own confirmation is then not needed).
    bool Asked() const { return FAsked; }

Q_SIGNALS:
    // The answer of HasUnsavedChanges or SyncText may have changed (coalesced per event loop turn).
    void StateChanged();

private:
    void ScheduleStateChanged();
    QString LossText(const TConfigDiff& AProject, const TTableDiff& ADraft) const;

    TConfiguration& FConfiguration;
    const TDeviceEpoch& FEpoch;
    TUiServices& FUi;
    QWidget* FWindow;
    std::function<bool()> FSaveProject;
    std::function<bool()> FSaveTable;
    TConfigContent FSavedProject;
    TTableValues FSavedDraft{};
    bool FAsked = false;
    bool FStatePending = false;
};
