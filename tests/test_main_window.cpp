// The first main window: the live values and their styles, the status colour, the
// preferences, and the polling loop against the simulated device.
#include "AppPaths.h"
#include "Dictionary.h"
#include "ForbiddenPort.h"
#include "LiveParamsPanel.h"
#include "MainWindow.h"
#include "NestedBoxUi.h"
#include "PoisonOnFree.h"
#include "PtyPair.h"
#include "QtTranslation.h"
#include "SimHost.h"
#include "StatusText.h"
#include "UiServices.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace {
// Records what the window would have shown in boxes, and answers every question with Yes.
class TRecordingUi : public TUiServices {
public:
    // Texts of every box and question in the order the window raised them, so a test can demand an
    // exact list or none at all.
    QStringList Shown;
    void Information(QWidget*, const QString&, const QString& AText) override { Shown << AText; }
    void Critical(QWidget*, const QString&, const QString& AText) override { Shown << AText; }
    // Every confirmation gets true, so any step the window guards with a question goes ahead
    // without a person.
    bool Confirm(QWidget*, const QString&, const QString& AText, QMessageBox::Icon) override {
        Shown << AText;
        return true;
    }
    // Both file questions give an empty name.
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }
};

QColor TextColour(TValueBox* ABox) {
    return ABox->TextColor();
}

// Share of pixels of a colour in a rendered widget.
int CountPixels(QWidget* AWidget, QRgb AColour) {
    // grab() renders the widget as it is painted now; converting to RGB32 makes pixel() return
    // comparable 0xAARRGGBB values whatever format the grab had.
    const QImage image = AWidget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    // Counts exact matches only, comparing the low 24 colour bits so the alpha byte is ignored;
    // anti-aliased edge pixels in blended shades are not counted.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (AColour & 0xFFFFFF))
                ++count;
    return count;
}

// Right-clicks AWidget through its window, as the system delivers a click (so that the window
// makes the context-menu event of it), and returns the texts of the visible entries of the menu
// that opens, after running AInMenu with the menu while it is open; the menu is closed then.
QStringList RightClickMenu(QWidget* AWidget, const std::function<void(QMenu*)>& AInMenu = {}) {
    QStringList texts;
    bool opened = false;
    // The timer is armed before the click so that it fires while the menu is open, even if the
    // click itself does not return until the menu closes.
    QTimer::singleShot(100, [&] {
        // If no popup is open after 100 ms, opened stays false and the wait below runs out, giving
        // "<no menu>".
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        opened = true;
        for (QAction* action : menu->actions())
            if (action->isVisible() && !action->isSeparator())
                texts << action->text();
        if (AInMenu)
            AInMenu(menu);
        // Closing the menu clears the active popup, which is the second half of the condition
        // waited for below.
        menu->close();
    });
    QWidget* top = AWidget->window();
    // Clicks on a window handle take window coordinates, so the widget's centre is mapped into the
    // top-level window first.
    const QPoint at = AWidget->mapTo(top, AWidget->rect().center());
    QTest::mouseClick(top->windowHandle(), Qt::RightButton, {}, at);
    // Waits up to 2 s until the menu has been seen and has closed again; on time-out the marker
    // text makes the calling comparison fail with a readable value.
    if (!QTest::qWaitFor([&] { return opened && !QApplication::activePopupWidget(); }, 2000))
        return {QStringLiteral("<no menu>")};
    return texts;
}
} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void liveValuesStartEmpty();
    void liveValuesShowARecord();
    void statusTextColour();
    void debugSwitchIsTheFirstArgument_data();
    void debugSwitchIsTheFirstArgument();
    void preferencesAreRestoredAndClamped();
    void windowFindsAndPollsTheDevice();
    void portProblemBoxDuringTheSearch();
    void searchEndsWhenTheInstallerDecides_data();
    void searchEndsWhenTheInstallerDecides();
    void choosingAPortStopsTheRunningExchange();
    void turningDetectionOnSearchesAtOnce();
    void portListIsReadAgainWhenTheMenuOpens();
    void barMenuOffersOnlyTheDock();
    void qtDialogsSpeakTheInterfaceLanguage();

private:
    // Builds options for a window restricted to simulated ports, each call with its own
    // preferences file in FDir.
    TMainWindowOptions Options(TUiServices* AUi, const QString& APrefs);
    void WritePrefs(const QString& APrefs, bool AAutoDetect, int APortIndex = 0, int ATimeout = 3);

    QTemporaryDir FDir;
    int FCase = 0;
};

TMainWindowOptions TestMainWindow::Options(TUiServices* AUi, const QString& APrefs) {
    TMainWindowOptions options;
    options.PortScope = TPortScope::SimulatorsOnly;
    // FCase is shared by all tests and grows on every call, so no two windows read the same ini; a
    // first call with "problem" gives problem1.ini.
    options.PreferencesFile = FDir.filePath(APrefs + QString::number(++FCase) + ".ini");
    options.Ui = AUi;
    return options;
}

// Writes the three keys the window reads at start, the switch as the text "TRUE" or "FALSE"; the
// QSettings object writes the file when it is destroyed at the end of this function, before any
// window is built.
void TestMainWindow::WritePrefs(const QString& AFile, bool AAutoDetect, int APortIndex, int ATimeout) {
    QSettings ini(AFile, QSettings::IniFormat);
    ini.setValue("fmMain/mnuAutoDetect.Down", AAutoDetect ? "TRUE" : "FALSE");
    ini.setValue("fmMain/mnuComPort.ItemIndex", APortIndex);
    ini.setValue("fmMain/Timeout", ATimeout);
}

namespace {
// The request of a poll (with its password field), as opposed to the 7-byte probe.
bool HasPollRequest(const QByteArray& ABytes) {
    // Callers accumulate bytes across reads before calling this, because one request may arrive
    // split over several reads.
    return ABytes.contains(Hex("D10D0020"));
}
} // namespace

void TestMainWindow::initTestCase() {
    QVERIFY(FDir.isValid());
    // Points the runtime directory variable into FDir and creates it; QTemporaryDir removes the
    // whole tree when the test object is destroyed.
    qputenv("XDG_RUNTIME_DIR", FDir.filePath("runtime").toLocal8Bit());
    QDir().mkpath(FDir.filePath("runtime"));
    // Data files of the application also go under FDir, so no test touches a real user's data.
    SetDataDirOverride(FDir.filePath("data"));
}

// Runs before each test: Russian interface texts and the C locale, so numbers show a decimal point
// unless a test switches the locale itself.
void TestMainWindow::init() {
    SetCurrentLang(lRus);
    QLocale::setDefault(QLocale::c());
}

// A fresh panel shows zeros with two decimals, a two-digit percent, a four-digit period and empty
// state boxes, and each box already has its own colour, font and alignment.
void TestMainWindow::liveValuesStartEmpty() {
    TLiveParamsPanel panel;
    for (TValueBox* box : {panel.edIn, panel.edOut, panel.edOutAdv, panel.edYellow})
        QCOMPARE(box->text(), QStringLiteral("0.00"));
    QCOMPARE(panel.edYellowPrc->text(), QStringLiteral("00"));
    QCOMPARE(panel.edRoundPeriod->text(), QStringLiteral("0000"));
    QVERIFY(panel.edBlue->text().isEmpty());
    QVERIFY(panel.edGray->text().isEmpty());
    QVERIFY(panel.edIn->isReadOnly());
    QCOMPARE(TextColour(panel.edIn), QColor(Qt::red));
    QCOMPARE(TextColour(panel.edOut), QColor(Qt::black));
    QCOMPARE(TextColour(panel.edRoundPeriod), QColor(0, 0, 255));
    QCOMPARE(panel.edIn->font().pixelSize(), 32);
    QVERIFY(panel.edIn->font().bold());
    QVERIFY(panel.edIn->alignment() & Qt::AlignRight);
    QVERIFY(panel.edBlue->alignment() & Qt::AlignHCenter);
    // The painted digits carry the field's colour.
    panel.resize(panel.sizeHint());
    // The panel is resized to its size hint just above so the grab has real dimensions; "> 20"
    // leaves room for anti-aliasing, while the black box must contain no pure red pixel at all.
    QVERIFY(CountPixels(panel.edIn, qRgb(255, 0, 0)) > 20);
    QCOMPARE(CountPixels(panel.edOut, qRgb(255, 0, 0)), 0);
    QVERIFY(CountPixels(panel.edRoundPeriod, qRgb(0, 0, 255)) > 20);
}

void TestMainWindow::liveValuesShowARecord() {
    // A Russian default locale makes every number use a comma, from the very first zeros the panel
    // creates.
    QLocale::setDefault(QLocale(QLocale::Russian));
    TLiveParamsPanel panel;
    // Before the first poll the zeros already use the locale's comma, as the polls will.
    for (TValueBox* box : {panel.edIn, panel.edOut, panel.edOutAdv, panel.edYellow})
        QCOMPARE(box->text(), QStringLiteral("0,00"));
    QList<TMarkerRecord> markers;
    connect(&panel, &TLiveParamsPanel::CurrentPosition, [&](const TMarkerRecord& m) { markers << m; });
    // One poll record; the expected texts below are what the panel must derive from it, and
    // exactly one CurrentPosition signal must carry it.
    panel.ShowCurrentParams(Hex("0002CD0100006602 32 E803 02 00 4B"));
    QCOMPARE(panel.edIn->text(), QStringLiteral("5,00"));
    QCOMPARE(panel.edOut->text(), QStringLiteral("4,50"));
    QCOMPARE(panel.edOutAdv->text(), QStringLiteral("0,00"));
    QCOMPARE(panel.edYellow->text(), QStringLiteral("6,00"));
    QCOMPARE(panel.edYellowPrc->text(), QStringLiteral("50"));
    QCOMPARE(panel.edRoundPeriod->text(), QStringLiteral("0600"));
    QCOMPARE(panel.edBlue->text(), QString::fromUtf8("плюс"));
    QCOMPARE(TextColour(panel.edBlue), QColor(Qt::red));
    QCOMPARE(panel.edGray->text(), QString::fromUtf8("не подкл."));
    QCOMPARE(TextColour(panel.edGray), QColor(Qt::black));
    // FakeByte is expected as three digits with leading zeros.
    QCOMPARE(panel.FakeByte(), QStringLiteral("075"));
    QCOMPARE(markers.size(), 1);
    QCOMPARE(markers[0].InputSteps, 100);

    // Unknown wire states leave the boxes as they were; no speed shows 0000.
    panel.ShowCurrentParams(Hex("0000000000000000 00 FFFF 07 01 00"));
    // In the second record edBlue keeps its previous text, while edGray changes to its other
    // state.
    QCOMPARE(panel.edBlue->text(), QString::fromUtf8("плюс"));
    QCOMPARE(panel.edGray->text(), QString::fromUtf8("минус"));
    QCOMPARE(panel.edRoundPeriod->text(), QStringLiteral("0000"));
}

void TestMainWindow::statusTextColour() {
    // The status text must be pure red while in error and pure black otherwise; the zero count of
    // the other colour shows that the two are never mixed.
    TStatusText status;
    status.resize(300, 20);
    status.SetText(QString::fromUtf8("Нет ответа от устройства"));
    status.SetError(true);
    QVERIFY(CountPixels(&status, qRgb(255, 0, 0)) > 10);
    QCOMPARE(CountPixels(&status, qRgb(0, 0, 0)), 0);
    status.SetError(false);
    QVERIFY(CountPixels(&status, qRgb(0, 0, 0)) > 10);
    QCOMPARE(CountPixels(&status, qRgb(255, 0, 0)), 0);
}

// Only the first argument counts, in either letter case; "/l" in second place leaves debugging
// off.
void TestMainWindow::debugSwitchIsTheFirstArgument_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("debug");
    QTest::newRow("none") << QStringList{} << false;
    QTest::newRow("/l") << QStringList{"/l"} << true;
    QTest::newRow("/L") << QStringList{"/L"} << true;
    QTest::newRow("second") << QStringList{"x", "/l"} << false;
}

void TestMainWindow::debugSwitchIsTheFirstArgument() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, debug);
    TRecordingUi ui;
    TMainWindowOptions options;
    options.Arguments = arguments;
    options.PortScope = TPortScope::SimulatorsOnly;
    // All rows share one file, because only the debug flag is checked here.
    options.PreferencesFile = FDir.filePath("debug.ini");
    options.Ui = &ui;
    TfmMain window(options);
    QCOMPARE(window.DebugLog(), debug);
    // The switch must also reach the connection's scenario, not only the window.
    QCOMPARE(window.Connection().Scenario().Debug(), debug);
}

void TestMainWindow::preferencesAreRestoredAndClamped() {
    const QString file = FDir.filePath("prefs.ini");
    {
        QSettings ini(file, QSettings::IniFormat);
        // Out-of-range values: 3 reads per second must give a 333 ms interval (1000 / 3
        // truncated), "N" must turn detection off, 99 s must be clamped to 10, and the baud and
        // port indexes are past their lists.
        ini.setValue("fmMain/mnuReadPerSec.Value", 3);
        ini.setValue("fmMain/mnuAutoDetect.Down", "N");
        ini.setValue("fmMain/Timeout", 99);
        ini.setValue("fmMain/mnuBaudRate.ItemIndex", 17);
        ini.setValue("fmMain/mnuComPort.ItemIndex", 40);
    }
    TRecordingUi ui;
    TMainWindowOptions options;
    options.PortScope = TPortScope::SimulatorsOnly;
    options.PreferencesFile = file;
    options.Ui = &ui;
    {
        TfmMain window(options);
        window.show();
        QCOMPARE(window.Connection().PollInterval(), 333);
        QVERIFY(!window.AutoDetectAction()->isChecked());
        QVERIFY(!window.Connection().AutoDetect());
        QCOMPARE(window.Connection().TimeoutSeconds(), 10);
        // With baud index 17 past the list, panel 1 is expected to show 115200.
        QCOMPARE(window.SpeedPanel()->text(), QStringLiteral("115200"));
        // Without automatic detection panel 0 names the port actually used.
        QCOMPARE(window.PortPanel()->text(), window.PortCombo()->currentText());
        QCOMPARE(window.Connection().Port().PortName(), window.PortCombo()->currentText());
        window.close();
    }
    // Read after the window is destroyed: the switch must be written back as "FALSE" and the
    // timeout as the clamped 10.
    QSettings ini(file, QSettings::IniFormat);
    QCOMPARE(ini.value("fmMain/mnuAutoDetect.Down").toString(), QStringLiteral("FALSE"));
    QCOMPARE(ini.value("fmMain/Timeout").toInt(), 10);
}

void TestMainWindow::windowFindsAndPollsTheDevice() {
    TSimHost host;
    QVERIFY(host.Start());
    QVERIFY(host.Register());
    TRecordingUi ui;
    TMainWindowOptions options;
    options.PortScope = TPortScope::SimulatorsOnly;
    options.PreferencesFile = FDir.filePath("window.ini");
    options.Ui = &ui;
    {
        QSettings ini(options.PreferencesFile, QSettings::IniFormat);
        // A 1 s reply time-out lets the loss of the device show up within the waits below.
        ini.setValue("fmMain/Timeout", 1);
    }
    TfmMain window(options);
    window.show();
    // Before the search has found anything, panel 0 shows the placeholder text.
    QCOMPARE(window.PortPanel()->text(), QStringLiteral("????"));
    QTRY_COMPARE(window.PortPanel()->text(), host.DevicePath());
    QTRY_COMPARE(window.StatusText()->Text(), Dict(dtReadCurrentParamDone));
    QVERIFY(!window.StatusText()->IsError());
    QCOMPARE(window.PortCombo()->currentText(), host.DevicePath());
    const QString firstValue = window.LiveParams()->edIn->text();
    // The test expects the simulated device to change its value between polls; a change within 5 s
    // shows that polling goes on after the first reply.
    QTRY_VERIFY_WITH_TIMEOUT(window.LiveParams()->edIn->text() != firstValue, 5000);

    // After the device disappears, the status must turn into the no-answer error within 4 s, while
    // the last values stay on screen rather than being cleared.
    host.Unplug();
    QTRY_COMPARE_WITH_TIMEOUT(window.StatusText()->Text(), Dict(dtNoAnswer), 4000);
    QVERIFY(window.StatusText()->IsError());
    const QString keptValue = window.LiveParams()->edIn->text();
    QTest::qWait(500);
    QCOMPARE(window.LiveParams()->edIn->text(), keptValue);

    // Plugging the same device back in must be found again without any action in the window.
    QVERIFY(host.Replug());
    QTRY_COMPARE_WITH_TIMEOUT(window.StatusText()->Text(), Dict(dtReadCurrentParamDone), 6000);
    QVERIFY(!window.StatusText()->IsError());
    QCOMPARE(window.PortPanel()->text(), host.DevicePath());

    // Closing must stop the search, any exchange in flight and the poll timer, and the whole run
    // must not have raised a single box.
    window.close();
    QVERIFY(!window.Connection().Searching());
    QVERIFY(!window.Connection().Scenario().Transmission());
    QVERIFY(!window.Connection().PollTimer().isActive());
    QVERIFY(ui.Shown.isEmpty());
}

// The box about a refused port is open while a device answers and the search is taken down.
void TestMainWindow::portProblemBoxDuringTheSearch() {
    TForbiddenPort forbidden;
    // Some environments cannot deny this process a port; the test is skipped there instead of
    // failing.
    if (!forbidden.IsValid())
        QSKIP("this process cannot be refused a port");
    TSimHost host;
    QVERIFY(host.Start());
    host.SetLatencyMs(1500);
    TNestedBoxUi ui;
    TfmMain window(Options(&ui, "problem"));
    // The refused port is listed first, so its box comes up before the search reaches the device
    // on the second port.
    window.Connection().SetSearchPorts({forbidden.Path(), host.DevicePath()});
    window.show();
    QTRY_COMPARE_WITH_TIMEOUT(window.PortPanel()->text(), host.DevicePath(), 6000);
    QTRY_COMPARE_WITH_TIMEOUT(window.StatusText()->Text(), Dict(dtReadCurrentParamDone), 8000);
    // Exactly one box is expected: the permission text naming the refused port.
    QCOMPARE(ui.Shown, QStringList{Dict(dtPortPermission).arg(forbidden.Path())});
    window.close();
}

// During a search, turning automatic detection off or choosing a port ends the search and
// the chosen port is the one polled.
void TestMainWindow::searchEndsWhenTheInstallerDecides_data() {
    QTest::addColumn<bool>("chooseInCombo");
    QTest::newRow("detection turned off") << false;
    QTest::newRow("port chosen") << true;
}

void TestMainWindow::searchEndsWhenTheInstallerDecides() {
    QFETCH(bool, chooseInCombo);
    // Two pseudo-terminals that never answer keep the search running for as long as the test
    // needs.
    TPtyPair silent1, silent2;
    QVERIFY(silent1.IsValid() && silent2.IsValid());
    TNestedBoxUi ui;
    TfmMain window(Options(&ui, "decide"));
    window.Connection().SetSearchPorts({silent1.SlavePath(), silent2.SlavePath()});
    window.show();
    QVERIFY(window.Connection().Searching());
    // Bytes read from the second port show that the search has got as far as probing it.
    QVERIFY(!silent2.Read(7).isEmpty()); // probed
    QComboBox* combo = window.PortCombo();
    const int chosen = combo->findText(silent2.SlavePath());
    QVERIFY(chosen >= 0);
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice, so
    // the test emits it by hand in the combo row.
    combo->setCurrentIndex(chosen);
    if (chooseInCombo)
        Q_EMIT combo->activated(chosen);
    else
        window.AutoDetectAction()->trigger();
    QVERIFY(!window.Connection().Searching());
    QCOMPARE(window.Connection().Port().PortName(), silent2.SlavePath());
    QCOMPARE(window.PortPanel()->text(), silent2.SlavePath());
    // Choosing a port ends the search but leaves detection checked; triggering the action turns
    // detection off instead.
    QCOMPARE(window.AutoDetectAction()->isChecked(), chooseInCombo);
    // Discards the probe bytes already written, so that only later traffic is searched for a poll
    // request.
    silent2.TakeAll();
    QByteArray sent;
    QTRY_VERIFY_WITH_TIMEOUT(HasPollRequest(sent += silent2.TakeAll()), 3000);
    QVERIFY(ui.Shown.isEmpty());
    window.close();
}

// An exchange in flight when another port is chosen ends at once; the next polls go to
// the chosen port.
void TestMainWindow::choosingAPortStopsTheRunningExchange() {
    TSimHost first, second;
    QVERIFY(first.Start() && first.Register());
    QVERIFY(second.Start() && second.Register());
    // A 2 s answer delay makes sure an exchange is still waiting for the first device when the
    // port is changed.
    first.SetLatencyMs(2000);
    const QStringList ports = SerialPortNames(TPortScope::SimulatorsOnly);
    TNestedBoxUi ui;
    TMainWindowOptions options = Options(&ui, "choose");
    // Detection off and the port index taken from the same simulator list that the window uses, so
    // the window opens the first device directly with a 3 s time-out.
    WritePrefs(options.PreferencesFile, false, int(ports.indexOf(first.DevicePath())), 3);
    TfmMain window(options);
    window.show();
    QCOMPARE(window.Connection().Port().PortName(), first.DevicePath());
    QSignalSpy requests(&first, &TSimHost::RequestReceived);
    // The first request reaching the device shows that the exchange is in flight.
    QVERIFY(requests.wait(2000));
    QVERIFY(window.Connection().Scenario().Transmission());

    QSignalSpy finished(&window.Connection(), &TDeviceConnection::Finished);
    QElapsedTimer clock;
    clock.start();
    QComboBox* combo = window.PortCombo();
    const int index = combo->findText(second.DevicePath());
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 8000);
    // The reply time-out is 3 s; two of them would be 6 s.
    QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
    // The cut exchange reports the read of current parameters as an error, after which polling
    // goes on at the second device.
    QCOMPARE(finished.first().at(0).value<TMyAction>(), aReadCurrentParam);
    QCOMPARE(finished.first().at(1).value<TFinishResult>(), frError);
    QCOMPARE(window.Connection().Port().PortName(), second.DevicePath());
    QCOMPARE(window.PortPanel()->text(), second.DevicePath());
    QTRY_COMPARE_WITH_TIMEOUT(window.StatusText()->Text(), Dict(dtReadCurrentParamDone), 3000);
    QVERIFY(window.Connection().IsFoundDevice());
    QVERIFY(ui.Shown.isEmpty());
    window.close();
}

void TestMainWindow::turningDetectionOnSearchesAtOnce() {
    TSimHost host;
    QVERIFY(host.Start() && host.Register());
    const QStringList ports = SerialPortNames(TPortScope::SimulatorsOnly);
    TNestedBoxUi ui;
    TMainWindowOptions options = Options(&ui, "on");
    // Detection off and a 1 s time-out, so the window starts by polling this device directly.
    WritePrefs(options.PreferencesFile, false, int(ports.indexOf(host.DevicePath())), 1);
    TfmMain window(options);
    window.show();
    QTRY_COMPARE_WITH_TIMEOUT(window.StatusText()->Text(), Dict(dtReadCurrentParamDone), 3000);
    // The spy is created before the trigger, so a port found at once is not missed.
    QSignalSpy found(&window.Connection(), &TDeviceConnection::PortFound);
    // Detection was off, so the trigger turns it on and a search must start straight away, not at
    // the next poll.
    window.AutoDetectAction()->trigger();
    QVERIFY(window.AutoDetectAction()->isChecked());
    QVERIFY(window.Connection().Searching());
    QVERIFY(found.wait(3000));
    // The first argument of PortFound is the path of the port found.
    QCOMPARE(found.first().first().toString(), host.DevicePath());
    QTRY_COMPARE_WITH_TIMEOUT(window.StatusText()->Text(), Dict(dtReadCurrentParamDone), 3000);
    window.close();
}

// With automatic detection off, an adapter plugged in after the start can be chosen.
void TestMainWindow::portListIsReadAgainWhenTheMenuOpens() {
    TSimHost first;
    QVERIFY(first.Start() && first.Register());
    TNestedBoxUi ui;
    TMainWindowOptions options = Options(&ui, "menu");
    // Port index 0 is expected to be the first device, the only one registered at that point.
    WritePrefs(options.PreferencesFile, false, 0, 1);
    TfmMain window(options);
    window.show();
    QComboBox* combo = window.PortCombo();
    QCOMPARE(combo->currentText(), first.DevicePath());
    // The port list is read again whenever this menu is about to show.
    auto* menu = window.findChild<QMenu*>("mnuCOMParam");
    QVERIFY(menu);

    TSimHost later;
    QVERIFY(later.Start() && later.Register());
    QCOMPARE(combo->findText(later.DevicePath()), -1);
    // Emitting aboutToShow stands in for opening the menu; the new device must then be listed
    // while the chosen port stays the same.
    Q_EMIT menu->aboutToShow();
    QVERIFY(combo->findText(later.DevicePath()) >= 0);
    QCOMPARE(combo->currentText(), first.DevicePath());

    // The port in use stays chosen even when it is no longer listed.
    first.Unregister();
    // The port in use must stay chosen and open after its device has left the list, while the rest
    // of the list is refreshed.
    Q_EMIT menu->aboutToShow();
    QCOMPARE(combo->currentText(), first.DevicePath());
    QVERIFY(combo->findText(later.DevicePath()) >= 0);
    QCOMPARE(window.Connection().Port().PortName(), first.DevicePath());
    window.close();
}

// Right-clicking the bars offers neither hiding "Проект" nor the page bars, which follow the
// page; a closed "Текущие параметры" comes back from the same menu.
void TestMainWindow::barMenuOffersOnlyTheDock() {
    TRecordingUi ui;
    TMainWindowOptions options;
    options.PortScope = TPortScope::SimulatorsOnly;
    options.PreferencesFile = FDir.filePath("bars.ini");
    options.Ui = &ui;
    {
        QSettings ini(options.PreferencesFile, QSettings::IniFormat);
        // Detection off keeps the search out of this test.
        ini.setValue("fmMain/mnuAutoDetect.Down", "FALSE");
    }
    TfmMain window(options);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* project = window.findChild<QToolBar*>("BarMngBar2");
    QVERIFY(project);
    const QString dockTitle = QString::fromUtf8("Текущие параметры");

    // Each bar and the menu bar must offer the same single entry, and the two bars must still be
    // shown afterwards.
    for (QWidget* place : {static_cast<QWidget*>(project), static_cast<QWidget*>(window.SettingsBar()),
                           static_cast<QWidget*>(window.menuBar())})
        QCOMPARE(RightClickMenu(place), QStringList{dockTitle});
    QVERIFY(project->isVisible());
    QVERIFY(window.SettingsBar()->isVisible());

    // Closed by its own button, brought back from the menu.
    QDockWidget* dock = window.CurrentParamsDock();
    // Qt's own object name for a dock widget's close button.
    auto* closeButton = dock->findChild<QAbstractButton*>("qt_dockwidget_closebutton");
    QVERIFY(closeButton);
    QTest::mouseClick(closeButton, Qt::LeftButton);
    QTRY_VERIFY(!dock->isVisible());
    // The entry is triggered while the menu is still open, before RightClickMenu closes it.
    const QStringList entries = RightClickMenu(project, [&](QMenu* AMenu) {
        for (QAction* action : AMenu->actions())
            if (action->text() == dockTitle)
                action->trigger();
    });
    QCOMPARE(entries, QStringList{dockTitle});
    QTRY_VERIFY(dock->isVisible());
    window.close();
}

void TestMainWindow::qtDialogsSpeakTheInterfaceLanguage() {
    QVERIFY(InstallQtTranslation(lRus));
    {
        QFileDialog dialog(nullptr, QString(), FDir.path());
        // Only Qt's own dialog has the named label; a native dialog would have no child widgets to
        // inspect.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        auto* label = dialog.findChild<QLabel*>("fileNameLabel");
        QVERIFY(label);
        QCOMPARE(label->text(), QString::fromUtf8("&Имя файла:"));
        // The dialog and box live in this block, so they are gone before the language is switched.
        QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QString::fromUtf8("&Да"));
    }
    // After switching back to English, a newly created box must say "&Yes".
    QVERIFY(InstallQtTranslation(lEng));
    QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Yes"));
}

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
