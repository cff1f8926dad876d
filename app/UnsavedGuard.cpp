/*
 * Keeps two saved references, the project content and the draft table values, and compares the
 * live configuration with them only when a caller asks. Every change signal of the configuration
 * and of the device epoch merely schedules StateChanged. ProjectLoss narrows the project
 * differences by what the device epoch knows, and DraftLoss compares the draft alone. MayReplace
 * combines both, asks through the UI services, and on Yes calls the savers from SetSavers, so
 * those must be set before a Yes can save anything.
 */
#include "UnsavedGuard.h"

#include "Configuration.h"
#include "DeviceEpoch.h"
#include "Dictionary.h"

#include <QSet>
#include <QTimer>

TUnsavedGuard::TUnsavedGuard(TConfiguration& AConfiguration, const TDeviceEpoch& AEpoch, TUiServices& AUi,
                             QWidget* AWindow)
    : QObject(AWindow), FConfiguration(AConfiguration), FEpoch(AEpoch), FUi(AUi), FWindow(AWindow) {
    // Taking both references here makes whatever the configuration holds at construction count as
    // saved, until a later Mark call replaces it.
    MarkProjectSaved();
    MarkDraftSaved();
    // One lambda serves all six signals, so a burst of mixed changes still ends in a single
    // StateChanged.
    auto changed = [this] { ScheduleStateChanged(); };
    connect(&FConfiguration, &TConfiguration::TableChanged, this, changed);
    connect(&FConfiguration, &TConfiguration::CurveChanged, this, changed);
    connect(&FConfiguration, &TConfiguration::SettingsChanged, this, changed);
    connect(&FConfiguration, &TConfiguration::BaselineChanged, this, changed);
    connect(&FConfiguration, &TConfiguration::ProgramNameChanged, this, changed);
    connect(&FEpoch, &TDeviceEpoch::Changed, this, changed);
}

// Either saver may be left empty; MayReplace then treats that save as not done and returns false.
void TUnsavedGuard::SetSavers(std::function<bool()> ASaveProject, std::function<bool()> ASaveTable) {
    FSaveProject = std::move(ASaveProject);
    FSaveTable = std::move(ASaveTable);
}

void TUnsavedGuard::MarkProjectSaved() {
    FSavedProject = ProjectContent(FConfiguration);
    ScheduleStateChanged();
}

void TUnsavedGuard::MarkDraftSaved() {
    FSavedDraft = FConfiguration.Table(tidDraft).TableValues();
    ScheduleStateChanged();
}

// Every edit of a drag or a pasted block announces itself; the title and the status are
// worked out once after them.
void TUnsavedGuard::ScheduleStateChanged() {
    // While an emission is already queued, further changes add nothing: the queued StateChanged
    // covers them all.
    if (FStatePending)
        return;
    FStatePending = true;
    // A zero delay runs the lambda after the current event is handled; clearing the flag before
    // emitting lets a change made by a receiver schedule a fresh signal.
    QTimer::singleShot(0, this, [this] {
        FStatePending = false;
        Q_EMIT StateChanged();
    });
}

// Starts from every difference against the saved project, then drops each change the device
// already holds.
TConfigDiff TUnsavedGuard::ProjectLoss() const {
    const TConfigContent Now = ProjectContent(FConfiguration);
    TConfigDiff Lost = CompareConfigs(FSavedProject, Now);
    // With no known device content, or nothing changed since the save, the file comparison is the
    // whole answer.
    if (!FEpoch.ConfigurationKnown() || Lost.Empty())
        return Lost;
    // What the device is known to hold is not lost either.
    const TConfigContent Device = FEpoch.KnownContent();
    const TConfigDiff FromDevice = CompareConfigs(Device, Now);
    QSet<QString> Unwritten;
    for (const TSettingChange& Change : FromDevice.Settings)
        Unwritten.insert(Change.Name);
    Lost.Settings.removeIf([&](const TSettingChange& C) { return !Unwritten.contains(C.Name); });
    // Device.Loadable and each Device.Curves entry are optional; a part the device is not known to
    // hold keeps all its changes.
    if (Device.Loadable)
        Lost.Table.Cells.removeIf([&](const TCellChange& C) {
            // Only DTConf is compared: a cell saved as 40, now 55, with the device holding 55, is
            // dropped from the loss.
            return (*Device.Loadable)[CellIndex(C.Col, C.Row)].DTConf == C.After.DTConf;
        });
    Lost.Points.removeIf([&](const TPointChange& C) {
        const auto& Held = Device.Curves[C.Curve];
        return Held && (*Held)[C.Index] == C.After;
    });
    return Lost;
}

TTableDiff TUnsavedGuard::DraftLoss() const {
    return CompareTables(FSavedDraft, FConfiguration.Table(tidDraft).TableValues(), true);
}

bool TUnsavedGuard::HasUnsavedChanges() const {
    // Short-circuits, so the project comparison runs only when the draft has no losses.
    return !DraftLoss().Empty() || !ProjectLoss().Empty();
}

// Each non-empty part adds one line, project first; with both empty the result is an empty string.
QString TUnsavedGuard::LossText(const TConfigDiff& AProject, const TTableDiff& ADraft) const {
    QStringList Parts;
    if (!AProject.Empty())
        Parts << Dict(dtGuardProjectPart).arg(AProject.CountsText());
    if (!ADraft.Empty())
        Parts << Dict(dtGuardDraftPart).arg(CellCountText(int(ADraft.Cells.size())));
    return Parts.join(QLatin1Char('\n'));
}

bool TUnsavedGuard::MayReplace(const QString& ACommand, int AParts) {
    // Reset first, so Asked reports on this call even when it returns without a question.
    FAsked = false;
    // A part not named in AParts counts as empty: with ptDraft alone, project changes never cause
    // a question.
    const TConfigDiff Project = (AParts & ptProject) ? ProjectLoss() : TConfigDiff{};
    const TTableDiff Draft = (AParts & ptDraft) ? DraftLoss() : TTableDiff{};
    if (Project.Empty() && Draft.Empty())
        return true;
    FAsked = true;
    const TTextId Question = Project.Empty() ? dtGuardSaveTable
                             : Draft.Empty() ? dtGuardSaveProject
                                             : dtGuardSaveBoth;
    QString Command = ACommand;
    // Removes the ampersand mnemonic markers, so "&Open" reads "Open" in the question.
    Command.remove(QLatin1Char('&'));
    const QString Text = Dict(dtGuardLost).arg(Command, LossText(Project, Draft)) +
                         QStringLiteral("\n\r\n\r") + Dict(Question);
    // Every "\n\r" in the assembled text, including any in the dictionary texts, becomes a single
    // newline in the copy shown, so the separator leaves one empty line before the question.
    switch (FUi.AskSave(FWindow, Dict(dtGuardCaption), QString(Text).replace(QStringLiteral("\n\r"), "\n"))) {
    case TUiServices::TSaveAnswer::Cancel:
        return false;
    case TUiServices::TSaveAnswer::No:
        return true;
    case TUiServices::TSaveAnswer::Yes:
        break;
    }
    // A save that did not happen leaves the work where it is.
    if (!Project.Empty() && !(FSaveProject && FSaveProject()))
        return false;
    if (!Draft.Empty() && !(FSaveTable && FSaveTable()))
        return false;
    return true;
}
