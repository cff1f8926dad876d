// The window's device history: reads and writes against the simulated device become entries
// (the kept file is what the device holds), the page lists them newest first, filters, loads an
// entry as one undoable step, compares an entry with the window and two entries with each other;
// the report dialog keeps the installer's fields and forgets the vehicle's.
#include "ConfigDiff.h"
#include "DeviceEpoch.h"
#include "DeviceLogbook.h"
#include "Dictionary.h"
#include "LogbookPage.h"
#include "MainWindow.h"
#include "Preferences.h"
#include "ReportDialog.h"
#include "WindowRig.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace {
bool ReadDevice(TWindowRig& ARig) {
    ARig.Ui.Answer = true;
    ARig.Window->ReadSettingsCommand();
    return ARig.WaitStatus(dtReadConfigDone);
}

void SelectRows(TLogbookPage& APage, const QList<int>& ARows) {
    QTableView* Table = APage.Table();
    Table->clearSelection();
    for (int Row : ARows)
        Table->selectionModel()->select(Table->model()->index(Row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QPushButton* Button(TLogbookPage& APage, TTextId AText) {
    for (QPushButton* Button : APage.findChildren<QPushButton*>())
        if (Button->text() == Dict(AText))
            return Button;
    return nullptr;
}
} // namespace

class TestWindowLogbook : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(FCases.Start()); }
    void init() {
        FCases.Next();
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }
    void readAndWriteBecomeEntries();
    void reportDialogKeepsTheInstaller();
    void reportSavedFromTheWindow();

private:
    TWindowCases FCases;
};

void TestWindowLogbook::readAndWriteBecomeEntries() {
    TWindowRig Rig(FCases.Prefs());
    Rig.Host.Model().SetKind(3);
    Rig.Host.Model().SetProgramName("GAS-4");
    QVERIFY(Rig.WaitFound());
    QVERIFY(ReadDevice(Rig));
    const int ReadValue = Rig.Config().Loadable().Cell(5, 3).DTConf;
    const int Written = ReadValue == 150 ? 151 : 150;
    Rig.Config().EditTable(tidLoadable, "edit", [&](TTable& T) { T.CommitValue(5, 3, Written); });
    Rig.Ui.Answer = true;
    Rig.Window->WriteSettingsCommand();
    QVERIFY(Rig.WaitStatus(dtWriteConfigDone));

    Rig.Window->findChild<QAction*>("acDeviceHistory")->trigger();
    TLogbookPage& Page = *Rig.Window->LogbookPage();
    QVERIFY(Page.isVisible());
    // Both entries, newest first (the check read after the write is no entry of its own).
    QTRY_COMPARE(Page.Table()->model()->rowCount(), 2);
    TLogbookModel& Model = *Page.Model();
    QCOMPARE(Model.Entry(0).Operation, TLogOperation::Write);
    QCOMPARE(Model.Entry(1).Operation, TLogOperation::Read);
    QCOMPARE(Model.Entry(1).ProgramName, QStringLiteral("GAS-4"));
    QCOMPARE(Model.Entry(1).Port, Rig.Host.DevicePath());
    // The write against the read of the same epoch: the one cell.
    QCOMPARE(Model.Entry(0).Summary, CellCountText(1));
    QCOMPARE(Model.data(Model.index(0, TLogbookModel::kChanges)).toString(), CellCountText(1));
    QCOMPARE(Model.data(Model.index(0, TLogbookModel::kOperation)).toString(), Dict(dtLogWrite));
    // The kept write is what the device holds now.
    TLogbook& Logbook = Rig.Window->DeviceLogbook()->Logbook();
    TConfiguration Kept;
    QVERIFY(Logbook.LoadEntry(Model.Entry(0), Kept).Ok());
    QVERIFY(
        CompareConfigs(DevicePart(ProjectContent(Kept)), ImageContent(Rig.Host.Model().Image(), 3)).Empty());

    // The filter: by operation text.
    Page.Filter()->setText(Dict(dtLogRead));
    QCOMPARE(Page.Table()->model()->rowCount(), 1);
    Page.Filter()->clear();
    QCOMPARE(Page.Table()->model()->rowCount(), 2);

    // Two entries: the difference list.
    SelectRows(Page, {0, 1});
    Button(Page, dtLogbookCompareTwo)->click();
    QVERIFY2(Rig.Ui.Messages.last().contains(QString::fromUtf8("таблица: 1 ячейка")),
             qPrintable(Rig.Ui.Messages.last()));

    // Compare the read entry with the window: the window's comparison is on.
    QAction* EndCompare = Rig.Window->findChild<QAction*>("acCompareEnd");
    QVERIFY(!EndCompare->isEnabled());
    SelectRows(Page, {1});
    Button(Page, dtLogbookCompareWindow)->click();
    QVERIFY(EndCompare->isEnabled());

    // Load the read into the window: one step, taken back by one undo.
    Button(Page, dtLogbookLoad)->click();
    QCOMPARE(Rig.Config().Loadable().Cell(5, 3).DTConf, ReadValue);
    Rig.Config().UndoStack().undo();
    QCOMPARE(Rig.Config().Loadable().Cell(5, 3).DTConf, Written);

    Button(Page, dtLogbookOpenFolder)->click();
    QCOMPARE(Rig.Ui.FoldersOpened.last(), Logbook.Folder());
}

// Workshop, installer and note come back in the next report's dialog; the vehicle and the
// customer never do.
void TestWindowLogbook::reportDialogKeepsTheInstaller() {
    TPreferences Preferences(FCases.Prefs());
    {
        TReportDialog Dialog;
        TReportFields Fields;
        Fields.Vehicle = "Lada";
        Fields.Vin = "XTA1";
        Fields.Customer = "Ivanov";
        Fields.Workshop = "Gas Service";
        Fields.Installer = "Petrov";
        Fields.Note = "4th generation";
        Dialog.SetFields(Fields);
        Dialog.Remember(Preferences);
    }
    TReportDialog Next;
    Next.Restore(Preferences);
    const TReportFields Restored = Next.Fields();
    QCOMPARE(Restored.Workshop, QStringLiteral("Gas Service"));
    QCOMPARE(Restored.Installer, QStringLiteral("Petrov"));
    QCOMPARE(Restored.Note, QStringLiteral("4th generation"));
    QVERIFY(Restored.Vehicle.isEmpty() && Restored.Vin.isEmpty() && Restored.Customer.isEmpty());
}

// The window's report: the dialog filled in, "Сохранить PDF…", the PDF holds the fields and the
// device's program and port.
void TestWindowLogbook::reportSavedFromTheWindow() {
    TWindowRig Rig(FCases.Prefs());
    Rig.Host.Model().SetKind(3);
    Rig.Host.Model().SetProgramName("GAS-7");
    QVERIFY(Rig.WaitFound());
    QVERIFY(ReadDevice(Rig));
    QTemporaryDir Dir;
    Rig.Ui.FileName = Dir.filePath("car.pdf");
    QTimer::singleShot(100, [] {
        for (QWidget* Top : QApplication::topLevelWidgets())
            if (auto* Dialog = qobject_cast<TReportDialog*>(Top)) {
                Dialog->findChild<QLineEdit*>("edVehicle")->setText("Lada Largus");
                Dialog->findChild<QLineEdit*>("edCustomer")->setText("Sidorov");
                Dialog->findChild<QPushButton*>("btSavePdf")->click();
            }
    });
    Rig.Window->findChild<QAction*>("acInstallReport")->trigger();
    QVERIFY(QFileInfo(Rig.Ui.FileName).size() > 1000);
    QProcess Text;
    Text.start("pdftotext", {"-layout", Rig.Ui.FileName, "-"});
    QVERIFY(Text.waitForFinished(20000));
    const QString Out = QString::fromUtf8(Text.readAllStandardOutput());
    QVERIFY2(Out.contains("Lada Largus") && Out.contains("Sidorov") && Out.contains("GAS-7") &&
                 Out.contains(Rig.Host.DevicePath()),
             qPrintable(Out.left(600)));
}

QTEST_MAIN(TestWindowLogbook)
#include "test_window_logbook.moc"
