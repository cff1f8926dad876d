// The device's scrambling of 128-byte blocks against bytes worked out by hand from the built-in
// key (P[i] = (37 i + 11) mod 128, Q = 5 2 7 0 3 6 1 4, K = 0x5A). The simulator scrambles with
// the same functions as the tool, so only literal bytes catch a fault made in both directions.
#include "Scramble.h"

#include <QByteArray>
#include <QtTest>

namespace {
// Input block: byte j holds j. Worked example for slot 0: v = 0x00 - 0x5A = 0xA6, bits 1 2 5 7;
// they move to bits Q[1]=2, Q[2]=7, Q[5]=6, Q[7]=4, giving 0xD4 at position P[0] = 11. Slot 1:
// v = 0xA7 gives 0xF4 at P[1] = 48.
QByteArray CountingBlock() {
    QByteArray block(128, 0);
    for (int j = 0; j < 128; ++j)
        block[j] = char(j);
    return block;
}

const QByteArray kScrambledCounting = QByteArray::fromHex("FCD228DD7709B25EAD937BD43E00F11F"
                                                          "A4D872857D53A816F78933DE641AFB55"
                                                          "BE80789F2559F20CFDD329967E40B35F"
                                                          "F49A20D53F01F856A5D9738C365AA917"
                                                          "FEC03ADF751BA05CBF8179D62C12F30D"
                                                          "B6DA60977F51BA04F59B21DC7608F957"
                                                          "AC927A8D375BE01EFFD13B847C52A15D"
                                                          "F68832D72D13FA44B7DB719E2458BB05");

uint8_t* Bytes(QByteArray& AArray) {
    return reinterpret_cast<uint8_t*>(AArray.data());
}
} // namespace

class TestScramble : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void builtInKeyIsTheDefinition();
    void scramblesAKnownBlock();
    void descramblesAKnownBlock();
    void everyBlockOnItsOwn();
};

void TestScramble::builtInKeyIsTheDefinition() {
    const TScrambleKey key = TScrambleKey::Default();
    QCOMPARE(key.P[0], 11);
    QCOMPARE(key.P[1], 48);
    QCOMPARE(key.P[3], 122);
    QCOMPARE(key.P[4], 31); // 159 wraps
    QCOMPARE(key.P[127], 102);
    QCOMPARE(key.Q, (std::array<int, 8>{5, 2, 7, 0, 3, 6, 1, 4}));
    QCOMPARE(key.K, uint8_t(0x5A));
}

void TestScramble::scramblesAKnownBlock() {
    QByteArray block = CountingBlock();
    ScrambleBuffer(Bytes(block), int(block.size()), TScrambleKey::Default());
    QCOMPARE(block.toHex(' '), kScrambledCounting.toHex(' '));
}

void TestScramble::descramblesAKnownBlock() {
    QByteArray block = kScrambledCounting;
    DescrambleBuffer(Bytes(block), int(block.size()), TScrambleKey::Default());
    QCOMPARE(block.toHex(' '), CountingBlock().toHex(' '));
}

// Four blocks make the configuration image: each is transformed within its own 128 bytes,
// and a trailing part of a block is left alone.
void TestScramble::everyBlockOnItsOwn() {
    QByteArray buffer = QByteArray(128, char(0x5A)) + CountingBlock() + QByteArray(5, char(0x33));
    ScrambleBuffer(Bytes(buffer), int(buffer.size()), TScrambleKey::Default());
    QCOMPARE(buffer.left(128), QByteArray(128, 0)); // 0x5A - K = 0 on every bit position
    QCOMPARE(buffer.mid(128, 128).toHex(' '), kScrambledCounting.toHex(' '));
    QCOMPARE(buffer.mid(256), QByteArray(5, char(0x33)));
}

QTEST_APPLESS_MAIN(TestScramble)
#include "test_scramble.moc"
