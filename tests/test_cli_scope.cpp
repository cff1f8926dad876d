// tarvel-cli scope against the simulated device: the levels as CSV, the window's picture as
// PNG and JPEG, and failures (also of the picture's encoding) that leave no file.
#include "CliOptions.h"
#include "CliRun.h"
#include "CliRunner.h"
#include "Oscillogram.h"
#include "ScopeCommand.h"
#include "SimHost.h"
#include "Snapshot.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
QByteArray FileBytes(const QString& APath) {
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The picture below the captions row: traces, grid and channel names, which do not depend on
// the live values of the moment.
QImage BelowCaptions(const QImage& AImage) {
    return AImage.convertToFormat(QImage::Format_RGB32).copy(0, 25, 778, 234);
}
} // namespace

class TestCliScope : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void levelsAsCsv();
    void pictureAsPngAndJpeg();
    void failuresLeaveNoFile();
    void pictureThatCannotBeEncodedLeavesNoFile();

private:
    QTemporaryDir FDir;
};

void TestCliScope::initTestCase() {
    QVERIFY(FDir.isValid());
    qputenv("XDG_RUNTIME_DIR", FDir.path().toLocal8Bit());
}

void TestCliScope::levelsAsCsv() {
    TSimHost host;
    QVERIFY(host.Start());
    host.Model().ClearRequestCodes();
    const QString file = FDir.filePath("scope.csv");
    const TCliRun run = RunCli({"-p", host.DevicePath(), "scope", "--base", "1", "-o", file});
    QCOMPARE(run.Exit, int(exOk));
    QCOMPARE(run.Out.trimmed(), QString::fromUtf8("Чтение данных осцилографа завершено"));
    // One poll for the captions, then the three blocks of the 1 ms capture.
    QCOMPARE(host.Model().RequestCodes(), (std::vector<uint8_t>{0x20, 0x11, 0x11, 0x11}));
    const QByteArray csv = FileBytes(file);
    QCOMPARE(csv, ScopeCsv(host.Model().ScopeCapture()));
    QVERIFY(csv.startsWith("sample,ch1,ch2,ch3,ch4\n0,"));
    QCOMPARE(csv.count('\n'), 769);
}

void TestCliScope::pictureAsPngAndJpeg() {
    TSimHost host;
    QVERIFY(host.Start());
    const QString png = FDir.filePath("scope.png");
    QCOMPARE(RunCli({"-p", host.DevicePath(), "scope", "--base", "0.25", "-o", png}).Exit, int(exOk));
    const QImage picture(png);
    QCOMPARE(picture.size(), QSize(778, 259));
    const QImage drawn = ScopePicture(host.Model().ScopeCapture(), aXReadSlow, {});
    QCOMPARE(BelowCaptions(picture), BelowCaptions(drawn));

    const QString jpg = FDir.filePath("scope.jpg");
    QCOMPARE(RunCli({"-p", host.DevicePath(), "scope", "--base", "5", "-o", jpg}).Exit, int(exOk));
    const QByteArray jpeg = FileBytes(jpg);
    QVERIFY(jpeg.startsWith("\xFF\xD8"));
    QCOMPARE(DecodeJpeg(jpeg).size(), QSize(778, 259));
}

void TestCliScope::failuresLeaveNoFile() {
    TSimHost host;
    QVERIFY(host.Start());
    const QString missing = FDir.filePath("no-such-folder/scope.png");
    const TCliRun unwritable = RunCli({"-p", host.DevicePath(), "scope", "--base", "1", "-o", missing});
    QCOMPARE(unwritable.Exit, int(exUsage));
    QVERIFY(unwritable.Err.contains("scope.png"));
    QVERIFY(!QFileInfo::exists(FDir.filePath("no-such-folder")));

    TSimFaults silent;
    silent.Silent = true;
    host.SetFaults(silent);
    const QString file = FDir.filePath("silent.csv");
    const TCliRun run = RunCli({"-p", host.DevicePath(), "-t", "1", "scope", "--base", "1", "-o", file});
    QCOMPARE(run.Exit, int(exDevice));
    QVERIFY(!run.Err.isEmpty());
    QVERIFY(!QFileInfo::exists(file));
}

void TestCliScope::pictureThatCannotBeEncodedLeavesNoFile() {
    // The encoders say when they fail, with a reason.
    for (const char* name : {"x.png", "x.jpg"}) {
        QByteArray bytes;
        QString error;
        QVERIFY2(!EncodeScopePicture(QImage(), QString::fromLatin1(name), &bytes, &error), name);
        QVERIFY2(!error.isEmpty(), name);
    }

    // The capture is taken, the picture cannot be encoded: exit 1 with the reason, nothing
    // written, an earlier file left as it was.
    TSimHost host;
    QVERIFY(host.Start());
    const QString kept = FDir.filePath("kept.png");
    QFile old(kept);
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    const TPictureEncoder failing = [](const QImage&, const QString&, QByteArray* ABytes, QString* AError) {
        ABytes->append("half a picture");
        *AError = QStringLiteral("the encoder ran out of memory");
        return false;
    };
    for (const QString& file : {FDir.filePath("new.png"), FDir.filePath("new.jpg"), kept}) {
        const TCliRun run = RunCli({"-p", host.DevicePath(), "scope", "--base", "1", "-o", file},
                                   [&failing](TCliRunner& runner) { runner.SetPictureEncoder(failing); });
        QCOMPARE(run.Exit, int(exDevice));
        QVERIFY2(run.Err.contains(file) && run.Err.contains("the encoder ran out of memory"),
                 qPrintable(run.Err));
    }
    QVERIFY(!QFileInfo::exists(FDir.filePath("new.png")));
    QVERIFY(!QFileInfo::exists(FDir.filePath("new.jpg")));
    QCOMPARE(FileBytes(kept), QByteArray("old"));
}

QTEST_MAIN(TestCliScope)
#include "test_cli_scope.moc"
