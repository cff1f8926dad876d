// The oscilloscope picture, its levels and captions, and the JPEG snapshot: pixels where the
// picture's geometry puts them, literal levels and captions, files that decode, and failed
// writes that leave nothing behind.
#include "AppPaths.h"
#include "CurrentParams.h"
#include "Dictionary.h"
#include "ExchangeBuffer.h"
#include "Oscillogram.h"
#include "Scramble.h"
#include "Snapshot.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kGreen = qRgb(0, 128, 0);
const QRgb kYellow = qRgb(255, 255, 0);

QRgb Pixel(const QImage& AImage, int AX, int AY) {
    return AImage.pixel(AX, AY) | 0xFF000000;
}

int Baseline(int AChannel) {
    return 5 + 50 * AChannel;
}

// Captions are text, so they go where the tests look at no pixel.
TScopeCaptions SomeCaptions() {
    return TScopeCaptions{"1.00", "2.00", "3.00", "4.00", "50", "0600", "075"};
}

// The rows of channel AChannel's band (between its neighbours' bands) that are yellow in
// column AX.
QList<int> YellowRows(const QImage& AImage, int AX, int AChannel) {
    QList<int> rows;
    for (int y = Baseline(AChannel) - 24; y <= Baseline(AChannel) + 24; ++y)
        if (Pixel(AImage, AX, y) == kYellow)
            rows << y;
    return rows;
}

struct TLabel {
    QString Text;
    QPoint Corner; // top-left corner of the text's line
};

// The labels drawn the plain way, each on its baseline one ascent below its corner.
QImage LabelsAt(const QList<TLabel>& ALabels) {
    QImage image(778, 259, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setFont(ScopeFont());
    painter.setPen(Qt::white);
    const int ascent = QFontMetrics(ScopeFont(), &image).ascent();
    for (const TLabel& label : ALabels)
        painter.drawText(label.Corner + QPoint(0, ascent), label.Text);
    return image;
}

// Compares the red of the pixels that are not trace: the grid is pure green, the background
// black and the text white, so the red of a pixel is the text's own even where the text
// crosses a grid line. Empty when equal, else the first pixel that differs.
QString TextDifference(const QImage& AActual, const QImage& AExpected) {
    for (int y = 0; y < AActual.height(); ++y)
        for (int x = 0; x < AActual.width(); ++x) {
            if (Pixel(AActual, x, y) == kYellow)
                continue;
            const int actual = qRed(AActual.pixel(x, y));
            const int expected = qRed(AExpected.pixel(x, y));
            if (actual != expected)
                return QStringLiteral("(%1, %2): red %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(actual)
                    .arg(expected);
        }
    return {};
}

bool HasText(const QImage& AImage, const QRect& ABox) {
    for (int y = ABox.top(); y <= ABox.bottom(); ++y)
        for (int x = ABox.left(); x <= ABox.right(); ++x)
            if (qRed(AImage.pixel(x, y)) > 128 && Pixel(AImage, x, y) != kYellow)
                return true;
    return false;
}
} // namespace

class TestOscillogram : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void backgroundGeometry();
    void flatTraces_data();
    void flatTraces();
    void stepPattern();
    void labelsStandByTheirTopLeftCorner();
    void levelsAsCsv();
    void captionsOfARecord();
    void captureIsDescrambledInTheBuffer();
    void jpegDecodesToThePicture();
    void badJpegDataIsRefusedNotFatal();
    void snapshotFileNameAndReplacement();
    void unwritableFolderLeavesNoFile();
};

void TestOscillogram::init() {
    SetCurrentLang(lRus);
    QLocale::setDefault(QLocale::c());
}

void TestOscillogram::backgroundGeometry() {
    const QImage image = ScopeBackground();
    QCOMPARE(image.size(), QSize(778, 259));
    // Black margin of 5 pixels, then the green frame from (5, 5) to (772, 253).
    for (const QPoint p :
         {QPoint(0, 0), QPoint(4, 4), QPoint(773, 5), QPoint(5, 254), QPoint(777, 258), QPoint(400, 150)})
        QCOMPARE(Pixel(image, p.x(), p.y()), kBlack);
    for (const QPoint p : {QPoint(5, 5), QPoint(772, 5), QPoint(5, 253), QPoint(772, 253), QPoint(400, 5),
                           QPoint(400, 253), QPoint(5, 150), QPoint(772, 150)})
        QCOMPARE(Pixel(image, p.x(), p.y()), kGreen);
    // Grid lines every 24 pixels from x = 29 to 749, the full inner height.
    for (int i = 1; i <= 31; ++i) {
        const int x = 5 + 24 * i;
        QCOMPARE(Pixel(image, x, 240), kGreen);
        QCOMPARE(Pixel(image, x - 1, 240), kBlack);
        QCOMPARE(Pixel(image, x + 1, 240), kBlack);
    }
    QCOMPARE(Pixel(image, 773 - 24 + 23, 240), kGreen); // the frame, not a 32nd line
    // Baselines at 55, 105, 155, 205 across the inner width.
    for (int k = 1; k <= 4; ++k) {
        for (int x : {6, 400, 771})
            QCOMPARE(Pixel(image, x, Baseline(k)), kGreen);
        QCOMPARE(Pixel(image, 400, Baseline(k) - 1), kBlack);
        QCOMPARE(Pixel(image, 400, Baseline(k) + 1), kBlack);
    }
}

void TestOscillogram::flatTraces_data() {
    QTest::addColumn<char>("byte");
    QTest::addColumn<int>("offset");
    QTest::newRow("all low: 15 below the baselines") << char(0x00) << 15;
    QTest::newRow("all high: 15 above the baselines") << char(0xFF) << -15;
}

void TestOscillogram::flatTraces() {
    QFETCH(char, byte);
    QFETCH(int, offset);
    const QImage image = ScopePicture(QByteArray(384, byte), aXReadQuick, SomeCaptions());
    for (int k = 1; k <= 4; ++k) {
        const int y = Baseline(k) + offset;
        // One pixel per sample from x = 5 to 772, nothing outside.
        for (int x : {5, 6, 100, 400, 771, 772})
            QCOMPARE(Pixel(image, x, y), kYellow);
        QCOMPARE(Pixel(image, 4, y), kBlack);
        QCOMPARE(Pixel(image, 773, y), kBlack);
        QCOMPARE(YellowRows(image, 300, k), QList<int>{y});
        QCOMPARE(Pixel(image, 300, Baseline(k)), kGreen);
    }
}

void TestOscillogram::stepPattern() {
    // Samples high, low, low, high on every channel, high from then on.
    QByteArray capture(384, char(0xFF));
    capture[0] = char(0x0F);
    capture[1] = char(0xF0);
    const QImage image = ScopePicture(capture, aXReadSlow, SomeCaptions());
    for (int k = 1; k <= 4; ++k) {
        const int high = Baseline(k) - 15;
        const int low = Baseline(k) + 15;
        // Down from x = 5 to 6: a step 30 pixels tall across one pixel, no row missing.
        QCOMPARE(Pixel(image, 5, high), kYellow);
        QCOMPARE(Pixel(image, 6, low), kYellow);
        for (int y = high; y <= low; ++y)
            QVERIFY2(Pixel(image, 5, y) == kYellow || Pixel(image, 6, y) == kYellow,
                     qPrintable(QString::number(y)));
        QVERIFY(Pixel(image, 5, high - 1) != kYellow && Pixel(image, 6, low + 1) != kYellow);
        // Low from 6 to 7, up from 7 to 8, then high.
        QCOMPARE(Pixel(image, 7, low), kYellow);
        QCOMPARE(Pixel(image, 8, high), kYellow);
        for (int y = high; y <= low; ++y)
            QVERIFY(Pixel(image, 7, y) == kYellow || Pixel(image, 8, y) == kYellow);
        QCOMPARE(YellowRows(image, 9, k), QList<int>{high});
        QCOMPARE(YellowRows(image, 300, k), QList<int>{high});
    }
}

void TestOscillogram::labelsStandByTheirTopLeftCorner() {
    QList<TLabel> labels{{Dict(dtCamshaft), {8, 25}},
                         {Dict(dtCamOut), {8, 75}},
                         {Dict(dtCrankshaft), {8, 125}},
                         {Dict(dtCrankOut), {8, 175}}};
    const QImage background = ScopeBackground();
    QString difference = TextDifference(background, LabelsAt(labels));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    labels << TLabel{QString::fromUtf8("0,25мС"), {41, 10}};
    const QStringList captions = QString::fromUtf8("Вход, В: 1.00|Выход, В: 2.00|Доп.Вых, В: 3.00|"
                                                   "Желтый, В: 4.00|Желтый, %: 50|Обороты: 0600|%: 075")
                                     .split('|');
    for (int i = 0; i < captions.size(); ++i)
        labels << TLabel{captions[i], {101 + 100 * i, 10}};
    const QImage picture = ScopePicture(QByteArray(384, char(0x00)), aXReadSlow, SomeCaptions());
    difference = TextDifference(picture, LabelsAt(labels));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // Not an empty match: every label has ink in the line below its corner.
    const int height = QFontMetrics(ScopeFont(), &picture).height();
    for (const TLabel& label : labels)
        QVERIFY2(HasText(picture, QRect(label.Corner, QSize(20, height))), qPrintable(label.Text));
}

void TestOscillogram::levelsAsCsv() {
    // 0x5A: sample 0 is the low nibble 1010, sample 1 the high nibble 0101; bit k-1 is channel k.
    QByteArray capture(384, char(0x00));
    capture[0] = char(0x5A);
    capture[383] = char(0x81);
    const QList<QByteArray> lines = ScopeCsv(capture).split('\n');
    QCOMPARE(lines.size(), 770); // the header, 768 rows, the empty rest after the last newline
    QCOMPARE(lines[0], QByteArray("sample,ch1,ch2,ch3,ch4"));
    QCOMPARE(lines[1], QByteArray("0,0,1,0,1"));
    QCOMPARE(lines[2], QByteArray("1,1,0,1,0"));
    QCOMPARE(lines[3], QByteArray("2,0,0,0,0"));
    QCOMPARE(lines[767], QByteArray("766,1,0,0,0"));
    QCOMPARE(lines[768], QByteArray("767,0,0,0,1"));
    QCOMPARE(lines[769], QByteArray());
}

void TestOscillogram::captionsOfARecord() {
    // The record of the live-parameter display's worked example.
    const TCurrentParams params = DecodeCurrentParams(QByteArray::fromHex("0002CD0100006602 32E803020 04B"));
    TScopeCaptions c = ScopeCaptions(params);
    QCOMPARE(
        QStringList({c.Input, c.Output, c.AdvOutput, c.Yellow, c.YellowPercent, c.Speed, c.OutputPercent}),
        QStringList({"5.00", "4.50", "0.00", "6.00", "50", "0600", "075"}));
    QLocale::setDefault(QLocale(QLocale::Russian));
    c = ScopeCaptions(params);
    QCOMPARE(c.Output, QStringLiteral("4,50"));
    QCOMPARE(ScopeTimeBaseLabel(aXReadSlow), QString::fromUtf8("0,25мС"));
    QCOMPARE(ScopeTimeBaseLabel(aXReadQuick), QString::fromUtf8("1мС"));
    QCOMPARE(ScopeTimeBaseLabel(aXReadVeryQuick), QString::fromUtf8("5мС"));
    QCOMPARE(ScopeActionForBase("0.25"), aXReadSlow);
    QCOMPARE(ScopeActionForBase("5"), aXReadVeryQuick);
    QCOMPARE(ScopeActionForBase("2"), aNone);
}

void TestOscillogram::captureIsDescrambledInTheBuffer() {
    QByteArray plain(384, 0);
    for (int i = 0; i < plain.size(); ++i)
        plain[i] = char(i * 7 + 3);
    TExchangeBuffer buffer;
    buffer.Prepare(383);
    std::copy(plain.begin(), plain.end(), buffer.Data());
    ScrambleBuffer(buffer.Data(), 384);
    buffer.Data()[384] = 0x5A;
    QCOMPARE(TakeScopeCapture(buffer), plain);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(buffer.Data()), 384), plain);
    QCOMPARE(buffer.Data()[384], uint8_t(0x5A));
}

void TestOscillogram::jpegDecodesToThePicture() {
    const QImage picture = ScopePicture(QByteArray(384, char(0x00)), aXReadQuick, SomeCaptions());
    QByteArray jpeg;
    QVERIFY(EncodeJpeg(picture, kSnapshotQuality, &jpeg));
    QVERIFY(jpeg.startsWith("\xFF\xD8") && jpeg.endsWith("\xFF\xD9"));
    const QImage decoded = DecodeJpeg(jpeg);
    QCOMPARE(decoded.size(), QSize(778, 259));
    // Lossy, but the colours stay where they were.
    const QColor background = decoded.pixelColor(400, 150);
    QVERIFY(background.red() < 40 && background.green() < 40 && background.blue() < 40);
    // A one-pixel line loses much of its colour to chroma subsampling, not its brightness.
    const QColor trace = decoded.pixelColor(400, Baseline(2) + 15);
    QVERIFY2(qGray(trace.rgb()) > 120, qPrintable(trace.name()));
    QVERIFY(!EncodeJpeg(QImage(), kSnapshotQuality, &jpeg));
}

void TestOscillogram::badJpegDataIsRefusedNotFatal() {
    QVERIFY(DecodeJpeg(QByteArray("not a picture at all")).isNull());
    QVERIFY(DecodeJpeg(QByteArray("\xFF\xD8\xFF\xE0\x00\x10", 6)).isNull());
    QVERIFY(DecodeJpeg(QByteArray()).isNull());
}

void TestOscillogram::snapshotFileNameAndReplacement() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SetDataDirOverride(dir.path());
    const QString folder = PictureFolder();
    QCOMPARE(folder, QDir(dir.path()).filePath("Pic"));
    QVERIFY(QFileInfo(folder).isDir());
    const QDateTime when(QDate(2024, 3, 15), QTime(14, 27, 5, 800));
    QCOMPARE(SnapshotFileName(when), QStringLiteral("240315_142705.jpg"));

    const TSnapshotResult first = SaveSnapshot(ScopeBackground(), folder, when);
    QVERIFY2(first.Ok(), qPrintable(first.Error));
    QCOMPARE(first.Path, QDir(folder).filePath("240315_142705.jpg"));
    const QImage traces = ScopePicture(QByteArray(384, char(0xFF)), aXReadQuick, SomeCaptions());
    QVERIFY(SaveSnapshot(traces, folder, when.addMSecs(100)).Ok());
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"240315_142705.jpg"});
    QFile file(first.Path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QImage decoded = DecodeJpeg(file.readAll());
    QCOMPARE(decoded.size(), QSize(778, 259));
    QVERIFY(qGray(decoded.pixel(400, Baseline(1) - 15)) > 120); // the second picture
    SetDataDirOverride({});
}

void TestOscillogram::unwritableFolderLeavesNoFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A file where the folder should be: the folder cannot be made, the write fails.
    QFile blocker(QDir(dir.path()).filePath("Pic"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SetDataDirOverride(dir.path());
    const QString folder = PictureFolder();
    const TSnapshotResult result = SaveSnapshot(ScopeBackground(), folder, QDateTime::currentDateTime());
    QVERIFY(!result.Ok());
    QVERIFY(result.Error.contains(QDir::toNativeSeparators(result.Path)));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"Pic"});
    SetDataDirOverride({});

    // A folder without write permission (root may write anywhere, so only as a user).
    if (geteuid() == 0)
        return;
    QTemporaryDir locked;
    QVERIFY(QFile::setPermissions(locked.path(), QFile::ReadOwner | QFile::ExeOwner));
    QVERIFY(!SaveSnapshot(ScopeBackground(), locked.path(), QDateTime::currentDateTime()).Ok());
    QVERIFY(QDir(locked.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    QFile::setPermissions(locked.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QTEST_MAIN(TestOscillogram)
#include "test_oscillogram.moc"
