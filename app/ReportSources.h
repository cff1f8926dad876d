// What the window's installation report takes from the pages, and where the finished report goes.
#pragma once

#include "InstallReport.h"

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;
class TfrGrid;
class TfrJournal;
class TfrStat;
class TUiServices;

// The journal as its page shows it; nothing when it was not read in this session.
std::optional<QStringList> ShownJournalLines(TfrJournal& AJournal);

// A recording open in the recorder: its duration, and the coverage picture when the loadable
// table shows it.
std::optional<TReportRecording> OpenRecording(const TfrStat& AStat, TfrGrid& ALoadable);

// The report printed through the system's dialog or saved as a PDF proposed in AFolder. Returns the
// outcome to show, or an empty text when the installer cancelled or a box already said the error.
QString DeliverInstallReport(TUiServices& AUi, QWidget* AParent, const TInstallReport& AReport, bool APrint,
                             const QString& AFolder);
