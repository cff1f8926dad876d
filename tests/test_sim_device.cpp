// The simulated device at the byte level: requests in, reply frames out.
#include "DeviceModel.h"
#include "ScopeCapture.h"

#include <QStringEncoder>
#include <QtTest>

#include <array>

// Tests a simulated device at the level of raw bytes. Each test builds a TDeviceModel, feeds it
// request frames made with the helpers below or written as hex literals, and checks the reply
// frames, their checksums and the model's state afterward. Time is passed in milliseconds to Feed
// and Mode, so tests with reboots, program starts or engine motion set the clock themselves.
// Faults set with SetFaults change how the model answers, and the data-driven tests list the reply
// code they expect for each request. Registering TSimFaults as a metatype lets it serve as a QTest
// data column in replyFaults.
Q_DECLARE_METATYPE(TSimFaults)

namespace {
constexpr qint64 kNow = 1000; // a moment when the clock-driven engine runs
// Stands for a missing reply in lists of reply codes. CodeOf returns it for an empty reply, and
// real codes are bytes from 0 to 255, so it cannot clash with one.
constexpr int kNoReply = -1;

// QByteArray::fromHex skips characters that are not hex digits, so the space inside the literal in
// journalReadAndClear has no effect.
QByteArray Hex(const char* AHex) {
    return QByteArray::fromHex(AHex);
}

// Builds a complete wire frame, including its checksum. It serves both for requests and for
// expected bare acknowledgements such as Frame(code, addr). The unit defaults to 0: loaderEntry
// shows unit 5 echoed back, and programTransfer shows that unit 1 is ignored.
QByteArray Frame(uint8_t ACode, uint16_t AAddr, const QByteArray& AData = {}, uint8_t AUnit = 0) {
    return PacketToData(MakePacket(ACode, AAddr, AData, AUnit));
}

QByteArray PasswordField(const QByteArray& APassword) {
    // Pads with spaces up to 8 bytes. leftJustified does not truncate here, so a longer password
    // stays longer. For example, "7" becomes "7" followed by seven spaces, which is what
    // imageWrite expects from Password().
    return APassword.leftJustified(8, ' ');
}

// A request that carries the password field, as the tool sends it.
QByteArray Checked(uint8_t ACode, uint16_t AAddr = 0, const QByteArray& APassword = {}) {
    // With no password the field is eight spaces. A device with an empty password accepts that
    // field (see the "empty, spaces" row).
    return Frame(ACode, AAddr, PasswordField(APassword));
}

QByteArray Win1251(const QString& AText) {
    // Gives one byte per Cyrillic letter, so the 25-byte label slots in labelsAndProgramName count
    // letters as bytes.
    return QStringEncoder("windows-1251").encode(AText);
}

// The one reply to a request, or an empty array when the device kept quiet.
QByteArray Ask(TDeviceModel& AModel, const QByteArray& ARequest, qint64 ANowMs = kNow) {
    // Feed can return several replies when one chunk holds several frames, as in the "two in one
    // chunk" row of frameCutting.
    const std::vector<QByteArray> replies = AModel.Feed(ARequest, ANowMs);
    // Only warns, so the caller still checks the first reply.
    if (replies.size() > 1)
        qWarning("more than one reply");
    return replies.empty() ? QByteArray() : replies.front();
}

int CodeOf(const QByteArray& AReply) {
    // Byte 3 holds the code in every reply checked here. An empty reply maps to kNoReply so that
    // lists of codes can record silence.
    return AReply.isEmpty() ? kNoReply : uint8_t(AReply[3]);
}
QByteArray DataOf(const QByteArray& AReply) {
    return DataToPacket(AReply).FData;
}

// Takes its argument by value and descrambles the copy in place with the default key. It is the
// inverse of Scrambled: imageReadIsScrambled descrambles what was read, and imageWrite scrambles
// before sending.
QByteArray Descrambled(QByteArray ABytes) {
    DescrambleBuffer(reinterpret_cast<uint8_t*>(ABytes.data()), int(ABytes.size()), TScrambleKey::Default());
    return ABytes;
}

QByteArray Scrambled(QByteArray ABytes) {
    ScrambleBuffer(reinterpret_cast<uint8_t*>(ABytes.data()), int(ABytes.size()), TScrambleKey::Default());
    return ABytes;
}

// Low byte first: 0x1234 becomes the two bytes 34 12.
QByteArray SumData(uint16_t ASum) {
    QByteArray data(2, '\0');
    data[0] = char(ASum & 0xFF);
    data[1] = char(ASum >> 8);
    return data;
}

// Byte sum truncated to 16 bits. For example, the bytes FF and 02 sum to 0x0101, and 256 bytes of
// FF sum to 0xFF00.
uint16_t WordSum(const QByteArray& ABytes) {
    unsigned sum = 0;
    for (char c : ABytes)
        sum += uint8_t(c);
    return uint16_t(sum);
}

// Little-endian word at AOffset. For example, the bytes D1 01 give 0x01D1, the value d1InData
// expects.
uint16_t Word(const QByteArray& ABytes, int AOffset) {
    return uint16_t(uint8_t(ABytes[AOffset]) | (uint8_t(ABytes[AOffset + 1]) << 8));
}

// Level of channel 1..4 in sample s of a plain capture.
bool Level(const QByteArray& ACapture, int ASample, int AChannel) {
    // Two samples share a byte: an even sample uses the low nibble and an odd sample the high
    // nibble. Channel c is bit c-1 of its nibble. For example, sample 5 on channel 3 is byte 2,
    // bit 2 + 4 = 6.
    const uint8_t byte = uint8_t(ACapture[ASample / 2]);
    return (byte >> ((AChannel - 1) + 4 * (ASample % 2))) & 1;
}

// Counts transitions from low to high across all kScopeSamples samples. Sample 0 alone can never
// count as an edge.
int RisingEdges(const QByteArray& ACapture, int AChannel) {
    int edges = 0;
    for (int s = 1; s < kScopeSamples; ++s)
        edges += !Level(ACapture, s - 1, AChannel) && Level(ACapture, s, AChannel);
    return edges;
}

// The longest run of low samples. scopeCapture uses it to find the missing-tooth gap of the crank
// wheel.
int LongestLowRun(const QByteArray& ACapture, int AChannel) {
    int longest = 0, run = 0;
    for (int s = 0; s < kScopeSamples; ++s) {
        run = Level(ACapture, s, AChannel) ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

// Builds the state for HoldEngine. The parameter record then reflects exactly these values, which
// lets outputFollowsCharacteristic and additionalOutput compare exact numbers.
TEngineState Engine(double AInput, double AYellow, int ARpm) {
    TEngineState state;
    state.InputVolts = AInput;
    state.YellowVolts = AYellow;
    state.Rpm = ARpm;
    return state;
}

// The loader, reached the way the tool reaches it: a code-1 request, then another after the reboot.
void EnterLoader(TDeviceModel& AModel) {
    // The 150 ms reboot puts the second request, at 200 ms, after the reboot has finished.
    AModel.SetRebootMs(150);
    // The running program reboots instead of answering the first request.
    QVERIFY(Ask(AModel, Frame(0x01, 0, QByteArray(1, '\0')), 0).isEmpty());
    QVERIFY(!Ask(AModel, Frame(0x01, 0, QByteArray(1, '\0')), 200).isEmpty());
}

// The name a program without a name marker gets.
QByteArray SizeName(const QByteArray& AFile) {
    // The sum is written as four uppercase hex digits with leading zeros. A one-byte file holding
    // 0x5A gives "005A", matching the "1 bytes 005A" row.
    const QByteArray sum = QByteArray::number(WordSum(AFile), 16).toUpper().rightJustified(4, '0');
    return "Tarvel " + QByteArray::number(AFile.size()) + " bytes " + sum;
}

// Deterministic content (i*7+3) & 0xFF. For 300 bytes the last byte is 299*7+3 = 2096, whose low
// byte is 0x30, not 0xFF. The "sum one byte short" row relies on this.
QByteArray ProgramFile(int ASize) {
    QByteArray file(ASize, '\0');
    for (int i = 0; i < ASize; ++i)
        file[i] = char((i * 7 + 3) & 0xFF);
    return file;
}
} // namespace

// QTest runs each private slot as a test. A slot whose name ends in _data supplies the rows for
// the slot of the same name without that suffix.
class TestSimDevice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void passwordCheck_data();
    void passwordCheck();
    void currentParamsFrame();
    void engineMoves();
    void outputFollowsCharacteristic_data();
    void outputFollowsCharacteristic();
    void additionalOutput_data();
    void additionalOutput();
    void imageReadIsScrambled_data();
    void imageReadIsScrambled();
    void imageWrite_data();
    void imageWrite();
    void labelsAndProgramName();
    void scopeCapture_data();
    void scopeCapture();
    void scopeTimeBasesWidenInTheirOrder();
    void journalReadAndClear();
    void dateTime();
    void loaderEntry();
    void programTransfer_data();
    void programTransfer();
    void frameCutting_data();
    void frameCutting();
    void replyFaults_data();
    void replyFaults();
    void d1InData();
    void loaderOnly();
    void refusedCheckSum();
    void programReplacementFaults_data();
    void programReplacementFaults();
};

// Each row pairs a device password with a request and the expected reply code: the request's own
// code when accepted, 0x30 when refused.
void TestSimDevice::passwordCheck_data() {
    QTest::addColumn<QByteArray>("devicePassword");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("replyCode");

    // A bare request of code 0x20 with no password field at all. Only a device whose password is
    // empty accepts it.
    const QByteArray probe = Hex("D10500200000"
                                 "20");
    QTest::newRow("empty, probe") << QByteArray() << probe << 0x20;
    QTest::newRow("empty, spaces") << QByteArray() << Checked(0x20) << 0x20;
    // With an empty password, a field of spaces passes, but "x" padded with spaces is refused.
    QTest::newRow("empty, other field") << QByteArray() << Checked(0x20, 0, "x") << 0x30;
    QTest::newRow("set, probe") << QByteArray("1234") << probe << 0x30;
    QTest::newRow("set, right") << QByteArray("1234") << Checked(0x20, 0, "1234") << 0x20;
    QTest::newRow("set, wrong") << QByteArray("1234") << Checked(0x20, 0, "1235") << 0x30;
    // The right four characters padded with zero bytes instead of spaces are refused, so the
    // padding is part of the comparison.
    QTest::newRow("set, unpadded zeros")
        << QByteArray("1234") << Frame(0x20, 0, Hex("3132333400000000")) << 0x30;
    QTest::newRow("eight chars") << QByteArray("abcdefgh") << Checked(0x20, 0, "abcdefgh") << 0x20;
    const QByteArray cyrillic = Win1251(QStringLiteral("пароль"));
    QTest::newRow("cyrillic") << cyrillic << Checked(0x20, 0, cyrillic) << 0x20;
    // The password-gated codes besides 0x20 refuse a wrong field with the same 0x30 reply.
    QTest::newRow("image read, wrong") << QByteArray("1") << Checked(0x23, 0, "2") << 0x30;
    QTest::newRow("cfg read, wrong") << QByteArray("1") << Checked(0x33, 0, "2") << 0x30;
    QTest::newRow("labels, wrong") << QByteArray("1") << Checked(0x18, 0, "2") << 0x30;
    QTest::newRow("name, wrong") << QByteArray("1") << Checked(0x17, 0, "2") << 0x30;
    QTest::newRow("scope, wrong") << QByteArray("1") << Checked(0x11, 0, "2") << 0x30;
    QTest::newRow("labels, right") << QByteArray("1") << Checked(0x18, 0, "1") << 0x18;
    // The journal read at 512 needs no password field even on a protected device.
    QTest::newRow("journal has no password") << QByteArray("1") << Frame(0x04, 512) << 0x04;
}

void TestSimDevice::passwordCheck() {
    QFETCH(QByteArray, devicePassword);
    QFETCH(QByteArray, request);
    QFETCH(int, replyCode);

    TDeviceModel model;
    model.SetPassword(devicePassword);
    const QByteArray reply = Ask(model, request);
    QCOMPARE(CodeOf(reply), replyCode);
    // A refusal is one fixed short frame, whatever request was refused.
    if (replyCode == 0x30)
        QCOMPARE(reply, Hex("D10500300000"
                            "30"));
}

void TestSimDevice::currentParamsFrame() {
    TDeviceModel model;
    const QByteArray reply = Ask(model, Hex("D10D00200000"
                                            "2020202020202020"
                                            "20"));
    // The 14-byte parameter record plus 7 bytes of framing. Byte 1, 0x13 = 19, is the frame size
    // minus 2, the same rule d1InData checks.
    QCOMPARE(reply.size(), 21);
    QCOMPARE(uint8_t(reply[0]), uint8_t(0xD1));
    QCOMPARE(uint8_t(reply[1]), uint8_t(0x13));
    QCOMPARE(reply.mid(2, 4), Hex("00200000"));
    QVERIFY(CheckPacketSum(reply));
    // Compared with CurrentParams at the same kNow, so the frame carries exactly the model's
    // record for that moment.
    QCOMPARE(DataOf(reply), model.CurrentParams(kNow));
}

// Over two minutes the engine idles, revs, stalls now and then, and every value stays in range.
void TestSimDevice::engineMoves() {
    TDeviceModel model;
    int minRpm = 100000, maxRpm = 0, stalls = 0;
    bool blueSeen[3] = {}, graySeen[3] = {};
    // One request every 250 ms over 120 s, 480 samples in all. The time given to Ask drives the
    // engine.
    for (qint64 t = 0; t < 120'000; t += 250) {
        const QByteArray record = DataOf(Ask(model, Checked(0x20), t));
        QCOMPARE(record.size(), kParamsRecordSize);
        const uint16_t input = Word(record, 0);
        // At the 102.4 counts per volt seen in outputFollowsCharacteristic, 81..461 is about
        // 0.79..4.50 V.
        QVERIFY2(input >= 81 && input <= 461, qPrintable(QString::number(input)));
        QVERIFY(uint8_t(record[8]) <= 100);
        const uint16_t period = Word(record, 9);
        // A period of 0 marks a stall. It is counted and left out of the rpm range, which would
        // otherwise divide by zero.
        if (period == 0) {
            ++stalls;
            continue;
        }
        // rpm = 600000 / period. For example, a period of 750 gives 800 rpm and a period of 200
        // gives 3000 rpm.
        const int rpm = int(std::nearbyint(600000.0 / period));
        minRpm = std::min(minRpm, rpm);
        maxRpm = std::max(maxRpm, rpm);
        // This check comes before the indexing below. If it fails, QVERIFY leaves the function, so
        // the three-slot arrays are never indexed out of range.
        QVERIFY(uint8_t(record[11]) <= 2 && uint8_t(record[12]) <= 2);
        blueSeen[uint8_t(record[11])] = graySeen[uint8_t(record[12])] = true;
    }
    QVERIFY2(minRpm >= 750 && minRpm <= 850, qPrintable(QString::number(minRpm)));
    QVERIFY2(maxRpm >= 2800 && maxRpm <= 3100, qPrintable(QString::number(maxRpm)));
    QVERIFY(stalls > 0);
    QVERIFY(blueSeen[0] && blueSeen[1] && blueSeen[2]);
    QVERIFY(graySeen[0] && graySeen[1] && graySeen[2]);
}

// The test plants the value 37 at image byte offset, then expects it as the output percentage.
// Offsets from 128 hold the characteristic table, and image byte 22 holds the axis setting.
void TestSimDevice::outputFollowsCharacteristic_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("axis");
    QTest::addColumn<double>("input");
    QTest::addColumn<double>("yellow");
    QTest::addColumn<int>("rpm");
    QTest::addColumn<int>("offset"); // image byte the output percentage must come from

    // For a 1D table the expected index is volts times 20: 2.5 V gives 50 and 5 V gives 100.
    QTest::newRow("1D at 2.5 V") << 0 << 0 << 2.5 << 1.0 << 1000 << 128 + 50;
    QTest::newRow("1D at 5 V") << 0 << 0 << 5.0 << 1.0 << 1000 << 128 + 100;
    QTest::newRow("2D yellow 20 %") << 1 << 0 << 2.0 << 1.0 << 1000 << 128 + 20;
    // The 2D speed rows fit the index (rpm - 600) / 50: 1600 gives 20, anything below 600 gives 0,
    // and 9000 would give 168 but is clamped to 128.
    QTest::newRow("2D speed 1600") << 2 << 0 << 2.0 << 1.0 << 1600 << 128 + 20;
    QTest::newRow("2D speed below 600") << 2 << 0 << 2.0 << 1.0 << 500 << 128;
    QTest::newRow("2D speed clamped") << 2 << 0 << 2.0 << 1.0 << 9000 << 128 + 128;
    // 3D cells sit in rows of 32 bytes, so 128 + 6 * 32 is row 6, column 0. The axis value changes
    // which cell a given yellow level and speed select.
    QTest::newRow("3D 50 %, 600") << 3 << 0 << 2.0 << 2.5 << 600 << 128 + 6 * 32;
    QTest::newRow("3D 8 %, 2150, axis 1") << 3 << 1 << 2.0 << 0.4 << 2150 << 128 + 15;
    QTest::newRow("3D 9 %, 2150, axis 0") << 3 << 0 << 2.0 << 0.45 << 2150 << 128 + 32 + 31;
    QTest::newRow("3D 100 %, 7000, axis 2") << 3 << 2 << 2.0 << 5.0 << 7000 << 128 + 11 * 32 + 31;
    QTest::newRow("3D stopped") << 3 << 0 << 2.0 << 0.0 << 0 << 128;
}

void TestSimDevice::outputFollowsCharacteristic() {
    QFETCH(int, kind);
    QFETCH(int, axis);
    QFETCH(double, input);
    QFETCH(double, yellow);
    QFETCH(int, rpm);
    QFETCH(int, offset);

    TDeviceModel model;
    model.SetKind(uint8_t(kind));
    QByteArray image = model.Image();
    // Only the expected cell holds 37. A match therefore shows that this cell, and no other, was
    // looked up.
    image[22] = char(axis);
    image[offset] = char(37);
    model.SetImage(image);
    model.HoldEngine(Engine(input, yellow, rpm));

    const QByteArray record = DataOf(Ask(model, Checked(0x20)));
    // Input volts to raw counts. For example, 2.0 V is 204.8, rounded to 205.
    const uint16_t inputRaw = uint16_t(std::nearbyint(input * 102.4));
    QCOMPARE(Word(record, 0), inputRaw);
    QCOMPARE(uint8_t(record[13]), uint8_t(37));
    // Integer division, as the model is expected to use: 205 * 37 / 100 = 75.
    QCOMPARE(Word(record, 2), uint16_t(inputRaw * 37 / 100));
    // The period word is 600000 / rpm, or 0 when the engine is stopped (see engineMoves).
    QCOMPARE(Word(record, 9), uint16_t(rpm ? std::nearbyint(600000.0 / rpm) : 0));
}

void TestSimDevice::additionalOutput_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("input");
    QTest::addColumn<int>("advOut");

    // The factory 3D table is 100 % everywhere, so the output equals the input.
    QTest::newRow("repeat") << 0 << 2.0 << 205;
    // Half of 205 truncates to 102. The inverted mode gives 512 - 205 = 307. At 6.0 V the raw
    // value of 614 exceeds 512, and the expected result is 0 rather than a negative number.
    QTest::newRow("half") << 1 << 2.0 << 102;
    QTest::newRow("inverted") << 2 << 2.0 << 512 - 205;
    QTest::newRow("inverted above 5 V") << 2 << 6.0 << 0;
    QTest::newRow("zero") << 3 << 2.0 << 0;
}

void TestSimDevice::additionalOutput() {
    QFETCH(int, mode);
    QFETCH(double, input);
    QFETCH(int, advOut);

    TDeviceModel model;
    QByteArray image = model.Image();
    // Image byte 6 selects the mode of the additional output, read back as word 4 of the record.
    image[6] = char(mode);
    model.SetImage(image);
    model.HoldEngine(Engine(input, 2.0, 1200));
    const QByteArray record = DataOf(Ask(model, Checked(0x20)));
    QCOMPARE(Word(record, 2), Word(record, 0));
    QCOMPARE(int(Word(record, 4)), advOut);
}

void TestSimDevice::imageReadIsScrambled_data() {
    QTest::addColumn<int>("code");
    QTest::newRow("image") << 0x23;
    QTest::newRow("cfg") << 0x33;
}

void TestSimDevice::imageReadIsScrambled() {
    QFETCH(int, code);

    TDeviceModel model;
    model.SetPassword("pw");
    QByteArray cfg = model.Image();
    cfg[0] = char(0x42); // the two areas must not be mixed up
    model.SetCfgImage(cfg);
    const QByteArray plain = code == 0x23 ? model.Image() : model.CfgImage();

    QByteArray read;
    // Four 128-byte blocks cover the 512-byte area.
    for (int addr = 0; addr < 512; addr += 128) {
        const QByteArray reply = Ask(model, Checked(uint8_t(code), uint16_t(addr), "pw"));
        // Length byte 0x85 = 133, that is 128 data bytes plus the 5 that a data-less frame such as
        // the 7-byte probe carries.
        QCOMPARE(uint8_t(reply[1]), uint8_t(0x85));
        QCOMPARE(CodeOf(reply), code);
        QCOMPARE(int(DataToPacket(reply).FAddrTo), addr);
        QVERIFY(CheckPacketSum(reply));
        read += DataOf(reply);
    }
    // The read must differ from the plain image, so an unscrambled reply cannot pass.
    QVERIFY(read != plain);
    QCOMPARE(Descrambled(read), plain);

    // An unaligned read at 64 equals bytes 64..191 of the joined stream. The scrambling therefore
    // depends on each byte's position in the area, not on where a request starts.
    QCOMPARE(DataOf(Ask(model, Checked(uint8_t(code), 64, "pw"))), read.mid(64, 128));
    // Bytes beyond 512 read as 0xFF. A request starting at 512 returns nothing but filler.
    QCOMPARE(DataOf(Ask(model, Checked(uint8_t(code), 448, "pw"))),
             read.mid(448) + QByteArray(64, char(0xFF)));
    QCOMPARE(DataOf(Ask(model, Checked(uint8_t(code), 512, "pw"))), QByteArray(128, char(0xFF)));
}

void TestSimDevice::imageWrite_data() {
    // A sumError of 1 disturbs the low byte of the checksum, and 0x100 disturbs only the high
    // byte.
    QTest::addColumn<int>("base"); // 0x20: configuration image, 0x30: second area
    QTest::addColumn<int>("sumError");

    QTest::newRow("image") << 0x20 << 0;
    QTest::newRow("image, wrong sum") << 0x20 << 1;
    QTest::newRow("cfg") << 0x30 << 0;
    QTest::newRow("cfg, wrong sum") << 0x30 << 0x100;
}

void TestSimDevice::imageWrite() {
    QFETCH(int, base);
    QFETCH(int, sumError);

    TDeviceModel model;
    const QByteArray before = model.Image();
    const QByteArray cfgBefore = model.CfgImage();
    // Bytes not set below stay 0xFF.
    QByteArray image(512, char(0xFF));
    // Pedal levels 0x33 / 0x1CD, modes 1, 2, 1, crankshaft, 60 teeth, spares 5 and 0xD2,
    // password "7" as the tool writes it (length 8, padded), kind 0, scale 1.
    const QByteArray settings = Hex("3300"
                                    "CD01"
                                    "010201"
                                    "00"
                                    "3C"
                                    "05"
                                    "D200"
                                    "08"
                                    "3720202020202020"
                                    "00"
                                    "01");
    image.replace(0, settings.size(), settings);
    // Fills table bytes 128..228 with the values 68..168, so a wrong position or a lost block
    // changes the image.
    for (int i = 128; i < 229; ++i)
        image[i] = char(i - 60);
    // Sent scrambled, as it would be read back.
    const QByteArray wire = Scrambled(image);

    // A write right after a journal read carries address 512 in its start frame.
    QCOMPARE(Ask(model, Frame(uint8_t(base + 1), 512)), Frame(uint8_t(base + 1), 512));
    for (int addr = 0; addr < 512; addr += 128) {
        // Each block is acknowledged with a frame of the same code and address and no data.
        const QByteArray reply = Ask(model, Frame(uint8_t(base + 2), uint16_t(addr), wire.mid(addr, 128)));
        QCOMPARE(reply, Frame(uint8_t(base + 2), uint16_t(addr)));
    }
    const QByteArray sumReply =
        Ask(model, Frame(uint8_t(base + 4), 0, SumData(uint16_t(WordSum(wire) + sumError))));

    const QByteArray& written = base == 0x20 ? model.Image() : model.CfgImage();
    const QByteArray& other = base == 0x20 ? model.CfgImage() : model.Image();
    // In every row the area not addressed must stay as it was.
    QCOMPARE(other, base == 0x20 ? cfgBefore : before);
    if (sumError) {
        // A bad sum gets no reply, and the area keeps its old content. The blocks therefore take
        // effect only once the sum matches.
        QVERIFY(sumReply.isEmpty());
        QCOMPARE(written, base == 0x20 ? before : cfgBefore);
        return;
    }
    QCOMPARE(sumReply, Frame(uint8_t(base + 4), 0));
    QCOMPARE(written, image);
    if (base == 0x20) { // the written password is in force at once
        QCOMPARE(model.Password(), QByteArray("7       "));
        QCOMPARE(CodeOf(Ask(model, Checked(0x20, 0, "7"))), 0x20);
        // The empty field of spaces that the factory password accepted is now refused.
        QCOMPARE(CodeOf(Ask(model, Checked(0x20))), 0x30);
    }
}

void TestSimDevice::labelsAndProgramName() {
    TDeviceModel model;
    model.SetLabel(3, QStringLiteral("Обороты холостого хода, об/мин")); // longer than 25 bytes
    const QByteArray labels = Ask(model, Checked(0x18));
    QCOMPARE(uint8_t(labels[1]), uint8_t(0x85));
    // Code 0x18 followed by a zero address.
    QCOMPARE(labels.mid(3, 3), Hex("180000"));
    QVERIFY(CheckPacketSum(labels));
    const QByteArray data = DataOf(labels);
    // Each label takes 25 bytes, padded with spaces. Label 0 starts at byte 0, label 3 at byte 75,
    // and label 4 at byte 100.
    QCOMPARE(data.mid(0, 25), Win1251(QStringLiteral("Другое синий")).leftJustified(25, ' '));
    // The label set above is cut to its first 25 encoded bytes.
    QCOMPARE(data.mid(75, 25), Win1251(QStringLiteral("Обороты холостого хода, о")));
    QCOMPARE(data.mid(100, 25), Win1251(QStringLiteral("Параметр 2, В")).leftJustified(25, ' '));
    // Five labels fill 125 bytes, and the last 3 bytes of the 128-byte block are 0xFF.
    QCOMPARE(data.mid(125), Hex("FFFFFF"));

    const QByteArray name = Ask(model, Checked(0x17));
    // The 24-byte name plus 7 bytes of framing. The length byte is 0x1D = 29.
    QCOMPARE(name.size(), 31);
    QCOMPARE(name.mid(1, 5), Hex("1D00170000"));
    QVERIFY(CheckPacketSum(name));
    QCOMPARE(DataOf(name), QByteArray("Tarvel 3.2 sim").leftJustified(24, ' '));
}

// The code selects the sample period. A teeth value of 0 counts as 60, as the samplesPerTooth
// formula in scopeCapture shows.
void TestSimDevice::scopeCapture_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("teeth");
    QTest::addColumn<int>("rpm");
    QTest::addColumn<int>("minEdges"); // rising edges of the crankshaft channel
    QTest::addColumn<int>("maxEdges");

    // At 800 rpm a tooth of a 60-tooth wheel passes every 1.25 ms.
    QTest::newRow("slow") << 0x10 << 0 << 800 << 120 << 160;
    // 1 ms a sample over 768 ms: at 100 rpm a 36-tooth wheel turns 1.28 times, 46 teeth less
    // those of the gap.
    QTest::newRow("1 ms") << 0x11 << 36 << 100 << 40 << 48;
    // 5 ms a sample over 3.84 s: at 60 rpm a 12-tooth wheel turns 3.84 times, 46 teeth less
    // those of the gap.
    QTest::newRow("5 ms") << 0x13 << 12 << 60 << 34 << 42;
    // At 800 rpm, 192 ms is 2.56 turns, or about 92 teeth on a 36-tooth wheel, before the gap.
    QTest::newRow("slow, 36 teeth") << 0x10 << 36 << 800 << 70 << 95;
    // A stopped engine produces no crank edges at all.
    QTest::newRow("engine stopped") << 0x11 << 60 << 0 << 0 << 0;
}

void TestSimDevice::scopeTimeBasesWidenInTheirOrder() {
    // The labels "0,25мС", "1мС", "5мС" are the time between samples of codes 0x10, 0x11, 0x13:
    // 768 samples span 192 ms, 768 ms and 3.84 s. The cam channel at 600 rpm is high for the first
    // 1/12 of each 200 ms cycle (16.67 ms) from t = 0:
    //   0.25 ms: one fall (at 16.75 ms), the next rise would be at 200 ms    -> 1
    //   1 ms:    falls at 17, 217, 417, 617 ms and rises at 200, 400, 600 -> 7
    //   5 ms:    the first fall, then 19 rises (200 ms .. 3.8 s) each with its fall -> 39
    const std::array<std::pair<int, int>, 3> bases{{{0x10, 1}, {0x11, 7}, {0x13, 39}}};
    for (const auto& [code, transitions] : bases) {
        TScopeSetup setup;
        setup.Rpm = 600;
        // ScopeSamplePeriodUs turns the code into the sample period. The capture is built
        // directly, without a device.
        setup.SamplePeriodUs = ScopeSamplePeriodUs(code);
        const QByteArray capture = MakeScopeCapture(setup);
        int changes = 0;
        for (int s = 1; s < kScopeSamples; ++s)
            changes += Level(capture, s - 1, 1) != Level(capture, s, 1);
        QCOMPARE(changes, transitions);
    }
}

void TestSimDevice::scopeCapture() {
    QFETCH(int, code);
    QFETCH(int, teeth);
    QFETCH(int, rpm);
    QFETCH(int, minEdges);
    QFETCH(int, maxEdges);

    TDeviceModel model;
    QByteArray image = model.Image();
    // Image byte 8 holds the tooth count of the crank wheel.
    image[8] = char(teeth);
    model.SetImage(image);
    model.HoldEngine(Engine(2.0, 2.0, rpm));

    QByteArray read;
    // Three blocks make 384 bytes, which is 768 samples at two samples per byte.
    for (int addr = 0; addr < 384; addr += 128) {
        // Each block is asked for at a later time, yet the joined blocks must equal the model's
        // single stored capture.
        const QByteArray reply = Ask(model, Checked(uint8_t(code), uint16_t(addr)), kNow + addr);
        QCOMPARE(uint8_t(reply[1]), uint8_t(0x85));
        QCOMPARE(CodeOf(reply), code);
        QCOMPARE(int(DataToPacket(reply).FAddrTo), addr);
        read += DataOf(reply);
    }
    const QByteArray capture = Descrambled(read);
    QCOMPARE(capture, model.ScopeCapture());

    // Channel 3 carries the crank signal.
    const int edges = RisingEdges(capture, 3);
    QVERIFY2(edges >= minEdges && edges <= maxEdges, qPrintable(QString::number(edges)));
    for (int s = 3; s < kScopeSamples; ++s) { // the outputs copy their inputs a little later
        // Channel 2 repeats channel 1 three samples later, and channel 4 repeats channel 3 two
        // samples later.
        QCOMPARE(Level(capture, s, 2), Level(capture, s - 3, 1));
        QCOMPARE(Level(capture, s, 4), Level(capture, s - 2, 3));
    }
    if (code == 0x10 && rpm > 0) { // more than a whole cam cycle: the cam pulse and the gap show
        QVERIFY(RisingEdges(capture, 1) >= 1);
        // For example, 800 rpm with 60 teeth gives 75000 us per turn, 1250 us per tooth, and 5
        // samples of 250 us per tooth.
        const int samplesPerTooth = 60'000'000 / rpm / (teeth ? teeth : 60) / 250;
        // The gap keeps channel 3 low for at least two tooth lengths.
        QVERIFY(LongestLowRun(capture, 3) >= 2 * samplesPerTooth);
    }
}

void TestSimDevice::journalReadAndClear() {
    TDeviceModel model;
    QByteArray read;
    // Twelve blocks from address 512 give the 1536-byte journal.
    for (int addr = 512; addr < 2048; addr += 128) {
        const QByteArray reply = Ask(model, Frame(0x04, uint16_t(addr)));
        QCOMPARE(uint8_t(reply[1]), uint8_t(0x85));
        QCOMPARE(CodeOf(reply), 0x04);
        QCOMPARE(int(DataToPacket(reply).FAddrTo), addr);
        read += DataOf(reply);
    }
    QCOMPARE(read, model.Journal());
    QCOMPARE(read.left(8), Hex("5618050E073A0CFF")); // engine on, 2024-05-14 07:58:12
    QCOMPARE(uint8_t(read[8]), uint8_t(0x4D));
    // Everything after the first 40 bytes is unused and reads as 0xFF.
    QCOMPARE(read.mid(40), QByteArray(1536 - 40, char(0xFF)));

    // The loader's checksum frame has the same code but carries the sum (L 7): reaching the
    // running program it is no clear and gets no answer.
    QCOMPARE(Ask(model, Hex("D107000300000201 06")), QByteArray());
    QCOMPARE(model.Journal(), read);

    // The bare code-3 frame clears the journal and is echoed back unchanged.
    QCOMPARE(Ask(model, Hex("D10500030000"
                            "03")),
             Hex("D10500030000"
                 "03"));
    QCOMPARE(model.Journal(), QByteArray(1536, char(0xFF)));
    // After the clear, reading the journal returns only 0xFF.
    QCOMPARE(DataOf(Ask(model, Frame(0x04, 512))), QByteArray(128, char(0xFF)));
}

void TestSimDevice::dateTime() {
    TDeviceModel model;
    QVERIFY(Ask(model, Frame(0x12, 0, Hex("090513"))).isEmpty()); // too short
    // The short request left the clock unset.
    QVERIFY(model.ClockBytes().isEmpty());

    // Sunday 2026-03-01 13:05:09
    QCOMPARE(Ask(model, Frame(0x12, 0, Hex("09050D0101031A")), 5000), Hex("D10500120000"
                                                                          "12"));
    // The clock bytes are stored exactly as sent.
    QCOMPARE(model.ClockBytes(), Hex("09050D0101031A"));
    // 61 s after the clock was set at 5000 ms, the device time has moved on by 61 s. The clock
    // therefore counts from the moment it was set.
    QCOMPARE(model.DeviceTime(5000 + 61'000), QDateTime(QDate(2026, 3, 1), QTime(13, 6, 10)));
}

void TestSimDevice::loaderEntry() {
    TDeviceModel model;
    const QByteArray entry = Hex("D10600010000"
                                 "00"
                                 "01");
    QVERIFY(Ask(model, entry, 0).isEmpty()); // the program reboots instead of answering
    // Shortly after the request, the device is still rebooting.
    QCOMPARE(model.Mode(100), TDeviceMode::Rebooting);
    // A request during the reboot is ignored.
    QVERIFY(Ask(model, entry, 100).isEmpty());
    QCOMPARE(model.Mode(150), TDeviceMode::Loader);
    QCOMPARE(Ask(model, entry, 200), Hex("D10500010000"
                                         "01"));
    // The unit given in the request is echoed in the reply.
    QCOMPARE(Ask(model, Frame(0x01, 0, QByteArray(1, '\0'), 5), 300), Frame(0x01, 0, {}, 5));
    QVERIFY(Ask(model, Checked(0x20), 400).isEmpty()); // only loader frames now
    // The journal read is refused in the loader as well.
    QVERIFY(Ask(model, Frame(0x04, 512), 400).isEmpty());
}

void TestSimDevice::programTransfer_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("sumError");
    QTest::addColumn<QByteArray>("name"); // empty: no answer expected

    // The sum of the single byte 0x5A is 0x005A, so the name ends in 005A.
    QTest::newRow("1 byte") << QByteArray(1, char(0x5A)) << 0 << QByteArray("Tarvel 1 bytes 005A");
    // Sent as three blocks padded with 0xFF to 384 bytes, while the sum covers only the 300 file
    // bytes.
    QTest::newRow("300 bytes, padded") << ProgramFile(300) << 0 << SizeName(ProgramFile(300));
    QTest::newRow("one block") << ProgramFile(128) << 0 << SizeName(ProgramFile(128));
    QByteArray endsInFF = ProgramFile(200);
    endsInFF.replace(190, 10, QByteArray(10, char(0xFF)));
    // A file that itself ends in 0xFF bytes must still be accepted with the sum taken over the
    // whole file.
    QTest::newRow("file ends in 0xFF") << endsInFF << 0 << SizeName(endsInFF);
    QByteArray marked = ProgramFile(500);
    // A marker followed by a name, then control bytes. The expected name stops before the first
    // control byte.
    marked.replace(260, 30, QByteArray("TARVEL:Tarvel 4.0 build 17\x01\x02\x03\x04", 30));
    QTest::newRow("named") << marked << 0 << QByteArray("Tarvel 4.0 build 17");
    QByteArray longName = ProgramFile(400);
    // The name after the marker is 33 characters long, and only the first 24 are kept.
    longName.replace(100, 40, "TARVEL:ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456");
    QTest::newRow("name cut to 24") << longName << 0 << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWX");
    QTest::newRow("wrong sum") << ProgramFile(300) << 1 << QByteArray();
    // As if one more 0xFF had been left out, but the file's last byte is not 0xFF.
    QTest::newRow("sum one byte short") << ProgramFile(300) << -255 << QByteArray();
}

void TestSimDevice::programTransfer() {
    QFETCH(QByteArray, file);
    QFETCH(int, sumError);
    QFETCH(QByteArray, name);

    TDeviceModel model;
    EnterLoader(model);
    for (int addr = 0; addr < file.size(); addr += 128) {
        // The last block is padded with 0xFF to the full 128 bytes.
        const QByteArray block = file.mid(addr, 128).leftJustified(128, char(0xFF));
        QCOMPARE(Ask(model, Frame(0x02, uint16_t(addr), block), 300), Frame(0x02, uint16_t(addr)));
    }
    QVERIFY(Ask(model, Frame(0x02, 0, QByteArray(128, '\0'), 1), 300).isEmpty()); // not our unit
    const QByteArray reply = Ask(model, Frame(0x03, 0, SumData(uint16_t(WordSum(file) + sumError))), 400);
    if (name.isEmpty()) {
        QVERIFY(reply.isEmpty());
        // A rejected sum leaves the device in the loader, with no program taken.
        QCOMPARE(model.Mode(400), TDeviceMode::Loader);
        QVERIFY(model.AcceptedProgram().isEmpty());
        return;
    }
    QCOMPARE(reply, Hex("D10500030000"
                        "03"));
    QCOMPARE(model.Mode(400), TDeviceMode::Program);
    // The accepted program equals the file without its 0xFF padding.
    QCOMPARE(model.AcceptedProgram(), file);
    QCOMPARE(model.ProgramNameData(), name.leftJustified(24, ' '));
    // At 500 ms a request with no password field gets its own code back, which shows the new
    // program is answering.
    QCOMPARE(CodeOf(Ask(model,
                        Hex("D10500200000"
                            "20"),
                        500)),
             0x20); // the new program runs
}

void TestSimDevice::frameCutting_data() {
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<int>>("times");
    QTest::addColumn<QList<int>>("replyCodes");

    const QByteArray probe = Hex("D10500200000"
                                 "20");
    const QByteArray clear = Hex("D10500030000"
                                 "03");
    QTest::newRow("whole") << QList<QByteArray>{probe} << QList<int>{0} << QList<int>{0x20};
    // The second piece arrives 5 ms after the start byte and must complete the frame.
    QTest::newRow("split after start byte")
        << QList<QByteArray>{probe.left(1), probe.mid(1)} << QList<int>{0, 5} << QList<int>{0x20};
    // Two frames in one chunk are both answered, in order.
    QTest::newRow("two in one chunk")
        << QList<QByteArray>{clear + probe} << QList<int>{0} << QList<int>{0x03, 0x20};
    // Leading bytes before the start byte are skipped.
    QTest::newRow("garbage first") << QList<QByteArray>{Hex("0055AA") + probe} << QList<int>{0}
                                   << QList<int>{0x20};
    // A frame with a wrong checksum is dropped without any reply.
    QTest::newRow("bad checksum") << QList<QByteArray>{Hex("D10500200000"
                                                           "21")}
                                  << QList<int>{0} << QList<int>{};
    // After a dropped frame, the next good frame in the same chunk is still found.
    QTest::newRow("bad checksum, then good") << QList<QByteArray>{Hex("D10500200000"
                                                                      "21") +
                                                                  probe}
                                             << QList<int>{0} << QList<int>{0x20};
    QTest::newRow("unknown code") << QList<QByteArray>{Frame(0x55, 0)} << QList<int>{0} << QList<int>{};
    // The start of a longer frame is followed 1000 ms later by a complete probe. The partial frame
    // must be given up after the pause; otherwise the probe's bytes would be read as its
    // continuation.
    QTest::newRow("broken-off request given up")
        << QList<QByteArray>{Hex("D10D0020"), probe} << QList<int>{0, 1000} << QList<int>{0x20};
    // A 50 ms pause inside a request still counts as one frame.
    QTest::newRow("slow but whole request") << QList<QByteArray>{Checked(0x20).left(4), Checked(0x20).mid(4)}
                                            << QList<int>{0, 50} << QList<int>{0x20};
}

void TestSimDevice::frameCutting() {
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<int>, times);
    QFETCH(QList<int>, replyCodes);

    TDeviceModel model;
    QList<int> codes;
    // Each chunk is fed at its own time from the times list.
    for (int i = 0; i < chunks.size(); ++i)
        for (const QByteArray& reply : model.Feed(chunks[i], times[i])) {
            QVERIFY(CheckPacketSum(reply));
            codes << CodeOf(reply);
        }
    QCOMPARE(codes, replyCodes);
}

void TestSimDevice::replyFaults_data() {
    QTest::addColumn<TSimFaults>("faults");
    QTest::addColumn<QList<QByteArray>>("requests");
    QTest::addColumn<QList<int>>("replyCodes"); // -1: no reply; 0x100 + code: reply with a bad checksum

    const QByteArray probe = Hex("D10500200000"
                                 "20");
    const QByteArray name = Checked(0x17);
    TSimFaults f;
    // The second field selects once (true) or every time (false), as the "once" and "always" rows
    // show.
    f.Drop = {0x20, true};
    QTest::newRow("drop once") << f << QList<QByteArray>{probe, probe, name} << QList<int>{-1, 0x20, 0x17};
    // Resets all fields before the next row sets a single fault.
    f = {};
    f.Drop = {0x20, false};
    QTest::newRow("drop always") << f << QList<QByteArray>{probe, probe, name} << QList<int>{-1, -1, 0x17};
    f = {};
    f.BadSum = {0x17, true};
    QTest::newRow("bad sum once") << f << QList<QByteArray>{name, name, probe}
                                  << QList<int>{0x117, 0x17, 0x20};
    f = {};
    f.BadSum = {0x17, false};
    QTest::newRow("bad sum always") << f << QList<QByteArray>{name, name} << QList<int>{0x117, 0x117};
    f = {};
    // No request gets any reply.
    f.Silent = true;
    QTest::newRow("silent") << f << QList<QByteArray>{probe, name, Frame(0x04, 512)}
                            << QList<int>{-1, -1, -1};
    f = {};
    // Password-gated codes are refused even when the field is right, while the journal read, which
    // takes no password, is still answered.
    f.RefusePassword = true;
    QTest::newRow("refuse password") << f << QList<QByteArray>{probe, name, Frame(0x04, 512)}
                                     << QList<int>{0x30, 0x30, 0x04};
}

void TestSimDevice::replyFaults() {
    QFETCH(TSimFaults, faults);
    QFETCH(QList<QByteArray>, requests);
    QFETCH(QList<int>, replyCodes);

    TDeviceModel model;
    model.SetFaults(faults);
    QList<int> codes;
    for (const QByteArray& request : requests) {
        const QByteArray reply = Ask(model, request);
        // Adds 0x100 to the code when the reply's checksum is bad.
        codes << (reply.isEmpty() ? kNoReply : CodeOf(reply) + (CheckPacketSum(reply) ? 0 : 0x100));
    }
    QCOMPARE(codes, replyCodes);
    // RequestCodes logs every request, including those that were dropped or left silent.
    QCOMPARE(model.RequestCodes().size(), size_t(requests.size())); // the device heard them all
}

// 0xD1 inside data must travel as data: the frames stay whole and their sums right.
void TestSimDevice::d1InData() {
    TDeviceModel model;
    TSimFaults faults;
    faults.D1InData = true;
    model.SetFaults(faults);
    for (uint8_t code : {0x20, 0x18, 0x17}) {
        const QByteArray reply = Ask(model, Checked(code));
        // The length byte still matches the real size, so a 0xD1 inside the data did not cut the
        // frame short.
        QCOMPARE(reply.size(), uint8_t(reply[1]) + 2);
        QVERIFY(CheckPacketSum(reply));
        QVERIFY2(DataOf(reply).contains(char(0xD1)), qPrintable(QString::number(code, 16)));
    }
    const QByteArray record = DataOf(Ask(model, Checked(0x20)));
    // With this fault, the input word and the period word both have 0xD1 as their low byte.
    QCOMPARE(Word(record, 0), uint16_t(0x01D1));
    QCOMPARE(Word(record, 9), uint16_t(0x03D1));
}

void TestSimDevice::loaderOnly() {
    TDeviceModel model;
    TSimFaults faults;
    faults.LoaderOnly = true;
    model.SetFaults(faults);
    // An ordinary request is ignored because only the loader runs.
    QVERIFY(Ask(model, Hex("D10500200000"
                           "20"))
                .isEmpty());
    QCOMPARE(Ask(model, Hex("D10600010000"
                            "00"
                            "01")),
             Hex("D10500010000"
                 "01")); // no reboot needed

    const QByteArray file = ProgramFile(200);
    // Two blocks carry the 200-byte file, the second padded with 0xFF.
    QVERIFY(!Ask(model, Frame(0x02, 0, file.left(128))).isEmpty());
    QVERIFY(!Ask(model, Frame(0x02, 128, file.mid(128).leftJustified(128, char(0xFF)))).isEmpty());
    QVERIFY(!Ask(model, Frame(0x03, 0, SumData(WordSum(file)))).isEmpty());
    // Accepting the program clears the LoaderOnly flag.
    QVERIFY(!model.Faults().LoaderOnly); // a good program cures it
    QCOMPARE(CodeOf(Ask(model, Hex("D10500200000"
                                   "20"))),
             0x20);
}

// The blocks are confirmed, the right checksum is not: the program is not taken.
void TestSimDevice::refusedCheckSum() {
    TDeviceModel model;
    TSimFaults faults;
    faults.LoaderOnly = true;
    faults.RefuseCheckSum = true;
    model.SetFaults(faults);
    const QByteArray file = ProgramFile(100);
    QVERIFY(!Ask(model, Frame(0x02, 0, file.leftJustified(128, char(0xFF)))).isEmpty());
    // The right sum is refused and gets no reply.
    QVERIFY(Ask(model, Frame(0x03, 0, SumData(WordSum(file)))).isEmpty());
    QVERIFY(model.AcceptedProgram().isEmpty());
    // The device stays in the loader.
    QCOMPARE(model.Mode(0), TDeviceMode::Loader);
}

// A device less kind than the default simulator after its loader took a program: the program
// starts late, loses its first parameter reply, and takes a checksum frame as a journal clear.
void TestSimDevice::programReplacementFaults_data() {
    QTest::addColumn<int>("startMs");
    QTest::addColumn<bool>("loseFirst");
    QTest::addColumn<bool>("clearOnAny3");
    QTest::addColumn<QList<int>>("paramReplies"); // codes of the replies to 0x20 at +0, +600, +1200, +1800
    QTest::addColumn<bool>("journalCleared");     // by a checksum frame at +2400
    QTest::newRow("kind device") << 0 << false << false << QList<int>{0x20, 0x20, 0x20, 0x20} << false;
    // The program starts at 1000 ms, so the requests at 0 and 600 go unanswered.
    QTest::newRow("start after 1 s") << 1000 << false << false << QList<int>{kNoReply, kNoReply, 0x20, 0x20}
                                     << false;
    QTest::newRow("first reply lost")
        << 0 << true << false << QList<int>{kNoReply, 0x20, 0x20, 0x20} << false;
    // The start at 1000 ms plus the lost first reply leave only the request at 1800 answered.
    QTest::newRow("late start, first reply lost")
        << 1000 << true << false << QList<int>{kNoReply, kNoReply, kNoReply, 0x20} << false;
    QTest::newRow("any code 3 clears") << 0 << false << true << QList<int>{0x20, 0x20, 0x20, 0x20} << true;
}

void TestSimDevice::programReplacementFaults() {
    QFETCH(int, startMs);
    QFETCH(bool, loseFirst);
    QFETCH(bool, clearOnAny3);
    QFETCH(QList<int>, paramReplies);
    QFETCH(bool, journalCleared);
    TDeviceModel model;
    TSimFaults faults;
    faults.LoaderOnly = true;
    faults.ProgramStartMs = startMs;
    faults.LoseFirstParams = loseFirst;
    faults.ClearOnAnyCode3 = clearOnAny3;
    model.SetFaults(faults);
    const QByteArray journal = model.Journal();
    const QByteArray file = ProgramFile(100);
    QVERIFY(!Ask(model, Frame(0x02, 0, file.leftJustified(128, char(0xFF))), 0).isEmpty());
    // The loader confirms the checksum whatever the program does next.
    QCOMPARE(CodeOf(Ask(model, Frame(0x03, 0, SumData(WordSum(file))), 0)), 0x03);
    QCOMPARE(model.AcceptedProgram(), file);
    // With a start delay the device is first in the Starting mode; without one it runs the program
    // at once.
    QCOMPARE(model.Mode(0), startMs > 0 ? TDeviceMode::Starting : TDeviceMode::Program);
    QList<int> replies;
    // Four parameter requests, 600 ms apart.
    for (qint64 at : {0, 600, 1200, 1800})
        replies << CodeOf(Ask(model, Checked(0x20), at));
    QCOMPARE(replies, paramReplies);
    // The checksum frame again, now to the running program.
    const QByteArray ack = Ask(model, Frame(0x03, 0, SumData(WordSum(file))), 2400);
    // A kind device ignores the checksum frame, as in journalReadAndClear. With ClearOnAnyCode3 it
    // answers 0x03 and clears the journal.
    QCOMPARE(CodeOf(ack), journalCleared ? 0x03 : kNoReply);
    // An erased journal is kJournalSize bytes of 0xFF.
    QCOMPARE(model.Journal() == QByteArray(TDeviceModel::kJournalSize, char(0xFF)), journalCleared);
    if (!journalCleared)
        QCOMPARE(model.Journal(), journal);
}

// Supplies a main that runs the tests without a GUI application. The included .moc file is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSimDevice)
#include "test_sim_device.moc"
