// The oscilloscope and journal pages of the main window against the simulated device: their
// tabs and bars, captures at the three time bases drawn as the device sent them, a failed
// capture, the snapshot file, and the journal read and cleared from its page.
#include "AppPaths.h"
#include "Dictionary.h"
#include "JournalFrame.h"
#include "LiveParamsPanel.h"
#include "MainWindow.h"
#include "Oscillograf.h"
#include "Settings.h"
#include "SettingsFrame.h"
#include "SimHost.h"
#include "Snapshot.h"
#include "StatusText.h"
#include "UiServices.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

namespace {
// Records the boxes; each one spins a short nested event loop as a real box would, so a box
// opened inside the port's reply handling shows up as a broken exchange.
class TRecordingUi : public TUiServices {
public:
    QStringList Shown;
    void Information(QWidget*, const QString&, const QString& AText) override { Show(AText); }
    void Critical(QWidget*, const QString&, const QString& AText) override { Show(AText); }
    bool Answer = true;
    QString PasswordToGive; // empty: the password box is cancelled
    int PasswordAsks = 0;
    bool Confirm(QWidget*, const QString&, const QString& AText, QMessageBox::Icon) override {
        Show(AText);
        return Answer;
    }
    bool AskPassword(QWidget*, const QString&, const QString& AText, int, QString* APassword) override {
        ++PasswordAsks;
        Show(AText);
        if (PasswordToGive.isEmpty())
            return false;
        *APassword = PasswordToGive;
        return true;
    }
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }

private:
    void Show(const QString& AText) {
        Shown << AText;
        QTest::qWait(20);
    }
};

QAction* Action(QWidget& AWindow, const char* AName) {
    return AWindow.findChild<QAction*>(AName);
}

bool BarShown(QWidget& AWindow, const char* AName) {
    auto* bar = AWindow.findChild<QToolBar*>(AName);
    return bar && bar->isVisibleTo(&AWindow);
}
} // namespace

class TestMonitorWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void pagesBarsAndCommandsWithoutDevice();
    void snapshotWritesThePictureOrSaysWhy();
    void capturesAtTheThreeTimeBases();
    void captureDuringAPollWaitsItsTurn();
    void journalPageReadsAndClears();
    void irreversibleQuestionsDefaultToNo();
    void lostDeviceShowsStaleValues();
    void refusedPasswordOffersABox();
    void decodedJournalShowsTheGrid();

private:
    // A window that has found the simulated device.
    std::unique_ptr<TfmMain> FoundWindow(TSimHost& AHost, TRecordingUi& AUi);
    TMainWindowOptions Options(TRecordingUi& AUi, const QString& AName);

    QTemporaryDir FDir;
};

void TestMonitorWindow::initTestCase() {
    QVERIFY(FDir.isValid());
    qputenv("XDG_RUNTIME_DIR", FDir.filePath("runtime").toLocal8Bit());
    QDir().mkpath(FDir.filePath("runtime"));
    SetDataDirOverride(FDir.filePath("data"));
}

void TestMonitorWindow::init() {
    SetCurrentLang(lRus);
    QLocale::setDefault(QLocale::c());
}

TMainWindowOptions TestMonitorWindow::Options(TRecordingUi& AUi, const QString& AName) {
    TMainWindowOptions options;
    options.PortScope = TPortScope::SimulatorsOnly;
    options.PreferencesFile = FDir.filePath(AName);
    options.Ui = &AUi;
    QSettings ini(options.PreferencesFile, QSettings::IniFormat);
    ini.setValue("fmMain/Timeout", 1);
    return options;
}

std::unique_ptr<TfmMain> TestMonitorWindow::FoundWindow(TSimHost& AHost, TRecordingUi& AUi) {
    if (!AHost.Start() || !AHost.Register())
        return nullptr;
    auto window = std::make_unique<TfmMain>(Options(AUi, "found.ini"));
    window->show();
    if (!QTest::qWaitFor([&] { return window->StatusText()->Text() == Dict(dtReadCurrentParamDone); }, 10000))
        return nullptr;
    return window;
}

void TestMonitorWindow::pagesBarsAndCommandsWithoutDevice() {
    TRecordingUi ui;
    TMainWindowOptions options = Options(ui, "pages.ini");
    QSettings(options.PreferencesFile, QSettings::IniFormat).setValue("fmMain/mnuAutoDetect.Down", "N");
    TfmMain window(options);
    window.show();
    // No device has answered: nothing shown in the live panel is the device's.
    QVERIFY(window.LiveParams()->findChild<QLabel*>("lbNoLink")->isVisible());
    QTabWidget* pages = window.Pages();
    // After the settings page and the six characteristic pages; the journal's tab hidden.
    QCOMPARE(pages->indexOf(window.OscillografPage()), 7);
    QCOMPARE(pages->tabText(7), QString::fromUtf8("Осциллограф"));
    QCOMPARE(pages->indexOf(window.JournalPage()), 8);
    QCOMPARE(pages->tabText(8), QString::fromUtf8("Журнал"));
    QVERIFY(!pages->isTabVisible(8));
    QCOMPARE(window.Oscillograf()->size(), QSize(778, 259));
    QCOMPARE(window.Oscillograf()->pos(), QPoint(0, 0));
    QCOMPARE(window.Oscillograf()->Picture(), ScopeBackground());

    QVERIFY(!BarShown(window, "barXmel") && !BarShown(window, "barPhoto") &&
            !BarShown(window, "barErrorCode"));
    pages->setCurrentWidget(window.OscillografPage());
    QVERIFY(BarShown(window, "barXmel") && BarShown(window, "barPhoto"));
    QVERIFY(!BarShown(window, "barSettings") && !BarShown(window, "barErrorCode"));
    QStringList captions, hints;
    for (QAction* action : window.findChild<QToolBar*>("barXmel")->actions()) {
        captions << (action->isSeparator() ? QStringLiteral("|") : action->text());
        if (!action->isSeparator())
            hints << action->toolTip();
    }
    QCOMPARE(captions, QStringList({" 0.25мС ", "|", "    1мС    ", "|", "    5мС    "}));
    QCOMPARE(hints, QString::fromUtf8("0.25мС 1мС 5мС").split(' '));
    QCOMPARE(Action(window, "acPrtScr")->text(), QString::fromUtf8("Снимок"));

    // No device: the commands start nothing and say so.
    Action(window, "acXQuick")->trigger();
    QCOMPARE(window.OutcomePanel()->text(), Dict(dtNoLink));
    QVERIFY(!window.Connection().Scenario().Transmission());
    QCOMPARE(window.Connection().NextCommand(), aNone);

    Action(window, "mnuShowJournal")->trigger();
    QVERIFY(pages->isTabVisible(8));
    QCOMPARE(pages->currentWidget(), window.JournalPage());
    QVERIFY(BarShown(window, "barErrorCode"));
    QVERIFY(!BarShown(window, "barXmel") && !BarShown(window, "barPhoto"));
    QCOMPARE(window.OutcomePanel()->text(), Dict(dtNoLink));
    QVERIFY(!window.JournalFrame()->ShowsGrid());
    QVERIFY(ui.Shown.isEmpty());
}

void TestMonitorWindow::snapshotWritesThePictureOrSaysWhy() {
    TRecordingUi ui;
    TfmMain window(Options(ui, "snapshot.ini"));
    window.SetClock([] { return QDateTime(QDate(2024, 3, 15), QTime(14, 27, 5)); });
    QTemporaryDir data;
    SetDataDirOverride(data.path());
    Action(window, "acPrtScr")->trigger();
    const QString path = QDir(data.path()).filePath("Pic/240315_142705.jpg");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QImage decoded = DecodeJpeg(file.readAll());
    QCOMPARE(decoded.size(), QSize(778, 259));
    QVERIFY(window.OutcomePanel()->text().contains(QDir::toNativeSeparators(path)));
    QVERIFY(ui.Shown.isEmpty());

    // The folder cannot be made: one box that names the file, and no file.
    QTemporaryDir blocked;
    QFile blocker(QDir(blocked.path()).filePath("Pic"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SetDataDirOverride(blocked.path());
    Action(window, "acPrtScr")->trigger();
    QCOMPARE(ui.Shown.size(), 1);
    QVERIFY(ui.Shown[0].contains("240315_142705.jpg"));
    QCOMPARE(QDir(blocked.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Pic"});
    SetDataDirOverride(FDir.filePath("data"));
}

void TestMonitorWindow::capturesAtTheThreeTimeBases() {
    TSimHost host;
    TRecordingUi ui;
    auto window = FoundWindow(host, ui);
    QVERIFY(window);
    TDeviceConnection& connection = window->Connection();
    window->Pages()->setCurrentWidget(window->OscillografPage());
    TfrOscillograf* scope = window->Oscillograf();

    // Checked the moment each happens, before polling changes the live values again.
    bool clearedAtStart = false;
    connect(&connection, &TDeviceConnection::ScopeReset, this,
            [&] { clearedAtStart = scope->Picture() == ScopeBackground(); });
    QImage expected;
    connect(&connection, &TDeviceConnection::ScopeRead, this, [&](TMyAction action) {
        expected = ScopePicture(host.Model().ScopeCapture(), action,
                                TfrOscillograf::CaptionsOf(*window->LiveParams()));
    });
    QSignalSpy finished(&connection, &TDeviceConnection::Finished);
    const std::array<std::pair<const char*, TMyAction>, 3> bases{
        {{"acXSlow", aXReadSlow}, {"acXQuick", aXReadQuick}, {"acXVeryQuick", aXReadVeryQuick}}};
    for (const auto& [name, action] : bases) {
        clearedAtStart = false;
        expected = QImage();
        finished.clear();
        Action(*window, name)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!expected.isNull(), 10000);
        QVERIFY2(clearedAtStart, name);
        QCOMPARE(scope->Picture(), expected);
        QVERIFY(scope->Picture() != ScopeBackground());
        QCOMPARE(window->StatusText()->Text(), Dict(dtReadScopeDone));
        // The frame shows the picture as drawn.
        QCOMPARE(scope->grab().toImage().convertToFormat(QImage::Format_RGB32), expected);
    }

    // A capture that gets no answer leaves the empty picture.
    TSimFaults faults;
    QVERIFY(ParseCodeFault("0x11", &faults.Drop));
    host.SetFaults(faults);
    finished.clear();
    Action(*window, "acXQuick")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty() && finished.last()[0].value<TMyAction>() == aXReadQuick,
                             10000);
    QCOMPARE(finished.last()[1].value<TFinishResult>(), frError);
    QCOMPARE(scope->Picture(), ScopeBackground());
    QVERIFY(ui.Shown.isEmpty());
    window->close();
}

void TestMonitorWindow::captureDuringAPollWaitsItsTurn() {
    TSimHost host;
    TRecordingUi ui;
    auto window = FoundWindow(host, ui);
    QVERIFY(window);
    TDeviceConnection& connection = window->Connection();
    window->Pages()->setCurrentWidget(window->OscillografPage());
    TfrOscillograf* scope = window->Oscillograf();
    auto name = [](TMyAction AAction) {
        return AAction == aReadCurrentParam ? QStringLiteral("poll")
               : AAction == aXReadQuick     ? QStringLiteral("capture")
                                            : QString::number(int(AAction));
    };

    // The command is given while the device is answering a poll; from then on the requests
    // that reach the device, the resets and the finishes are logged in order.
    bool given = false;
    TMyAction queued = aNone;
    QStringList events;
    connect(&host, &TSimHost::RequestReceived, this, [&] {
        const TScenario& exchange = connection.Scenario();
        if (given) {
            events << "request " + name(exchange.MyAction());
        } else if (exchange.Transmission() && exchange.MyAction() == aReadCurrentParam) {
            given = true;
            Action(*window, "acXQuick")->trigger();
            queued = connection.NextCommand();
        }
    });
    connect(&connection, &TDeviceConnection::ScopeReset, this, [&] {
        if (given)
            events << "reset";
    });
    connect(&connection, &TDeviceConnection::Finished, this, [&](TMyAction AAction, TFinishResult AResult) {
        if (given)
            events << "finished " + name(AAction) + (AResult == frOk ? " ok" : " failed");
    });
    QImage expected;
    connect(&connection, &TDeviceConnection::ScopeRead, this, [&](TMyAction AAction) {
        expected = ScopePicture(host.Model().ScopeCapture(), AAction,
                                TfrOscillograf::CaptionsOf(*window->LiveParams()));
    });

    // Polling resumes after the capture.
    QTRY_VERIFY_WITH_TIMEOUT(events.contains("finished capture ok") && events.last() == "finished poll ok",
                             10000);
    QCOMPARE(queued, aXReadQuick);
    QCOMPARE(connection.NextCommand(), aNone);
    // The poll ends as it would have, then the capture has the line to itself.
    const qsizetype done = events.indexOf("finished capture ok");
    QVERIFY2(done > 2, qPrintable(events.join(" / ")));
    QCOMPARE(events.mid(0, 3), QStringList({"finished poll ok", "reset", "request capture"}));
    for (qsizetype i = 2; i < done; ++i)
        QCOMPARE(events[i], QStringLiteral("request capture"));
    QVERIFY(!expected.isNull());
    QVERIFY(expected != ScopeBackground());
    QCOMPARE(scope->Picture(), expected);
    QCOMPARE(scope->grab().toImage().convertToFormat(QImage::Format_RGB32), expected);
    QVERIFY(ui.Shown.isEmpty());
    window->close();
}

void TestMonitorWindow::journalPageReadsAndClears() {
    TSimHost host;
    TRecordingUi ui;
    auto window = FoundWindow(host, ui);
    QVERIFY(window);
    QPlainTextEdit* raw = window->JournalFrame()->HexView();
    // Showing the page reads the journal.
    window->ShowJournalPage();
    QTRY_COMPARE_WITH_TIMEOUT(window->StatusText()->Text(), Dict(dtReadJournalDone), 10000);
    QVERIFY(!window->JournalFrame()->ShowsGrid());
    const QString first = JournalHexDump(host.Model().Journal()).section('\n', 0, 0);
    QVERIFY(first.startsWith("0000  0200  56 "));
    QVERIFY(raw->toPlainText().contains(first));

    // The clear asks first; No sends nothing.
    const QByteArray held = host.Model().Journal();
    QWidget* clear =
        window->findChild<QToolBar*>("barErrorCode")->widgetForAction(Action(*window, "acClearError"));
    QVERIFY(clear && clear->isVisible());
    ui.Answer = false;
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(ui.Shown.size(), 1);
    QTest::qWait(500);
    QCOMPARE(host.Model().Journal(), held);

    // Yes erases it; the page reads the journal again and shows what the device now holds,
    // and the outcome stays in sight meanwhile.
    ui.Answer = true;
    QTest::mouseClick(clear, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(raw->toPlainText().contains("0000  0200  FF FF"), 10000);
    QCOMPARE(host.Model().Journal(), QByteArray(1536, char(0xFF)));
    QCOMPARE(window->OutcomePanel()->text(), Dict(dtJournalCleared));
    QVERIFY(window->OutcomePanel()->isVisible());
    QCOMPARE(ui.Shown.size(), 2);
    window->close();
}

// The real boxes: before an irreversible change Enter answers No; an ordinary question keeps
// Yes as its default.
void TestMonitorWindow::irreversibleQuestionsDefaultToNo() {
    TWidgetUiServices boxes;
    auto pressEnter = [] {
        QTimer::singleShot(200, [] {
            if (QWidget* box = QApplication::activeModalWidget())
                QTest::keyClick(box, Qt::Key_Return);
        });
    };
    pressEnter();
    QVERIFY(!boxes.ConfirmIrreversible(nullptr, "caption", "erase?", QMessageBox::Warning));
    pressEnter();
    QVERIFY(boxes.Confirm(nullptr, "caption", "read?", QMessageBox::Question));
}

// While no device answers the live values are drawn grey under "нет связи" and panel 0 shows
// the search, as at the start; the device back, they are live again.
void TestMonitorWindow::lostDeviceShowsStaleValues() {
    TSimHost host;
    TRecordingUi ui;
    auto window = FoundWindow(host, ui);
    QVERIFY(window);
    TLiveParamsPanel* panel = window->LiveParams();
    auto* noLink = panel->findChild<QLabel*>("lbNoLink");
    QVERIFY(noLink);
    QVERIFY(!noLink->isVisible());
    // edIn draws its value in red.
    auto hasRed = [&] {
        const QImage image = panel->edIn->grab().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                    return true;
            }
        return false;
    };
    QVERIFY(hasRed());
    QCOMPARE(window->PortPanel()->text(), host.DevicePath());

    host.Unplug();
    QVERIFY(QTest::qWaitFor([&] { return !window->Connection().IsFoundDevice(); }, 10000));
    QTRY_VERIFY_WITH_TIMEOUT(noLink->isVisible(), 2000);
    QCOMPARE(noLink->text(), QString::fromUtf8("нет связи"));
    QVERIFY(!hasRed());
    QCOMPARE(window->PortPanel()->text(), QStringLiteral("????"));

    QVERIFY(host.Replug());
    QTRY_VERIFY_WITH_TIMEOUT(!noLink->isVisible() && hasRed(), 15000);
    QCOMPARE(window->PortPanel()->text(), host.DevicePath());
    window->close();
}

// A device that refuses the password at the first start: a small box asks for it, once; the
// password goes where the settings grid keeps it, and the device is polled with it.
void TestMonitorWindow::refusedPasswordOffersABox() {
    TSimHost host;
    QVERIFY(host.Start() && host.Register());
    host.Model().SetPassword("4711");
    TRecordingUi ui;
    ui.PasswordToGive = QStringLiteral("4711");
    TfmMain window(Options(ui, "password.ini"));
    window.show();
    const QModelIndex row = window.SettingsFrame()->Grid()->currentIndex();
    QSignalSpy polls(&window.Connection(), &TDeviceConnection::CurrentParamsRead);
    QVERIFY(QTest::qWaitFor([&] { return ui.PasswordAsks == 1; }, 10000));
    QVERIFY(QTest::qWaitFor([&] { return polls.size() >= 2; }, 10000));
    QCOMPARE(PasswordBytes(window.Configuration().Settings()), QByteArray("4711"));
    QCOMPARE(window.SettingsFrame()->Grid()->currentIndex(), row);
    QCOMPARE(ui.PasswordAsks, 1);

    // Cancelled: asked once, not at every refused poll.
    TSimHost other;
    QVERIFY(other.Start() && other.Register());
    other.Model().SetPassword("9999");
    TRecordingUi cancelling;
    TfmMain refused(Options(cancelling, "refused.ini"));
    refused.Connection().SetSearchPorts({other.DevicePath()});
    refused.show();
    QVERIFY(QTest::qWaitFor([&] { return cancelling.PasswordAsks == 1; }, 10000));
    QTest::qWait(1500);
    QCOMPARE(cancelling.PasswordAsks, 1);
    window.close();
    refused.close();
}

// Once the device's record layout is known, a decoder turns the area into the grid; an area it
// cannot read is shown raw again, never half-decoded.
void TestMonitorWindow::decodedJournalShowsTheGrid() {
    SetCurrentLang(lRus);
    TfrJournal frame;
    frame.SetDecoder([](const QByteArray& AArea) -> std::optional<QVector<TJournalRecord>> {
        if (AArea.at(0) == char(0xFF))
            return std::nullopt;
        return QVector<TJournalRecord>{{77, "15.03.24 14:27:05"}, {0x10, "15.03.24 14:30:00"}};
    });
    QByteArray area(kJournalAreaSize, char(0xFF));
    area[0] = 1;
    frame.ShowJournal(area);
    QVERIFY(frame.ShowsGrid());
    TJournalTable* table = frame.Table();
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->data(table->index(0, TJournalTable::colRecId)).toString(), QStringLiteral("1"));
    QCOMPARE(table->data(table->index(1, TJournalTable::colErrorCode)).toInt(), 0x10);
    QCOMPARE(table->data(table->index(0, TJournalTable::colDescription)).toString(),
             QString::fromUtf8("Включение газодизеля"));

    area[0] = char(0xFF);
    frame.ShowJournal(area);
    QVERIFY(!frame.ShowsGrid());
    QVERIFY(frame.HexView()->toPlainText().contains(QStringLiteral("0000  0200  FF FF")));
}

QTEST_MAIN(TestMonitorWindow)
#include "test_monitor_window.moc"
