// The first main window: the live values and their styles, the status colour, the
// preferences, and the polling loop against the simulated device.
#include "AppPaths.h"
#include "Dictionary.h"
#include "LiveParamsPanel.h"
#include "MainWindow.h"
#include "PtyPair.h"
#include "SimHost.h"
#include "StatusText.h"
#include "UiServices.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Records what the window would have shown in boxes, and answers every question with Yes.
class TRecordingUi : public TUiServices {
public:
    QStringList Shown;
    void Information(QWidget*, const QString&, const QString& AText) override { Shown << AText; }
    void Critical(QWidget*, const QString&, const QString& AText) override { Shown << AText; }
    bool Confirm(QWidget*, const QString&, const QString& AText, QMessageBox::Icon) override {
        Shown << AText;
        return true;
    }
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
    const QImage image = AWidget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (AColour & 0xFFFFFF))
                ++count;
    return count;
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

private:
    QTemporaryDir FDir;
};

void TestMainWindow::initTestCase() {
    QVERIFY(FDir.isValid());
    qputenv("XDG_RUNTIME_DIR", FDir.filePath("runtime").toLocal8Bit());
    QDir().mkpath(FDir.filePath("runtime"));
    SetDataDirOverride(FDir.filePath("data"));
}

void TestMainWindow::init() {
    SetCurrentLang(lRus);
    QLocale::setDefault(QLocale::c());
}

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
    QVERIFY(CountPixels(panel.edIn, qRgb(255, 0, 0)) > 20);
    QCOMPARE(CountPixels(panel.edOut, qRgb(255, 0, 0)), 0);
    QVERIFY(CountPixels(panel.edRoundPeriod, qRgb(0, 0, 255)) > 20);
}

void TestMainWindow::liveValuesShowARecord() {
    QLocale::setDefault(QLocale(QLocale::Russian));
    TLiveParamsPanel panel;
    QList<TMarkerRecord> markers;
    connect(&panel, &TLiveParamsPanel::CurrentPosition, [&](const TMarkerRecord& m) { markers << m; });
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
    QCOMPARE(panel.FakeByte(), QStringLiteral("075"));
    QCOMPARE(markers.size(), 1);
    QCOMPARE(markers[0].InputSteps, 100);

    // Unknown wire states leave the boxes as they were; no speed shows 0000.
    panel.ShowCurrentParams(Hex("0000000000000000 00 FFFF 07 01 00"));
    QCOMPARE(panel.edBlue->text(), QString::fromUtf8("плюс"));
    QCOMPARE(panel.edGray->text(), QString::fromUtf8("минус"));
    QCOMPARE(panel.edRoundPeriod->text(), QStringLiteral("0000"));
}

void TestMainWindow::statusTextColour() {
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
    options.PreferencesFile = FDir.filePath("debug.ini");
    options.Ui = &ui;
    TfmMain window(options);
    QCOMPARE(window.DebugLog(), debug);
    QCOMPARE(window.Connection().Scenario().Debug(), debug);
}

void TestMainWindow::preferencesAreRestoredAndClamped() {
    const QString file = FDir.filePath("prefs.ini");
    {
        QSettings ini(file, QSettings::IniFormat);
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
        QCOMPARE(window.SpeedPanel()->text(), QStringLiteral("115200"));
        // Without automatic detection panel 0 names the port actually used.
        QCOMPARE(window.PortPanel()->text(), window.PortCombo()->currentText());
        QCOMPARE(window.Connection().Port().PortName(), window.PortCombo()->currentText());
        window.close();
    }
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
        ini.setValue("fmMain/Timeout", 1);
    }
    TfmMain window(options);
    window.show();
    QCOMPARE(window.PortPanel()->text(), QStringLiteral("????"));
    QTRY_COMPARE(window.PortPanel()->text(), host.DevicePath());
    QTRY_COMPARE(window.StatusText()->Text(), Dict(dtReadCurrentParamDone));
    QVERIFY(!window.StatusText()->IsError());
    QCOMPARE(window.PortCombo()->currentText(), host.DevicePath());
    const QString firstValue = window.LiveParams()->edIn->text();
    QTRY_VERIFY_WITH_TIMEOUT(window.LiveParams()->edIn->text() != firstValue, 5000);

    host.Unplug();
    QTRY_COMPARE_WITH_TIMEOUT(window.StatusText()->Text(), Dict(dtNoAnswer), 4000);
    QVERIFY(window.StatusText()->IsError());
    const QString keptValue = window.LiveParams()->edIn->text();
    QTest::qWait(500);
    QCOMPARE(window.LiveParams()->edIn->text(), keptValue);

    QVERIFY(host.Replug());
    QTRY_COMPARE_WITH_TIMEOUT(window.StatusText()->Text(), Dict(dtReadCurrentParamDone), 6000);
    QVERIFY(!window.StatusText()->IsError());
    QCOMPARE(window.PortPanel()->text(), host.DevicePath());

    window.close();
    QVERIFY(!window.Connection().Searching());
    QVERIFY(!window.Connection().Scenario().Transmission());
    QVERIFY(!window.Connection().PollTimer().isActive());
    QVERIFY(ui.Shown.isEmpty());
}

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
