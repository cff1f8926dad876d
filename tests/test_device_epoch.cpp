// The device epoch and the configuration commands without a window: the comparison of whole
// images worked out from the layout, and the epoch's life against the simulator on a
// pseudo-terminal (found, read, written, checked, lost, another port), each statement held
// against what the simulated device holds.
#include "ConfigExchange.h"
#include "Configuration.h"
#include "DeviceConnection.h"
#include "DeviceEpoch.h"
#include "Dictionary.h"
#include "SimHost.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {
QTemporaryDir& RuntimeDir() {
    static QTemporaryDir Dir;
    return Dir;
}

// A plain image: the settings of kind AKind, the rest 0xFF.
QByteArray ImageOfKind(int AKind) {
    TSettings Settings;
    Settings.SetChart = uint8_t(AKind);
    const auto Bytes = SettingsToBytes(Settings);
    QByteArray Image(kImageSize, char(0xFF));
    for (size_t I = 0; I < Bytes.size(); ++I)
        Image[qsizetype(I)] = char(Bytes[I]);
    return Image;
}

void PutPoint(QByteArray& AImage, int AXMax, int AIndex, int AX, int AY) {
    auto* At = reinterpret_cast<uint8_t*>(AImage.data()) + 128 + AXMax + 1 + 4 * AIndex;
    qToLittleEndian<uint16_t>(uint16_t(AX), At);
    qToLittleEndian<uint16_t>(uint16_t(AY), At + 2);
}

// A connection, a configuration, the epoch and the commands, polling one simulated device.
struct TRig {
    TSimHost Host;
    TDeviceConnection Connection;
    TConfiguration Config;
    TDeviceEpoch Epoch{Connection, Config};
    TConfigExchange Exchange{Connection, Config, Epoch};

    TRig() {
        Host.Start();
        Connection.SetSearchPorts({Host.DevicePath()});
        Connection.SetTimeoutSeconds(1);
        Connection.Begin();
    }
    bool WaitFound() {
        return QTest::qWaitFor([&] { return Connection.IsFoundDevice(); }, 8000);
    }
    bool WaitKnown(TKnownFrom AFrom) {
        return QTest::qWaitFor([&] { return Epoch.KnownFrom() == AFrom; }, 8000);
    }
    void SetSilent(bool ASilent) {
        TSimFaults Faults;
        Faults.Silent = ASilent;
        Host.SetFaults(Faults);
    }
};
} // namespace

Q_DECLARE_METATYPE(TConfigExchange::TCheck)
Q_DECLARE_METATYPE(TConfigDiff)
Q_DECLARE_METATYPE(TConfigExchange::TCheckOutcome)

class TestDeviceEpoch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QVERIFY(RuntimeDir().isValid());
        qputenv("XDG_RUNTIME_DIR", RuntimeDir().path().toLocal8Bit());
        qRegisterMetaType<TConfigExchange::TCheck>();
        qRegisterMetaType<TConfigExchange::TCheckOutcome>();
        qRegisterMetaType<TConfigDiff>();
    }
    void init() { SetCurrentLang(lRus); }
    void wholeImagesCompareByTheirBytes();
    void epochLivesFromFoundToLost();
    void writesAndCheckReadsSetWhatIsKnown();
    void commandsOfAGoneDeviceAreDropped();
};

// 1D curve held (points 3 and 4 out of order), a 3D table written over it: the kind, and every
// table byte that the write changes; the curve as it stands, unrepaired.
void TestDeviceEpoch::wholeImagesCompareByTheirBytes() {
    QByteArray Held = ImageOfKind(kd1D);
    for (int X = 0; X <= 100; ++X)
        Held[128 + X] = char(100);
    const int Xs[7] = {0, 16, 50, 34, 66, 84, 100};
    for (int I = 0; I < 7; ++I)
        PutPoint(Held, 100, I, Xs[I], 120);
    QByteArray Sent = ImageOfKind(kd3D);
    for (int At = 128; At < kImageSize; ++At)
        Sent[At] = char(100);

    const TConfigContent Curve = ImageContent(Held, kd1D);
    QVERIFY(Curve.Curves[ck1D].has_value());
    QCOMPARE((*Curve.Curves[ck1D])[2], (TCurvePoint{50, 120}));
    QCOMPARE((*Curve.Curves[ck1D])[3], (TCurvePoint{34, 120}));

    // Bytes 128..228 are 100 on both sides, and so is the low byte of the last point's X (100);
    // the other 27 point bytes and the 0xFF rest differ.
    int Differing = 0;
    for (int At = 128; At < kImageSize; ++At)
        Differing += Held[At] != Sent[At];
    QCOMPARE(Differing, 27 + (kImageSize - 128 - 101 - 28));
    const TConfigDiff Diff = ImageChanges(Held, Sent, {});
    QCOMPARE(Diff.Settings.size(), 1);
    QCOMPARE(Diff.Table.Cells.size(), Differing);
    QVERIFY(Diff.Points.isEmpty());
    // Written back onto itself nothing changes, and the password's padding is no change.
    QVERIFY(ImageChanges(Held, Held, {}).Empty());
    QByteArray Unpadded = Held;
    TSettings Settings = SettingsFromBytes(std::span<const uint8_t, TSettings::kSize>(
        reinterpret_cast<const uint8_t*>(Held.constData()), TSettings::kSize));
    SetPasswordBytes(Settings, "ab");
    const auto Short = SettingsToBytes(Settings);
    Settings.Password = PaddedPassword(Settings);
    const auto Padded = SettingsToBytes(Settings);
    for (size_t I = 0; I < Short.size(); ++I) {
        Unpadded[qsizetype(I)] = char(Short[I]);
        Held[qsizetype(I)] = char(Padded[I]);
    }
    QVERIFY(ImageChanges(Unpadded, Held, {}).Empty());
}

void TestDeviceEpoch::epochLivesFromFoundToLost() {
    TRig Rig;
    TSimHost Other;
    QVERIFY(Other.Start());
    Rig.Host.Model().SetProgramName("PROG-A");
    QVERIFY(Rig.WaitFound());
    QTRY_VERIFY(Rig.Epoch.Live());
    const int First = Rig.Epoch.Number();
    QCOMPARE(Rig.Epoch.Port(), Rig.Host.DevicePath());
    QCOMPARE(Rig.Epoch.SyncText(), Dict(dtSyncUnknown));

    QVERIFY(Rig.Exchange.Read());
    QVERIFY(Rig.WaitKnown(TKnownFrom::Read));
    QCOMPARE(Rig.Epoch.KnownImage(), Rig.Host.Model().Image());
    QCOMPARE(Rig.Epoch.ProgramName(), QStringLiteral("PROG-A"));
    QCOMPARE(Rig.Epoch.SyncText(), Dict(dtSyncSame));
    QVERIFY(Rig.Config.DeviceBaselineKnown());
    QVERIFY(Rig.Epoch.IsCurrent(First));

    // Silent: the epoch ends and takes everything known with it.
    QSignalSpy Ended(&Rig.Epoch, &TDeviceEpoch::Ended);
    Rig.SetSilent(true);
    QTRY_COMPARE_WITH_TIMEOUT(Ended.size(), 1, 8000);
    QCOMPARE(Ended[0][0].toInt(), First);
    QVERIFY(!Rig.Epoch.IsCurrent(First));
    QCOMPARE(Rig.Epoch.KnownFrom(), TKnownFrom::Nothing);
    QCOMPARE(Rig.Epoch.ProgramName(), QString());
    QCOMPARE(Rig.Config.ProgramName(), QString());
    QVERIFY(!Rig.Config.DeviceBaselineKnown());
    QCOMPARE(Rig.Epoch.SyncText(), Dict(dtSyncUnknown));
    QVERIFY(!Rig.Epoch.WriteChanges());

    // Back: a new epoch that knows nothing yet.
    Rig.SetSilent(false);
    QTRY_VERIFY_WITH_TIMEOUT(Rig.Epoch.Live(), 8000);
    const int Second = Rig.Epoch.Number();
    QVERIFY(Second > First);
    QCOMPARE(Rig.Epoch.KnownFrom(), TKnownFrom::Nothing);

    // Another port: another epoch, at once.
    QVERIFY(Rig.Exchange.Read());
    QVERIFY(Rig.WaitKnown(TKnownFrom::Read));
    Rig.Connection.SetAutoDetect(false);
    Rig.Connection.UsePort(Other.DevicePath(), TSimHost::kDefaultBaud);
    QVERIFY(!Rig.Epoch.IsCurrent(Second));
    QCOMPARE(Rig.Epoch.KnownFrom(), TKnownFrom::Nothing);
    QTRY_VERIFY_WITH_TIMEOUT(Rig.Epoch.Live(), 8000);
    QCOMPARE(Rig.Epoch.Port(), Other.DevicePath());

    // A program replacement starts.
    const int Third = Rig.Epoch.Number();
    Rig.Epoch.End();
    QVERIFY(!Rig.Epoch.IsCurrent(Third));
}

void TestDeviceEpoch::writesAndCheckReadsSetWhatIsKnown() {
    TRig Rig;
    QVERIFY(Rig.WaitFound());
    QVERIFY(Rig.Exchange.Read());
    QVERIFY(Rig.WaitKnown(TKnownFrom::Read));
    Rig.Config.EditTable(tidLoadable, "edit", [](TTable& T) { T.CommitValue(4, 4, 150); });
    QVERIFY(Rig.Epoch.WriteChanges().has_value());
    QCOMPARE(Rig.Epoch.WriteChanges()->Table.Cells.size(), 1);

    QSignalSpy Checks(&Rig.Exchange, &TConfigExchange::CheckEnded);
    QVERIFY(Rig.Exchange.Write());
    QTRY_COMPARE_WITH_TIMEOUT(Checks.size(), 1, 8000);
    QCOMPARE(Checks[0][1].value<TConfigExchange::TCheckOutcome>(), TConfigExchange::TCheckOutcome::Same);
    QCOMPARE(Rig.Epoch.KnownFrom(), TKnownFrom::CheckRead);
    QCOMPARE(Rig.Epoch.KnownImage(), Rig.Host.Model().Image());
    QVERIFY(Rig.Epoch.WriteChanges()->Empty());
    QCOMPARE(Rig.Exchange.SentImage(), Rig.Host.Model().Image());

    // The device confirms, then holds another kind: what the check read showed is known.
    QObject Context;
    connect(&Rig.Connection, &TDeviceConnection::Finished, &Context,
            [&](TMyAction AAction, TFinishResult AResult) {
                if (AAction == aWrite && AResult == frOk)
                    Rig.Host.Model().SetKind(1);
            });
    QVERIFY(Rig.Exchange.Write());
    QTRY_COMPARE_WITH_TIMEOUT(Checks.size(), 2, 8000);
    QCOMPARE(Checks[1][1].value<TConfigExchange::TCheckOutcome>(), TConfigExchange::TCheckOutcome::Other);
    QVERIFY(!Checks[1][2].value<TConfigDiff>().Empty());
    QCOMPARE(Rig.Epoch.KnownImage(), Rig.Host.Model().Image());
    QVERIFY(!Rig.Epoch.WriteChanges()->Empty());
    QCOMPARE(Rig.Config.ChartKind(), int(kd3D)); // the window keeps its own
}

void TestDeviceEpoch::commandsOfAGoneDeviceAreDropped() {
    TRig Rig;
    QVERIFY(Rig.WaitFound());
    Rig.Host.SetLatencyMs(150);
    Rig.Connection.ReadErrorJournal();
    QVERIFY(Rig.Connection.Scenario().Transmission());
    QSignalSpy Dropped(&Rig.Exchange, &TConfigExchange::Dropped);
    QVERIFY(Rig.Exchange.Write());
    QCOMPARE(Rig.Connection.NextCommand(), aWrite);
    Rig.SetSilent(true);
    QTRY_COMPARE_WITH_TIMEOUT(Dropped.size(), 1, 8000);
    QVERIFY(Dropped[0][0].toString().contains(QStringLiteral("Запись в устройство отменена")));
    Rig.Host.Model().ClearRequestCodes();
    Rig.Host.SetLatencyMs(0);
    Rig.SetSilent(false);
    QVERIFY(Rig.WaitFound());
    QTest::qWait(600);
    const std::vector<uint8_t> Codes = Rig.Host.Model().RequestCodes();
    QVERIFY(std::find(Codes.begin(), Codes.end(), uint8_t(0x21)) == Codes.end());
}

QTEST_MAIN(TestDeviceEpoch)
#include "test_device_epoch.moc"
