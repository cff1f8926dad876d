/*
 * Collects the journal lines and recording details that the installation report includes, and
 * delivers a finished report by printing it or writing it as a PDF. Both dialogs of the delivery
 * run through TUiServices, so a test can answer them.
 */
#include "ReportSources.h"

#include "Dictionary.h"
#include "FileAccess.h"
#include "FrameGrid.h"
#include "FrameStat.h"
#include "Journal.h"
#include "JournalFrame.h"
#include "UiServices.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>

std::optional<QStringList> ShownJournalLines(TfrJournal& AJournal) {
    QStringList lines;
    // The lines follow whichever view the page shows: records from the grid, or the hex view's
    // text.
    if (AJournal.ShowsGrid()) {
        for (const TJournalRecord& record : AJournal.Table()->Records())
            lines << QStringLiteral("%1  %2  %3")
                         .arg(record.fDateTime)
                         .arg(record.fErrorCode)
                         .arg(ErrorText(record.fErrorCode));
    } else {
        lines = AJournal.HexView()->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // An empty result in either view yields nothing rather than an empty list.
    if (lines.isEmpty())
        return std::nullopt;
    return lines;
}

std::optional<TReportRecording> OpenRecording(const TfrStat& AStat, TfrGrid& ALoadable) {
    const std::vector<TStatSample>& samples = AStat.Recording().Samples();
    if (samples.size() < 2)
        return std::nullopt;
    TReportRecording recording;
    // Time counts days here: first and last samples 0.0005 apart give 43.2 seconds.
    recording.Seconds = (samples.back().Time - samples.front().Time) * 86400.0;
    if (ALoadable.CoverageShown())
        recording.Coverage = ALoadable.grab().toImage();
    return recording;
}

QString DeliverInstallReport(TUiServices& AUi, QWidget* AParent, const TInstallReport& AReport, bool APrint,
                             const QString& AFolder) {
    if (APrint) {
        QPrinter printer(QPrinter::HighResolution);
        QPrintDialog print(&printer, AParent);
        // A rejected print dialog prints nothing and returns an empty text.
        if (AUi.RunDialog(&print) != QDialog::Accepted)
            return {};
        PaintInstallReport(AReport, printer);
        return Dict(dtReportPrinted);
    }
    // Quoted parts are literal, so a report made at 09:30 is proposed in AFolder as report-, its
    // date as yyMMdd, then -0930.pdf.
    const QString proposed =
        QDir(AFolder).filePath(AReport.Time.toString(QStringLiteral("'report-'yyMMdd-HHmm'.pdf'")));
    const QString path = AUi.SaveFileName(AParent, Dict(dtReportTitle), proposed,
                                          QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"));
    if (path.isEmpty())
        return {};
    if (const QString error = WriteReplacing(path, InstallReportPdf(AReport)); !error.isEmpty()) {
        AUi.Critical(AParent, Dict(dtError), error);
        return {};
    }
    return Dict(dtReportSaved).arg(QDir::toNativeSeparators(path));
}
