// What the window says of the device holds only for the device it was learnt from: a device
// that stops answering, another one on the same port, a port chosen by hand, a check read that
// shows something else, a read back after a lost confirmation and a curve the read repaired.
// Every statement is held against what the simulated device really holds.
#include "ConfigFiles.h"
#include "DeviceEpoch.h"
#include "Dictionary.h"
#include "LiveParamsPanel.h"
#include "MainWindow.h"
#include "Packet.h"
#include "WindowRig.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QtEndian>

namespace {
QString U(const char16_t* AText) {
    return QString::fromUtf16(AText);
}

QString ProgramShown(TfmMain& AWindow) {
    return AWindow.LiveParams()->findChild<QLineEdit*>("edProgramName")->text();
}

void SetSilent(TSimHost& AHost, bool ASilent) {
    TSimFaults Faults;
    Faults.Silent = ASilent;
    AHost.SetFaults(Faults);
}

bool WaitLost(TWindowRig& ARig) {
    return QTest::qWaitFor([&] { return !ARig.Window->Connection().IsFoundDevice(); }, 8000);
}

// Reads the device as the installer does, answering the question with Yes.
bool ReadDevice(TWindowRig& ARig) {
    ARig.Ui.Answer = true;
    ARig.Window->ReadSettingsCommand();
    return ARig.WaitStatus(dtReadConfigDone);
}

// The text of the write's question, the write not started.
QString WriteQuestion(TWindowRig& ARig) {
    ARig.Ui.Answer = false;
    ARig.Window->WriteSettingsCommand();
    return ARig.Ui.Questions.last().Text;
}

int CountOf(const QString& AText, const QString& APart) {
    return int(AText.count(APart));
}

// The seven points of a curve of X range up to AXMax as they stand in a plain image.
std::array<std::pair<int, int>, 7> ImagePoints(const QByteArray& AImage, int AXMax) {
    std::array<std::pair<int, int>, 7> Points{};
    const auto* In = reinterpret_cast<const uint8_t*>(AImage.constData()) + 128 + AXMax + 1;
    for (auto& Point : Points) {
        Point = {qFromLittleEndian<uint16_t>(In), qFromLittleEndian<uint16_t>(In + 2)};
        In += 4;
    }
    return Points;
}

int TableBytesChanged(const QByteArray& ABefore, const QByteArray& AAfter) {
    int Changed = 0;
    for (int At = 128; At < 128 + 32 * 12; ++At)
        Changed += ABefore[At] != AAfter[At];
    return Changed;
}
} // namespace

class TestWindowEpoch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(FCases.Start()); }
    void init() {
        FCases.Next();
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }
    void swappedDeviceIsNotTheDeviceRead();
    void portChosenByHandForgetsTheDevice();
    void checkReadShowingOtherIsWhatIsKnown();
    void staleCheckReadNeverReachesTheWindow();
    void readBackAfterLostConfirmationIsWhatIsKnown();
    void repairedCurveIsKnownAsTheDeviceSentIt();
    void writeQuestionTellsAKindChange_data();
    void writeQuestionTellsAKindChange();
    void queuedWriteIsDroppedWhenItsDeviceGoes();
    void discardAfterACheckedWriteKeepsWhatWasWritten();
    void failedProjectOpenLeavesTheWindow();
    void refusedPasswordStalesThePanelAndOffersAgain();

private:
    TWindowCases FCases;
};

// Device A read (and written); A goes silent, B (another kind and program) answers on the same
// port: nothing of A is said of B.
void TestWindowEpoch::swappedDeviceIsNotTheDeviceRead() {
    TWindowRig Rig(FCases.Prefs());
    Rig.Host.Model().SetProgramName("PROG-A 1.0");
    QLabel* Sync = Rig.Window->SyncPanel();
    QVERIFY(Rig.WaitFound());
    QVERIFY(ReadDevice(Rig));
    QTRY_COMPARE(Sync->text(), Dict(dtSyncSame));
    QCOMPARE(ProgramShown(*Rig.Window), QStringLiteral("PROG-A 1.0"));
    Rig.Ui.Answer = true;
    Rig.Window->WriteSettingsCommand();
    QVERIFY(Rig.WaitStatus(dtWriteConfigDone));
    QTRY_COMPARE_WITH_TIMEOUT(Rig.Window->StatusText()->Text(), Dict(dtVerifySame), 8000);
    QTRY_COMPARE(Sync->text(), Dict(dtSyncSame));
    const int EpochA = Rig.Window->Epoch().Number();

    // No device answers: nothing is known.
    SetSilent(Rig.Host, true);
    QVERIFY(WaitLost(Rig));
    QTRY_COMPARE(Sync->text(), Dict(dtSyncUnknown));
    QCOMPARE(ProgramShown(*Rig.Window), QString());
    QVERIFY(WriteQuestion(Rig).endsWith(Dict(dtWriteDeviceUnknown)));
    QVERIFY(!Rig.Window->findChild<QAction*>("acDiscardChanges")->isEnabled());

    // Another device on the same port.
    Rig.Host.Model().SetKind(1);
    Rig.Host.Model().SetProgramName("PROG-B 2.0");
    SetSilent(Rig.Host, false);
    QVERIFY(Rig.WaitFound());
    QVERIFY(Rig.Window->Epoch().Number() > EpochA);
    QTRY_COMPARE(Sync->text(), Dict(dtSyncUnknown));
    QCOMPARE(ProgramShown(*Rig.Window), QString());
    const QString Question = WriteQuestion(Rig);
    QVERIFY2(Question.endsWith(Dict(dtWriteDeviceUnknown)), qPrintable(Question));

    // Read, B is known as B.
    QVERIFY(ReadDevice(Rig));
    QTRY_COMPARE(Sync->text(), Dict(dtSyncSame));
    QCOMPARE(ProgramShown(*Rig.Window), QStringLiteral("PROG-B 2.0"));
    QCOMPARE(Rig.Window->Epoch().KnownImage(), Rig.Host.Model().Image());
}

void TestWindowEpoch::portChosenByHandForgetsTheDevice() {
    TWindowRig Rig(FCases.Prefs());
    TSimHost Other;
    QVERIFY(Other.Start());
    Other.Model().SetKind(1);
    QVERIFY(Rig.WaitFound());
    QVERIFY(ReadDevice(Rig));
    QTRY_COMPARE(Rig.Window->SyncPanel()->text(), Dict(dtSyncSame));
    Rig.Window->Connection().SetAutoDetect(false);
    Rig.Window->Connection().UsePort(Other.DevicePath(), TSimHost::kDefaultBaud);
    QTRY_COMPARE(Rig.Window->SyncPanel()->text(), Dict(dtSyncUnknown));
    QTRY_VERIFY(Rig.Window->Connection().IsFoundDevice() &&
                Rig.Window->Connection().Port().PortName() == Other.DevicePath());
    QTest::qWait(300);
    QCOMPARE(Rig.Window->SyncPanel()->text(), Dict(dtSyncUnknown));
    QVERIFY(WriteQuestion(Rig).endsWith(Dict(dtWriteDeviceUnknown)));
}

// The device holds another configuration than the one it confirmed: that is what is known.
void TestWindowEpoch::checkReadShowingOtherIsWhatIsKnown() {
    TWindowRig Rig(FCases.Prefs());
    QVERIFY(Rig.WaitFound());
    QVERIFY(ReadDevice(Rig));
    Rig.Config().EditTable(tidLoadable, "edit", [](TTable& T) { T.CommitValue(4, 4, 150); });
    QObject Context;
    connect(&Rig.Window->Connection(), &TDeviceConnection::Finished, &Context,
            [&](TMyAction AAction, TFinishResult AResult) {
                if (AAction == aWrite && AResult == frOk)
                    Rig.Host.Model().SetKind(1);
            });
    Rig.Ui.Answer = true;
    Rig.Window->WriteSettingsCommand();
    QTRY_VERIFY_WITH_TIMEOUT(!Rig.Ui.Messages.isEmpty(), 8000);
    QVERIFY(Rig.Ui.Messages.last().startsWith(U(u"Проверка не пройдена")));
    QCOMPARE(Rig.Window->Epoch().KnownImage(), Rig.Host.Model().Image());
    QTRY_VERIFY2(Rig.Window->SyncPanel()->text() != Dict(dtSyncSame),
                 qPrintable(Rig.Window->SyncPanel()->text()));
    const QString Question = WriteQuestion(Rig);
    QVERIFY2(!Question.endsWith(Dict(dtWriteNoChanges)), qPrintable(Question));
    QVERIFY2(
        Question.contains(U(u"«Загружаемый график 3D» заменит в устройстве «Загружаемый график 2D Желтый»")),
        qPrintable(Question));
    // The edit is not in the device: a read asks before it replaces it.
    Rig.Ui.SaveAnswer = TUiServices::TSaveAnswer::Cancel;
    Rig.Window->ReadSettingsCommand();
    QCOMPARE(Rig.Ui.SaveQuestions.size(), 1);
    QCOMPARE(Rig.Config().Loadable().Cell(4, 4).DTConf, 150);
}

// The installer writes again while the check read of the first write runs: that read's image
// is not taken into the window.
void TestWindowEpoch::staleCheckReadNeverReachesTheWindow() {
    TWindowRig Rig(FCases.Prefs());
    QVERIFY(Rig.WaitFound());
    QVERIFY(ReadDevice(Rig));
    const int Before = Rig.Config().Loadable().Cell(4, 4).DTConf;
    const int Foreign = Before == 77 ? 78 : 77;
    bool Written = false;
    bool Rewritten = false;
    QObject Context;
    connect(
        &Rig.Window->Connection(), &TDeviceConnection::Finished, &Context,
        [&](TMyAction AAction, TFinishResult AResult) { Written |= AAction == aWrite && AResult == frOk; });
    // When the check read asks for its first block, the device's cell changes and the
    // installer writes again.
    connect(&Rig.Host, &TSimHost::RequestReceived, &Context, [&](const QByteArray& AFrame) {
        if (Rewritten || !Written || DataToPacket(AFrame).FCode != 0x23)
            return;
        Rewritten = true;
        QByteArray Image = Rig.Host.Model().Image();
        Image[128 + 7 * 32 + 4] = char(Foreign);
        Rig.Host.Model().SetImage(Image);
        QMetaObject::invokeMethod(
            Rig.Window.get(), [&] { Rig.Window->WriteSettingsCommand(); }, Qt::QueuedConnection);
    });
    Rig.Ui.Answer = true;
    Rig.Window->WriteSettingsCommand();
    QTRY_VERIFY_WITH_TIMEOUT(Rewritten, 8000);
    // The second write and its own check end.
    QTRY_COMPARE_WITH_TIMEOUT(Rig.Window->StatusText()->Text(), Dict(dtVerifySame), 15000);
    QCOMPARE(Rig.Config().Loadable().Cell(4, 4).DTConf, Before);
    QCOMPARE(int(uint8_t(Rig.Host.Model().Image()[128 + 7 * 32 + 4])), Before);
    QVERIFY2(Rig.Ui.Messages.isEmpty(), qPrintable(Rig.Ui.Messages.join('\n')));
}

// The checksum's confirmation is lost; the installer reads back: the device is known as read.
void TestWindowEpoch::readBackAfterLostConfirmationIsWhatIsKnown() {
    TWindowRig Rig(FCases.Prefs());
    QVERIFY(Rig.WaitFound());
    QVERIFY(ReadDevice(Rig));
    Rig.Config().EditTable(tidLoadable, "edit", [](TTable& T) { T.CommitValue(4, 4, 150); });
    TSimFaults Faults;
    Faults.Drop.Code = 0x24;
    Faults.Drop.Once = true;
    Rig.Host.SetFaults(Faults);
    Rig.Ui.Answer = true;
    const int Asked = Rig.Ui.Questions.size();
    Rig.Window->WriteSettingsCommand();
    // The write's question, then the read back's.
    QTRY_VERIFY_WITH_TIMEOUT(Rig.Ui.Questions.size() == Asked + 2, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!Rig.Ui.Messages.isEmpty(), 15000);
    QCOMPARE(Rig.Ui.Messages.last(), U(u"Устройство содержит записанную конфигурацию."));
    // The device took the write: what it holds is what the window holds.
    QCOMPARE(int(uint8_t(Rig.Host.Model().Image()[128 + 7 * 32 + 4])), 150);
    QCOMPARE(Rig.Window->Epoch().KnownImage(), Rig.Host.Model().Image());
    QTRY_COMPARE(Rig.Window->SyncPanel()->text(), Dict(dtSyncSame));
    QVERIFY(WriteQuestion(Rig).endsWith(Dict(dtWriteNoChanges)));
}

// Points out of order in the device: the window repairs them, and a write would change them.
void TestWindowEpoch::repairedCurveIsKnownAsTheDeviceSentIt() {
    TWindowRig Rig(FCases.Prefs());
    Rig.Host.Model().SetKind(0);
    QByteArray Image = Rig.Host.Model().Image();
    // Points 3 and 4 (X 50 and 66) swapped.
    auto* Points = reinterpret_cast<uint8_t*>(Image.data()) + 128 + 101;
    std::swap_ranges(Points + 12, Points + 16, Points + 8);
    Rig.Host.Model().SetImage(Image);
    QVERIFY(Rig.WaitFound());
    QVERIFY(ReadDevice(Rig));
    QTRY_VERIFY(!Rig.Ui.Messages.isEmpty()); // the repair is said
    QTRY_VERIFY2(Rig.Window->SyncPanel()->text().startsWith(U(u"изменено: ")),
                 qPrintable(Rig.Window->SyncPanel()->text()));
    QVERIFY(Rig.Window->SyncPanel()->text().contains(U(u"точ")));
    const QString Question = WriteQuestion(Rig);
    QVERIFY2(Question.contains(U(u"точка")), qPrintable(Question));
    // A write does change the device.
    Rig.Ui.Answer = true;
    Rig.Window->WriteSettingsCommand();
    QVERIFY(Rig.WaitStatus(dtWriteConfigDone));
    QVERIFY(ImagePoints(Rig.Host.Model().Image(), 100) != ImagePoints(Image, 100));
    QTRY_COMPARE(Rig.Window->SyncPanel()->text(), Dict(dtSyncSame));
}

void TestWindowEpoch::writeQuestionTellsAKindChange_data() {
    QTest::addColumn<int>("deviceKind");
    QTest::addColumn<int>("windowKind");
    QTest::newRow("1D to 3D") << 0 << 3;
    QTest::newRow("3D to 1D") << 3 << 0;
}

// The question lists every change the write makes: the kind, and the new kind's characteristic
// over the bytes it replaces; held against what the device holds after the write.
void TestWindowEpoch::writeQuestionTellsAKindChange() {
    QFETCH(int, deviceKind);
    QFETCH(int, windowKind);
    TWindowRig Rig(FCases.Prefs());
    Rig.Host.Model().SetKind(uint8_t(deviceKind));
    QVERIFY(Rig.WaitFound());
    QVERIFY(ReadDevice(Rig));
    Rig.Config().SetChartKind(windowKind);
    if (windowKind == 3) {
        Rig.Config().EditTable(tidLoadable, "edit", [](TTable& T) {
            T.CommitValue(1, 1, 11);
            T.CommitValue(2, 2, 22);
        });
    } else {
        Rig.Config().EditCurve(ck1D, "drag", [](TLimitCurve& C) { C.SetPoint(2, {30, 140}); });
    }
    const QByteArray Before = Rig.Host.Model().Image();
    QTRY_VERIFY(Rig.Window->SyncPanel()->text().startsWith(U(u"изменено: ")));
    const QString Sync = Rig.Window->SyncPanel()->text();
    const QString Question = WriteQuestion(Rig);
    const QString Details = Rig.Ui.Details.last();
    QVERIFY2(Question.contains(windowKind == 3 ? U(u"«Загружаемый график 3D» заменит в устройстве "
                                                   u"«Загружаемый график 1D»")
                                               : U(u"«Загружаемый график 1D» заменит в устройстве "
                                                   u"«Загружаемый график 3D»")),
             qPrintable(Question));
    Rig.Ui.Answer = true;
    Rig.Window->WriteSettingsCommand();
    QVERIFY(Rig.WaitStatus(dtWriteConfigDone));
    const QByteArray After = Rig.Host.Model().Image();
    if (windowKind == 3) {
        const int Cells = TableBytesChanged(Before, After);
        QVERIFY(Cells >= 2);
        QCOMPARE(CountOf(Details, U(u"таблица (")), Cells);
        QVERIFY2(Sync.contains(CellCountText(Cells)), qPrintable(Sync));
    } else {
        const auto Old = ImagePoints(Before, 100);
        const auto New = ImagePoints(After, 100);
        int Points = 0;
        for (size_t I = 0; I < Old.size(); ++I)
            Points += Old[I] != New[I];
        QVERIFY(Points >= 1);
        QCOMPARE(CountOf(Details, U(u", точка ")), Points);
        QVERIFY2(Sync.contains(PointCountText(Points)), qPrintable(Sync));
    }
    QTRY_COMPARE(Rig.Window->SyncPanel()->text(), Dict(dtSyncSame));
}

// A write queued behind a journal read whose device stops answering never reaches the device
// that answers next.
void TestWindowEpoch::queuedWriteIsDroppedWhenItsDeviceGoes() {
    TWindowRig Rig(FCases.Prefs());
    QVERIFY(Rig.WaitFound());
    QVERIFY(ReadDevice(Rig));
    Rig.Config().EditTable(tidLoadable, "edit", [](TTable& T) { T.CommitValue(4, 4, 150); });
    // The journal's blocks come slowly, and the device goes silent after the first few.
    Rig.Host.SetLatencyMs(150);
    Rig.Window->ReadJournalCommand();
    QTRY_VERIFY(Rig.Window->Connection().Scenario().Transmission());
    Rig.Ui.Answer = true;
    Rig.Window->WriteSettingsCommand();
    QCOMPARE(Rig.Window->Connection().NextCommand(), aWrite);
    SetSilent(Rig.Host, true);
    QVERIFY(WaitLost(Rig));
    QCOMPARE(Rig.Window->Connection().NextCommand(), aNone);
    QTRY_VERIFY(Rig.Window->OutcomePanel()->text().contains(U(u"отменена")));
    Rig.Host.Model().ClearRequestCodes();
    Rig.Host.SetLatencyMs(0);
    SetSilent(Rig.Host, false);
    QVERIFY(Rig.WaitFound());
    QTest::qWait(1000);
    const std::vector<uint8_t> Codes = Rig.Host.Model().RequestCodes();
    QVERIFY(std::find(Codes.begin(), Codes.end(), uint8_t(0x21)) == Codes.end());
    QVERIFY(int(uint8_t(Rig.Host.Model().Image()[128 + 7 * 32 + 4])) != 150);
}

// A write checked by a read that found it: "discard changes" goes back to what was written.
void TestWindowEpoch::discardAfterACheckedWriteKeepsWhatWasWritten() {
    TWindowRig Rig(FCases.Prefs());
    QVERIFY(Rig.WaitFound());
    QVERIFY(ReadDevice(Rig));
    Rig.Config().EditTable(tidLoadable, "edit", [](TTable& T) { T.CommitValue(4, 4, 150); });
    Rig.Ui.Answer = true;
    Rig.Window->WriteSettingsCommand();
    QTRY_COMPARE_WITH_TIMEOUT(Rig.Window->StatusText()->Text(), Dict(dtVerifySame), 8000);
    Rig.Config().EditTable(tidLoadable, "edit", [](TTable& T) { T.CommitValue(5, 5, 160); });
    QAction* Discard = Rig.Window->findChild<QAction*>("acDiscardChanges");
    QVERIFY(Discard->isEnabled());
    Discard->trigger();
    QCOMPARE(Rig.Config().Loadable().Cell(4, 4).DTConf, 150);
    QCOMPARE(Rig.Config().Loadable().Cell(5, 5).DTConf,
             int(uint8_t(Rig.Host.Model().Image()[128 + 6 * 32 + 5])));
    QTRY_COMPARE(Rig.Window->SyncPanel()->text(), Dict(dtSyncSame));
}

// A project that breaks off part-way: the draft, the tables and the title stay as they were.
void TestWindowEpoch::failedProjectOpenLeavesTheWindow() {
    TWindowRig Rig(FCases.Prefs());
    Rig.Config().EditTable(tidDraft, "edit", [](TTable& T) { T.CommitValue(3, 3, 33); });
    Rig.Config().EditTable(tidLoadable, "edit", [](TTable& T) { T.CommitValue(4, 4, 44); });
    Rig.Ui.FileName = FCases.FilePath("good.bin");
    QVERIFY(Rig.Window->SaveProjectCommand());
    QTRY_VERIFY(Rig.Window->windowTitle().contains(QStringLiteral("[good.bin")));
    {
        TConfiguration Other;
        Other.Loadable().CommitValue(4, 4, 144);
        QVERIFY(SaveProjectFile(Other, FCases.FilePath("whole.bin")).Ok());
        QFile Whole(FCases.FilePath("whole.bin"));
        QVERIFY(Whole.open(QIODevice::ReadOnly));
        const QByteArray Bytes = Whole.readAll();
        QFile Broken(FCases.FilePath("broken.bin"));
        QVERIFY(Broken.open(QIODevice::WriteOnly));
        Broken.write(Bytes.left(Bytes.size() / 2));
    }
    const TConfiguration::TDeviceState Before = Rig.Config().DeviceState();
    const QString Title = Rig.Window->windowTitle();
    Rig.Ui.FileName = FCases.FilePath("broken.bin");
    Rig.Window->OpenProjectCommand();
    QVERIFY(!Rig.Ui.Messages.isEmpty());
    QTest::qWait(50);
    QVERIFY(Rig.Config().DeviceState().Tables == Before.Tables);
    QVERIFY(Rig.Config().DeviceState().Curves == Before.Curves);
    QVERIFY(Rig.Config().DeviceState().Settings == Before.Settings);
    QCOMPARE(Rig.Config().Draft().Cell(3, 3).DTConf, 33);
    QCOMPARE(Rig.Window->windowTitle(), Title);
    QVERIFY(!Rig.Config().UndoStack().undoText().contains(QStringLiteral("Открыть проект")));
}

// Every poll refused: the values shown are old; the box comes back after a new entry or a read.
void TestWindowEpoch::refusedPasswordStalesThePanelAndOffersAgain() {
    TWindowRig Rig(FCases.Prefs());
    QVERIFY(Rig.WaitFound());
    QTRY_VERIFY(!Rig.Window->LiveParams()->Stale());
    TSimFaults Faults;
    Faults.RefusePassword = true;
    Rig.Host.SetFaults(Faults);
    QTRY_COMPARE(Rig.Ui.PasswordAsks, 1);
    QTRY_VERIFY(Rig.Window->LiveParams()->Stale());
    QTest::qWait(1000);
    QCOMPARE(Rig.Ui.PasswordAsks, 1); // once per refusal, not per poll
    // A read command: offered again at its refusal.
    Rig.Ui.Answer = true;
    Rig.Window->ReadSettingsCommand();
    QTRY_COMPARE(Rig.Ui.PasswordAsks, 2);
    // A wrong entry: refused again, offered again.
    Rig.Ui.PasswordEntry = QStringLiteral("wrong1");
    Rig.Window->ReadSettingsCommand();
    QTRY_COMPARE(Rig.Ui.PasswordAsks, 3);
    QTRY_COMPARE_WITH_TIMEOUT(Rig.Ui.PasswordAsks, 4, 5000);
    QVERIFY(Rig.Window->LiveParams()->Stale());
    // A device whose password is the one entered: fresh values.
    Rig.Host.Model().SetPassword("wrong1");
    Rig.Host.SetFaults(TSimFaults{});
    QTRY_VERIFY_WITH_TIMEOUT(!Rig.Window->LiveParams()->Stale(), 5000);
    QCOMPARE(Rig.Ui.PasswordAsks, 4);
}

QTEST_MAIN(TestWindowEpoch)
#include "test_window_epoch.moc"
