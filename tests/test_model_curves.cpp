// The curves as data: defaults, raster, point words, and points that break the order.
#include "LimitCurve.h"

#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

#include <vector>

// Lets TCurvePoints be a data column and a fetched value in the data-driven tests.
Q_DECLARE_METATYPE(TCurvePoints)

namespace {

// Fills the points in order from the start; points that are not given stay zero from the
// value-initialised array.
TCurvePoints Points(std::initializer_list<std::pair<int, int>> AXY) {
    TCurvePoints Result{};
    int I = 0;
    for (const auto& [X, Y] : AXY)
        Result[I++] = {X, Y};
    return Result;
}

QByteArray Bytes(const std::vector<uint8_t>& AData) {
    // Wraps the bytes in a QByteArray, so a failed comparison prints readable values.
    return QByteArray(reinterpret_cast<const char*>(AData.data()), qsizetype(AData.size()));
}

} // namespace

class TestModelCurves : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The C locale makes XText use a decimal point, as in "1.70".
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void defaults_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("xMax");
        QTest::addColumn<QList<int>>("xs");
        QTest::newRow("1D") << int(ck1D) << 100 << QList<int>{0, 16, 34, 50, 66, 84, 100};
        QTest::newRow("2D yellow") << int(ck2DYelow) << 100 << QList<int>{0, 16, 34, 50, 66, 84, 100};
        // Engine speed runs to X 128 with its own default X values; the other two kinds run to
        // 100.
        QTest::newRow("2D engine speed") << int(ck2DRound) << 128 << QList<int>{0, 16, 32, 64, 80, 96, 128};
    }
    void defaults() {
        QFETCH(int, kind);
        QFETCH(int, xMax);
        QFETCH(QList<int>, xs);
        TLimitCurve Curve{TCurveKind(kind)};
        QSignalSpy Changed(&Curve, &TLimitCurve::Changed);
        // Init must emit Changed exactly once.
        Curve.Init();
        QCOMPARE(Changed.count(), 1);
        QCOMPARE(Curve.XMax(), xMax);
        for (int I = 0; I < kCurvePointCount; ++I) {
            QCOMPARE(Curve.Mas()[I].X, xs[I]);
            QCOMPARE(Curve.Mas()[I].Y, 100);
        }
        // The default raster is XMax + 1 bytes of 100.
        QCOMPARE(Curve.Raster(), std::vector<uint8_t>(size_t(xMax) + 1, 100));
    }

    void raster_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<TCurvePoints>("points");
        // Only the head of the raster, as many bytes as given here, is compared.
        QTest::addColumn<QByteArray>("head");
        // 6.25 x X rounded down.
        QTest::newRow("0,0 to 16,100")
            << int(ck1D)
            << Points({{0, 0}, {16, 100}, {34, 100}, {50, 100}, {66, 100}, {84, 100}, {100, 100}})
            << QByteArray("\x00\x06\x0C\x12\x19\x1F", 6);
        // Falling segment: 200 - 12.5 x X, truncated toward zero; a point's X gives its Y.
        QTest::newRow("falling")
            << int(ck2DYelow)
            << Points({{0, 200}, {16, 0}, {17, 50}, {50, 100}, {66, 100}, {84, 100}, {100, 100}})
            << QByteArray("\xC8\xBB\xAF\xA2\x96\x89\x7D\x70\x64\x57\x4B\x3E\x32\x25\x19\x0C\x00\x32", 18);
    }
    // The per-row formulas give, for example, X 3 = 18.75 stored as 18 in the first row, and X 1 =
    // 187.5 stored as 187 in the second; at X 17 the second row jumps to that point's own Y of 50.
    void raster() {
        QFETCH(int, kind);
        QFETCH(TCurvePoints, points);
        QFETCH(QByteArray, head);
        TLimitCurve Curve{TCurveKind(kind)};
        // SetMas returns false when nothing needed repairing; the broken-order test below expects
        // true.
        QVERIFY(!Curve.SetMas(points));
        QCOMPARE(Bytes(Curve.Raster()).left(head.size()), head);
    }

    void encodingsStayInTheirBytes() {
        TLimitCurve Curve(ck2DRound);
        Curve.Init();
        std::vector<uint8_t> Buffer(300, 0xEE);
        // The engine-speed raster is XMax + 1 = 129 bytes, so writing from offset 128 ends at 257;
        // both writers return the offset after their last byte.
        QCOMPARE(Curve.WriteLimits(Buffer, 128), 257);
        // Seven points of two 2-byte words each take 28 bytes: 257 + 28 = 285.
        QCOMPARE(Curve.WritePoints(Buffer, 257), 285);
        // The untouched bytes on either side show that neither writer goes outside its range.
        QCOMPARE(Buffer[127], uint8_t(0xEE));
        QCOMPARE(Buffer[285], uint8_t(0xEE));
        // Point 6 = (128, 100) as two words.
        QCOMPARE(Bytes(Buffer).mid(257 + 24, 4), QByteArray("\x80\x00\x64\x00", 4));
        // Point 6 starts 24 bytes in, as X then Y, each low byte first; reading the limits back
        // from the same offset also ends at 257.
        QCOMPARE(Curve.ReadLimits(Buffer, 128), 257);
        // Too short a buffer is refused without writing.
        std::vector<uint8_t> Short(200, 0xEE);
        // The limits need 257 bytes and the points from 190 need 218, both more than 200, so both
        // calls refuse with -1 and leave the buffer as it was.
        QCOMPARE(Curve.WriteLimits(Short, 128), -1);
        QCOMPARE(Curve.WritePoints(Short, 190), -1);
        QCOMPARE(Short, std::vector<uint8_t>(200, 0xEE));
        // Points from 180 would need 208 of the 200 bytes.
        QCOMPARE(Curve.ReadPoints(Short, 180), -1);
    }

    // Words are zero-extended: 0xFFFF reads as 65535, not -1.
    void pointsReadZeroExtended() {
        TLimitCurve Curve(ck2DYelow);
        std::vector<uint8_t> Words;
        const int Xs[7] = {0, 10, 20, 30, 40, 50, 100};
        // Each point is X as one low byte with a zero high byte, then a Y word of 0xFF 0xFF.
        for (int X : Xs)
            Words.insert(Words.end(), {uint8_t(X), 0, 0xFF, 0xFF});
        bool Repaired = true;
        // 28 bytes are consumed; the Xs already run in order from 0 to XMax 100, so nothing is
        // repaired.
        QCOMPARE(Curve.ReadPoints(Words, 0, &Repaired), 28);
        QVERIFY(!Repaired);
        // Point 3 shows the Y of 65535 kept whole.
        QCOMPARE(Curve.Mas()[3], (TCurvePoint{30, 65535}));
        // Only the low byte of the value reaches the raster.
        QCOMPARE(Curve.Raster()[0], uint8_t(0xFF));
    }

    // Points from a device or a file may break the order; the curve repairs them, says so, and
    // never divides by zero or reads past point 6.
    void brokenOrderIsRepaired_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<TCurvePoints>("points");
        QTest::addColumn<QList<int>>("xs");
        // The rows show the repair rules: a first X not at 0 becomes 0, any X not above its left
        // neighbour becomes that neighbour plus one, the last X becomes XMax, and where too little
        // room is left the Xs are packed just below XMax (123 to 128).
        QTest::newRow("all zero") << int(ck1D) << TCurvePoints{} << QList<int>{0, 1, 2, 3, 4, 5, 100};
        QTest::newRow("equal neighbours")
            << int(ck2DYelow) << Points({{0, 0}, {16, 10}, {16, 20}, {50, 30}, {66, 40}, {84, 50}, {100, 60}})
            << QList<int>{0, 16, 17, 50, 66, 84, 100};
        QTest::newRow("last below XMax")
            << int(ck2DRound) << Points({{0, 0}, {16, 0}, {32, 0}, {64, 0}, {80, 0}, {96, 0}, {120, 0}})
            << QList<int>{0, 16, 32, 64, 80, 96, 128};
        QTest::newRow("first above 0, falling")
            << int(ck1D) << Points({{90, 0}, {80, 0}, {70, 0}, {60, 0}, {50, 0}, {40, 0}, {30, 0}})
            << QList<int>{0, 80, 81, 82, 83, 84, 100};
        QTest::newRow("blank device words") << int(ck2DRound)
                                            << Points({{65535, 65535},
                                                       {65535, 65535},
                                                       {65535, 65535},
                                                       {65535, 65535},
                                                       {65535, 65535},
                                                       {65535, 65535},
                                                       {65535, 65535}})
                                            << QList<int>{0, 123, 124, 125, 126, 127, 128};
        QTest::newRow("negative X from a file")
            << int(ck2DYelow) << Points({{-5, 0}, {-4, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {100, 0}})
            << QList<int>{0, 1, 10, 20, 30, 40, 100};
    }
    void brokenOrderIsRepaired() {
        QFETCH(int, kind);
        QFETCH(TCurvePoints, points);
        QFETCH(QList<int>, xs);
        TLimitCurve Curve{TCurveKind(kind)};
        // The input must be invalid before the call and valid after it, with every Y left as
        // given.
        QVERIFY(!CurvePointsValid(points, Curve.XMax()));
        QVERIFY(Curve.SetMas(points));
        QVERIFY(CurvePointsValid(Curve.Mas(), Curve.XMax()));
        for (int I = 0; I < kCurvePointCount; ++I) {
            QCOMPARE(Curve.Mas()[I].X, xs[I]);
            QCOMPARE(Curve.Mas()[I].Y, points[I].Y);
        }
        // Even a repaired curve has a raster of XMax + 1 bytes.
        QCOMPARE(int(Curve.Raster().size()), Curve.XMax() + 1);
    }

    // A curve broken by a direct edit still rasters from an ordered copy; its points stay.
    void rasterOfAnEditedBrokenCurve() {
        TLimitCurve Curve(ck1D);
        Curve.Init();
        // SetPoint does not repair: point 2 now has the same X as point 1, and point 6 stays at
        // 90, below XMax.
        Curve.SetPoint(2, {16, 0});
        Curve.SetPoint(6, {90, 100});
        const std::vector<uint8_t> Raster = Curve.Raster();
        // The raster still spans X 0 to 100, with the byte at X 17 expected to be 0 and the byte
        // at X 100 expected to be 100.
        QCOMPARE(int(Raster.size()), 101);
        QCOMPARE(Raster[17], uint8_t(0));
        QCOMPARE(Raster[100], uint8_t(100));
        QCOMPARE(Curve.Mas()[6].X, 90);
    }

    void xTexts_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("text");
        // Each kind turns an X into its own text: volts with two decimals, engine speed 600 at X 0
        // and 7000 at X 128, and the yellow percent as a whole number.
        QTest::newRow("1D volts") << int(ck1D) << 34.0 << "1.70";
        QTest::newRow("engine speed 0") << int(ck2DRound) << 0.0 << "600";
        QTest::newRow("engine speed 128") << int(ck2DRound) << 128.0 << "7000";
        QTest::newRow("yellow percent") << int(ck2DYelow) << 34.0 << "34";
    }
    void xTexts() {
        QFETCH(int, kind);
        QFETCH(double, x);
        QFETCH(QString, text);
        QCOMPARE(TLimitCurve{TCurveKind(kind)}.XText(x), text);
    }
};

QTEST_GUILESS_MAIN(TestModelCurves)
#include "test_model_curves.moc"
