// The transfer window: Esc and "Прервать" end the transfer with the interrupted text, the
// title bar's close ends it without; a failure's message is shown before the window closes.
#include "Dictionary.h"
#include "PtyPair.h"
#include "Trans.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

class TestTransferWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The expected captions and status texts below are the Russian ones, so the language is set
    // once before any case runs.
    void initTestCase() { SetCurrentLang(lRus); }

    // Each row gives the stop path, the TTransferEnd that must follow and whether the interrupted
    // status must be among the transfer's main statuses; the end is kept as int so QFETCH and
    // QCOMPARE need no enum registration.
    void stopPathsAndClose_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("end");
        QTest::addColumn<bool>("interruptedText");
        QTest::newRow("Esc") << "esc" << int(TTransferEnd::Aborted) << true;
        QTest::newRow("Прервать") << "button" << int(TTransferEnd::Aborted) << true;
        QTest::newRow("title bar") << "close" << int(TTransferEnd::Closed) << false;
    }
    void stopPathsAndClose() {
        QFETCH(QString, how);
        QFETCH(int, end);
        QFETCH(bool, interruptedText);
        TPtyPair Silent; // a loader that never answers: the window waits
        QVERIFY(Silent.IsValid());
        QStringList Informed;
        // A 300-byte image of 'p'; the callback gathers every text the window hands out for the
        // installer, so a stop, which is no failure, must leave it empty.
        TfrmTrans Window(QByteArray(300, 'p'), TTransferOptions{{Silent.SlavePath()}},
                         [&](const QString& AText) { Informed << AText; });
        QStringList MainStatus;
        // Collects every main status of the transfer, so the check can tell afterwards whether the
        // interrupted text was sent.
        connect(&Window.Transfer(), &TProgramTransfer::MainStatus,
                [&](const QString& S) { MainStatus << S; });
        QVERIFY(Window.Start());
        Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Window));
        QCOMPARE(Window.size(), QSize(384, 98));
        QCOMPARE(Window.windowTitle(), QStringLiteral("Обмен"));
        QCOMPARE(Window.StatusLabel()->text(), QStringLiteral("Посылка пакетов согласования"));
        QCOMPARE(Window.StopButton()->text(), QStringLiteral("Прервать"));
        // Gives the transfer time to start on the silent port before the stop, so the stop comes
        // while the window is waiting for an answer.
        QTest::qWait(250);
        if (how == "esc")
            QTest::keyClick(&Window, Qt::Key_Escape);
        else if (how == "button")
            QTest::mouseClick(Window.StopButton(), Qt::LeftButton);
        else
            Window.close();
        // The end is taken in asynchronously; up to 2 s is allowed before the window counts as
        // ended.
        QVERIFY(QTest::qWaitFor([&] { return Window.Ended(); }, 2000));
        QVERIFY(!Window.isVisible());
        QCOMPARE(int(Window.End()), end);
        // Every stop path, the title bar's close included, leaves the dialog rejected; only the
        // interrupted text tells them apart.
        QCOMPARE(Window.result(), int(QDialog::Rejected));
        QCOMPARE(MainStatus.contains(QStringLiteral("Прграммирование прервано")), interruptedText);
        QVERIFY(Informed.isEmpty());
        // The silent loader never confirmed a block, so the progress bar never moved.
        QCOMPARE(Window.ProgressBar()->value(), 0);
    }

    // The device confirmed the checksum; the installer's "Прервать", Esc or close comes before
    // the window has taken the end in: the transfer stays written.
    void stopAfterTheEndChangesNothing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Прервать") << "button";
        QTest::newRow("Esc") << "esc";
        QTest::newRow("title bar") << "close";
    }
    void stopAfterTheEndChangesNothing() {
        QFETCH(QString, how);
        TPtyPair Device;
        QVERIFY(Device.IsValid());
        QStringList Informed;
        // A 100-byte image: the exchange below has one block and then the checksum.
        TfrmTrans Window(QByteArray(100, 'p'), TTransferOptions{{Device.SlavePath()}, 2000},
                         [&](const QString& AText) { Informed << AText; });
        QStringList MainStatus;
        connect(&Window.Transfer(), &TProgramTransfer::MainStatus,
                [&](const QString& S) { MainStatus << S; });
        // Straight after the end, before the window's own (queued) handling of it.
        connect(&Window.Transfer(), &TProgramTransfer::Finished, &Window, [&] {
            // Runs inside the Finished emission, while the transfer has already ended with Ok; the
            // checks below show the stop leaves the Ok end, the accepted result and the written
            // status unchanged.
            if (how == "button")
                Window.StopButton()->click();
            else if (how == "esc")
                QTest::keyClick(&Window, Qt::Key_Escape);
            else
                Window.close();
        });
        QVERIFY(Window.Start());
        Window.show();
        // Lets the window send its first request before the device side answers.
        QTest::qWait(150);
        QByteArray Sent;
        // Adds everything the device side has received to Sent and polls until the expected head
        // appears; Sent is never cleared, so each head is looked for in the whole stream so far.
        auto WaitSent = [&](const char* AHead) {
            return QTest::qWaitFor(
                [&] { return (Sent += Device.TakeAll()).contains(QByteArray::fromHex(AHead)); }, 2000);
        };
        Device.Write(QByteArray::fromHex("D1050001000001")); // the loader answers
        QVERIFY(WaitSent("D18500020000"));                   // the block
        Device.Write(QByteArray::fromHex("D1050002000002")); // the block confirmed
        QVERIFY(WaitSent("D10700030000"));                   // the checksum
        Device.Write(QByteArray::fromHex("D1050003000003")); // the checksum confirmed
        // Three seconds covers the window's own handling of Finished after the last confirmation.
        QVERIFY(QTest::qWaitFor([&] { return Window.Ended(); }, 3000));
        QCOMPARE(int(Window.End()), int(TTransferEnd::Ok));
        QCOMPARE(Window.result(), int(QDialog::Accepted));
        QVERIFY(!Window.isVisible());
        QVERIFY(!MainStatus.contains(QStringLiteral("Прграммирование прервано")));
        // The written status must be the last one, with no interrupted text after it.
        QCOMPARE(MainStatus.last(), QStringLiteral("Программа записана"));
        QVERIFY(Informed.isEmpty());
    }

    void failureIsShownThenTheWindowCloses() {
        TPtyPair Device;
        QVERIFY(Device.IsValid());
        QStringList Informed;
        // 200 as the second option here against 2000 in the case above; the failure must arrive
        // within the 3 s wait below.
        TfrmTrans Window(QByteArray(300, 'p'), TTransferOptions{{Device.SlavePath()}, 200},
                         [&](const QString& AText) { Informed << AText; });
        QVERIFY(Window.Start());
        Window.show();
        // The loader answers, then nothing more: two time-outs on the first block.
        QTest::qWait(150);
        Device.Write(QByteArray::fromHex("D1050001000001"));
        QVERIFY(QTest::qWaitFor([&] { return Window.Ended(); }, 3000));
        // Exactly one text, the no-answer message, reaches the callback, and it does so before the
        // window is hidden.
        QCOMPARE(Informed, QStringList{QStringLiteral("Нет ответа от устройства")});
        QVERIFY(!Window.isVisible());
    }
};

QTEST_MAIN(TestTransferWindow)
#include "test_transfer_window.moc"
