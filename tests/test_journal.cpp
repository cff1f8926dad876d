// The error journal: descriptions per language, the journal table, the raw area as text, and
// the read and clear operations on the wire against the simulated device.
#include "DeviceConnection.h"
#include "Dictionary.h"
#include "Journal.h"
#include "PtyPair.h"
#include "SimHost.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// init puts Russian back before each test function, because descriptions() and the table test
// switch the current language to English.
class TestJournal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init() { SetCurrentLang(lRus); }
    void descriptions_data();
    void descriptions();
    void tableNumbersRowsAndFollowsTheLanguage();
    void rawAreaAsHex();
    void readAndClearOnTheWire();

private:
    QTemporaryDir FDir;
};

void TestJournal::initTestCase() {
    QVERIFY(FDir.isValid());
    // Points XDG_RUNTIME_DIR at a fresh temporary folder before any simulator or connection
    // exists, so anything resolved through that variable lands under FDir.
    qputenv("XDG_RUNTIME_DIR", FDir.path().toLocal8Bit());
}

// Each row gives a code and its expected text in Russian, Mongolian and English; an empty QString
// means no description in that language.
void TestJournal::descriptions_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("rus");
    QTest::addColumn<QString>("mon");
    QTest::addColumn<QString>("eng");
    QTest::newRow("77 in three languages")
        << 77 << QString::fromUtf8("Включение газодизеля") << QString::fromUtf8("Хийн хөдөлгүүрийн асаах")
        << QString("Gas on");
    QTest::newRow("52 Russian only") << 52
                                     << QString::fromUtf8("Значение датчика Уровня газа ниже минимального")
                                     << QString() << QString();
    // 0x10 (16) is the lowest known code, so 0 appears among the unknown rows below.
    QTest::newRow("first code") << 0x10 << QString::fromUtf8("Обрыв датчика температуры выхлопа") << QString()
                                << QString("Exhaust temp sensor break");
    // 0x55 (85) is known while 0x54 (84) is listed as unknown below.
    QTest::newRow("after the gap at 0x54") << 0x55 << QString::fromUtf8("Конфигурация переключена")
                                           << QString() << QString("Configuration swiched");
    QTest::newRow("last code") << 100 << QString::fromUtf8("Неверное количество меток") << QString()
                               << QString("Incorrect quantity of labels");
    // 0 lies below the first code, 84 is the gap, 99 falls inside the range but has no text, and
    // -1 is negative. 0x4D + 256 is 333, which would become 77 if only its low byte were kept, so
    // it checks that the whole int is used.
    for (int code : {0, 84, 99, -1, 0x4D + 256})
        QTest::addRow("unknown %d", code) << code << QString() << QString() << QString();
}

// Each language is asked for explicitly first; then the one-argument form must follow
// SetCurrentLang, here English.
void TestJournal::descriptions() {
    QFETCH(int, code);
    QFETCH(QString, rus);
    QFETCH(QString, mon);
    QFETCH(QString, eng);
    QCOMPARE(ErrorText(code, lRus), rus);
    QCOMPARE(ErrorText(code, lMon), mon);
    QCOMPARE(ErrorText(code, lEng), eng);
    SetCurrentLang(lEng);
    QCOMPARE(ErrorText(code), eng);
}

void TestJournal::tableNumbersRowsAndFollowsTheLanguage() {
    TJournalTable table;
    // The spy counts from here, so the single dataChanged expected later also shows that
    // SetRecords and Append did not emit dataChanged.
    QSignalSpy changed(&table, &TJournalTable::dataChanged);
    table.SetRecords({{77, "12.03.24 08:03:40"}, {52, "12.03.24 09:00:00"}});
    // The third record has unknown code 99 and a 30-character date, to check truncation and the
    // empty description.
    table.Append({99, QString(30, 'x')});
    QCOMPARE(table.rowCount(), 3);
    QCOMPARE(table.columnCount(), 4);
    auto cell = [&](int row, int column) { return table.data(table.index(row, column)); };
    // The record number column is the 1-based row position, not a stored value.
    QCOMPARE(cell(0, TJournalTable::colRecId).toInt(), 1);
    QCOMPARE(cell(2, TJournalTable::colRecId).toInt(), 3);
    QCOMPARE(cell(0, TJournalTable::colErrorCode).toInt(), 77);
    // The date cell is cut to 20 characters, so the 30 'x' characters come back as 20.
    QCOMPARE(cell(2, TJournalTable::colDateTime).toString().size(), 20);
    QCOMPARE(cell(0, TJournalTable::colDescription).toString(), QString::fromUtf8("Включение газодизеля"));
    QCOMPARE(cell(2, TJournalTable::colDescription).toString(), QString());
    SetCurrentLang(lEng);
    // After the switch, LanguageChanged emits dataChanged once and the descriptions come back in
    // English.
    table.LanguageChanged();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(cell(0, TJournalTable::colDescription).toString(), QStringLiteral("Gas on"));
    // Code 52 has only a Russian text, so its English cell is empty.
    QCOMPARE(cell(1, TJournalTable::colDescription).toString(), QString());
    // The description header is still expected in Russian after the language changed.
    QCOMPARE(table.headerData(3, Qt::Horizontal).toString(), QString::fromUtf8("Описание"));
    QCOMPARE(table.headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    // Journal cells can be selected but never edited.
    QVERIFY(!(table.flags(table.index(0, 2)) & Qt::ItemIsEditable));
    QVERIFY(table.flags(table.index(0, 2)) & Qt::ItemIsSelectable);
}

void TestJournal::rawAreaAsHex() {
    // Only the first 18 bytes differ from the 0xFF fill, so the first line is full and the second
    // has two values.
    QByteArray area(kJournalAreaSize, char(0xFF));
    for (int i = 0; i < 18; ++i)
        area[i] = char(i);
    const QStringList lines = JournalHexDump(area).split('\n', Qt::SkipEmptyParts);
    // 96 lines of 16 bytes cover 1536 bytes. Each line shows the offset in the area, then that
    // offset plus 0x200, e.g. offset 0x0010 beside 0x0210.
    QCOMPARE(lines.size(), 96);
    QCOMPARE(lines[0], QStringLiteral("0000  0200  00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F"));
    QCOMPARE(lines[1], QStringLiteral("0010  0210  10 11 FF FF FF FF FF FF FF FF FF FF FF FF FF FF"));
    // The last line starts at offset 0x5F0 (1520), shown with 0x7F0.
    QCOMPARE(lines[95].left(12), QStringLiteral("05F0  07F0  "));
}

void TestJournal::readAndClearOnTheWire() {
    TSimHost host;
    QVERIFY(host.Start());
    const QByteArray journal = host.Model().Journal();
    QCOMPARE(journal.size(), kJournalAreaSize);
    // Without records, a buffer merely cleared to 0xFF would equal the model's journal and the
    // later comparison would prove nothing.
    QVERIFY(journal.left(8) != QByteArray(8, char(0xFF))); // the device has records
    QList<QByteArray> requests;
    // Every request frame the simulator receives is recorded, so request counts and heads can be
    // checked after each operation.
    connect(&host, &TSimHost::RequestReceived, this, [&](const QByteArray& frame) { requests << frame; });

    TDeviceConnection connection;
    connection.SetTimeoutSeconds(1);
    connection.ApplyPortSettings(host.DevicePath(), TSimHost::kDefaultBaud);
    connection.AssumeDeviceFound();
    QSignalSpy finished(&connection, &TDeviceConnection::Finished);
    TExchangeBuffer& buffer = connection.Buffer();
    // 0x5A marks untouched memory: any byte the read clears or fills stops being 0x5A, and byte
    // 1536 shows where that stops.
    std::fill_n(buffer.Data(), 4096, uint8_t(0x5A));

    // These checks run right after the call returns, before any reply is processed, so the
    // clearing happens at the start of the read.
    connection.ReadErrorJournal();
    // The whole area is cleared before the first block comes, not only the expected length.
    QCOMPARE(buffer.BufferLength, 1502);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(buffer.Data()), 1536), QByteArray(1536, char(0xFF)));
    // The byte just past the 1536-byte area is untouched, so clearing stops exactly at the area's
    // end.
    QCOMPARE(buffer.Data()[1536], uint8_t(0x5A));

    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QCOMPARE(finished[0][0].value<TMyAction>(), aReadError);
    QCOMPARE(finished[0][1].value<TFinishResult>(), frOk);
    // Twelve 128-byte blocks make the 1536-byte area.
    QCOMPARE(requests.size(), 12);
    for (int n = 0; n < 12; ++n) {
        // Block n starts at 512 + 128·n, sent low byte first: n = 0 gives 512 = 0x0200 as bytes 00
        // 02, and n = 11 gives 1920 = 0x0780 as 80 07, the last block ending at 2047.
        const int address = 512 + 128 * n;
        const QByteArray head = Hex("D1050004") + char(address & 0xFF) + char(address >> 8);
        QCOMPARE(requests[n].left(6).toHex(' '), head.toHex(' '));
        // Each request frame is 7 bytes long; only its first six are compared.
        QCOMPARE(requests[n].size(), 7);
    }
    // The buffer holds the device journal exactly, and byte 1536 is still the marker.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(buffer.Data()), 1536), journal);
    QCOMPARE(buffer.Data()[1536], uint8_t(0x5A));

    // Only the clear operation's frames should be counted from here on.
    requests.clear();
    // Cleared from outside the port's reply handling, as a command would be.
    QTest::qWait(10);
    connection.StopPolling();
    connection.ClearErrorJournal();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 10000);
    QCOMPARE(finished[1][0].value<TMyAction>(), aClearError);
    QCOMPARE(finished[1][1].value<TFinishResult>(), frOk);
    // Polling was stopped, so the clear must be the only frame the simulator sees.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].left(6), Hex("D10500030000"));
    // The simulated device's journal is all 0xFF after the clear.
    QCOMPARE(host.Model().Journal(), QByteArray(1536, char(0xFF)));
    // Clearing leaves the buffer as the read left it.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(buffer.Data()), 1536), journal);
    // The connection is shut down while the host still runs; it is also destroyed before the host,
    // in reverse order of declaration.
    connection.Shutdown();
}

QTEST_MAIN(TestJournal)
#include "test_journal.moc"
