// Decoding of the current-parameters record and the operating point on the editors.
#include "CurrentParams.h"
#include "Packet.h"
#include "PtyPair.h"

#include <QLocale>
#include <QTest>

// Checks how a current-parameters record is decoded and how its raw fields become display text and
// table positions. decodesTheExampleRecord takes one record through every formatter, its marker
// record and its table cell. It then encodes the record back, so a change in field layout breaks
// that byte-for-byte round trip. The data-driven slots pin boundary values for volts, speed, table
// column and table row.
class TestCurrentParams : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The volts rows change the process-wide default locale, and this reset keeps later rows and
    // slots on the dot separator whatever order they run in.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void decodesTheExampleRecord();
    void volts_data();
    void volts();
    void speed_data();
    void speed();
    void tableColumn_data();
    void tableColumn();
    void tableRow_data();
    void tableRow();
    void wireStates();
};

void TestCurrentParams::decodesTheExampleRecord() {
    const QByteArray record = Hex("0002CD0100006602 32 E803 02 00 4B");
    const TCurrentParams p = DecodeCurrentParams(record);
    QCOMPARE(FormatVolts(p.InputRaw), QStringLiteral("5.00"));
    QCOMPARE(FormatVolts(p.OutputRaw), QStringLiteral("4.50"));
    QCOMPARE(FormatVolts(p.AdvOutRaw), QStringLiteral("0.00"));
    QCOMPARE(FormatVolts(p.YellowRaw), QStringLiteral("6.00"));
    QCOMPARE(int(p.YellowPercent), 50);
    QCOMPARE(FormatSpeed(EngineSpeed(p.RpmPeriod)), QStringLiteral("0600"));
    QCOMPARE(WireStateText(p.BlueState), QString::fromUtf8("плюс"));
    QVERIFY(WireStateIsAlarm(p.BlueState));
    QCOMPARE(WireStateText(p.GrayState), QString::fromUtf8("не подкл."));
    QCOMPARE(FormatPercent3(p.OutputPercent), QStringLiteral("075"));
    // Encoding must give back all 14 bytes, including fields not checked above.
    QCOMPARE(EncodeCurrentParams(p), record);

    const TMarkerRecord m = MarkerRecord(p);
    QCOMPARE(m.InputSteps, 100);
    QCOMPARE(m.YellowPercent, 50);
    QCOMPARE(m.Speed, 600);
    QCOMPARE(m.OutputPercent, 75);
    QCOMPARE(TableColumn(m.Speed, 0), 0);
    QCOMPARE(TableRow(m.YellowPercent), 5);
    QCOMPARE(SpeedCurveX(m.Speed), 0);

    // The whole reply frame of that record, as it travels.
    QCOMPARE(PacketToData(MakePacket(0x20, 0, record)), Hex("D11300200000 0002CD0100006602 32 E803 02 00 4B C2"));
}

void TestCurrentParams::volts_data() {
    QTest::addColumn<int>("raw");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::newRow("461 -> 4.50") << 461 << "C" << "4.50";
    QTest::newRow("614 -> 6.00") << 614 << "C" << "6.00";
    // The separator follows QLocale's default, so raw 241 prints as 2,35 under ru_RU.
    QTest::newRow("comma locale") << 241 << "ru_RU" << "2,35";
    QTest::newRow("max word") << 65535 << "C" << "639.99";
}

void TestCurrentParams::volts() {
    QFETCH(int, raw);
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(FormatVolts(uint16_t(raw)), text);
}

void TestCurrentParams::speed_data() {
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("speed");
    // The rows fit speed = 600000 / period: 1000 gives 600 and 7 gives 85714.28, shown as 85714.
    // Both 0 and 0xFFFF mean no speed.
    QTest::newRow("no speed 0") << 0 << 0;
    QTest::newRow("no speed FFFF") << 0xFFFF << 0;
    QTest::newRow("1000 -> 600") << 1000 << 600;
    // 48000 gives exactly 12.5, which rounds to the even 12, not 13.
    QTest::newRow("halves to even down") << 48000 << 12; // 12.5
    QTest::newRow("halves to even up") << 40000 << 15;   // 15.0
    QTest::newRow("rounding 7") << 7 << 85714;
}

void TestCurrentParams::speed() {
    QFETCH(int, period);
    QFETCH(int, speed);
    QCOMPARE(EngineSpeed(uint16_t(period)), speed);
}

void TestCurrentParams::tableColumn_data() {
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("axis");
    QTest::addColumn<int>("column");
    QTest::newRow("no speed") << 0 << 0 << 0;
    // On axis 0 the column steps up between 649 and 650 and is capped at 31, so 2200 lands where
    // 2150 does.
    QTest::newRow("649") << 649 << 0 << 0;
    QTest::newRow("650") << 650 << 0 << 1;
    QTest::newRow("2150 axis 0") << 2150 << 0 << 31;
    QTest::newRow("2200 limited") << 2200 << 0 << 31;
    QTest::newRow("2150 axis 1") << 2150 << 1 << 15;
    QTest::newRow("7000 axis 2") << 7000 << 2 << 31;
    QTest::newRow("axis out of range = 200 rpm steps") << 1000 << 9 << 2;
}

void TestCurrentParams::tableColumn() {
    QFETCH(int, speed);
    QFETCH(int, axis);
    QFETCH(int, column);
    QCOMPARE(TableColumn(speed, axis), column);
}

void TestCurrentParams::tableRow_data() {
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("row");
    // Rows fall as the percent rises, from 11 at 0–8 down to 0 from 89 upward. The 255 row shows
    // that values past 100 stay at row 0.
    for (auto [p, r] : {std::pair{0, 11}, {8, 11}, {9, 10}, {16, 10}, {17, 9}, {56, 5}, {57, 4}, {88, 1}, {89, 0},
                        {100, 0}, {255, 0}})
        QTest::newRow(qPrintable(QString::number(p))) << p << r;
}

void TestCurrentParams::tableRow() {
    QFETCH(int, percent);
    QFETCH(int, row);
    QCOMPARE(TableRow(percent), row);
}

void TestCurrentParams::wireStates() {
    QCOMPARE(WireStateText(1), QString::fromUtf8("минус"));
    QVERIFY(!WireStateIsAlarm(1));
    // State 3 has no text, so the result is a null QString rather than an empty one.
    QVERIFY(WireStateText(3).isNull());
    QCOMPARE(SpeedCurveX(2150), 31);
    QCOMPARE(SpeedCurveX(599), 0);
}

QTEST_GUILESS_MAIN(TestCurrentParams)
#include "test_current_params.moc"
