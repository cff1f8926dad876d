// Opening a serial port: lock files left by runs that were killed, locks of running programs,
// and the low-latency request that pseudo-terminals refuse.
#include "Dictionary.h"
#include "PtyPair.h"
#include "SerialPort.h"

#include <QFile>
#include <QSysInfo>
#include <QTest>

#include <cerrno>

#include <sys/wait.h>

namespace {
// A process number that ran a moment ago and is gone now.
qint64 DeadPid() {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

void WriteFile(const QString& APath, const QByteArray& AContent) {
    QFile file(APath);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(AContent);
}

QByteArray ReadFile(const QString& APath) {
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestSerialPort : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { SetCurrentLang(lRus); }

    // The lock is where the serial port library puts it, with this process's number in it.
    void lockFileIsTheLibrarys() {
        TPtyPair pty;
        QVERIFY(pty.IsValid());
        const QString lock = SerialLockFilePath(pty.SlavePath());
        QVERIFY(!lock.isEmpty());
        TSerialPort port;
        port.SetPortName(pty.SlavePath());
        QVERIFY(port.Open());
        QVERIFY(QFile::exists(lock));
        QCOMPARE(ReadFile(lock).split('\n').value(0).trimmed().toLongLong(),
                 QCoreApplication::applicationPid());
        QVERIFY(!SerialLockIsStale(lock));
        port.Close();
        QVERIFY(!QFile::exists(lock));
    }

    void staleLocksAreRemoved_data() {
        const QByteArray host = QSysInfo::machineHostName().toLocal8Bit();
        const QByteArray dead = QByteArray::number(DeadPid());
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("opens");
        QTest::newRow("empty: killed before writing its number") << QByteArray() << true;
        QTest::newRow("a finished process") << dead + "\ntarvel-cli\n" + host + "\n" << true;
        QTest::newRow("a finished process, number only") << dead.rightJustified(10, ' ') + "\n" << true;
        QTest::newRow("this running program")
            << QByteArray::number(QCoreApplication::applicationPid()) + "\n" +
                   QCoreApplication::applicationName().toLocal8Bit() + "\n" + host + "\n"
            << false;
        QTest::newRow("another machine's process") << dead + "\ntarvel-cli\nanother-host-" + host + "\n"
                                                   << false;
    }
    void staleLocksAreRemoved() {
        QFETCH(QByteArray, content);
        QFETCH(bool, opens);
        TPtyPair pty;
        QVERIFY(pty.IsValid());
        const QString lock = SerialLockFilePath(pty.SlavePath());
        WriteFile(lock, content);
        TSerialPort port;
        port.SetPortName(pty.SlavePath());
        const bool opened = port.Open();
        if (!opened)
            QFile::remove(lock); // the test's own file
        QCOMPARE(opened, opens);
        if (opens) {
            QVERIFY(port.Write(QByteArray("\xD1", 1)));
            QByteArray arrived;
            QTRY_COMPARE((arrived += pty.TakeAll()), QByteArray("\xD1", 1));
        } else {
            QCOMPARE(port.LastError(), TPortError::Busy);
            QCOMPARE(port.ErrorText(),
                     QStringLiteral("Порт %1 занят другой программой").arg(pty.SlavePath()));
        }
    }

    // The tests run as root, where kill(pid, 0) never fails with EPERM: the rule is held on the
    // function that decides, with the answer of kill given.
    void lockOwnerGoneOnlyForNoSuchProcess_data() {
        QTest::addColumn<qint64>("pid");
        QTest::addColumn<int>("killResult");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("gone");
        QTest::newRow("running, ours") << qint64(4242) << 0 << 0 << false;
        QTest::newRow("running under another user (EPERM)") << qint64(4242) << -1 << int(EPERM) << false;
        QTest::newRow("no such process (ESRCH)") << qint64(4242) << -1 << int(ESRCH) << true;
        QTest::newRow("kill refused otherwise (EINVAL)") << qint64(4242) << -1 << int(EINVAL) << false;
        QTest::newRow("no process number") << qint64(0) << 0 << 0 << true;
        QTest::newRow("negative number") << qint64(-7) << 0 << 0 << true;
    }
    void lockOwnerGoneOnlyForNoSuchProcess() {
        QFETCH(qint64, pid);
        QFETCH(int, killResult);
        QFETCH(int, error);
        QFETCH(bool, gone);
        QCOMPARE(LockOwnerGone(pid, killResult, error), gone);
    }

    // A port held by this very program stays busy for a second opener.
    void heldPortStaysBusy() {
        TPtyPair pty;
        QVERIFY(pty.IsValid());
        TSerialPort holder;
        holder.SetPortName(pty.SlavePath());
        QVERIFY(holder.Open());
        TSerialPort second;
        second.SetPortName(pty.SlavePath());
        QVERIFY(!second.Open());
        QCOMPARE(second.LastError(), TPortError::Busy);
        QVERIFY(holder.IsOpen());
        QVERIFY(QFile::exists(SerialLockFilePath(pty.SlavePath())));
    }

    // A pseudo-terminal has no low-latency mode: the port is used as it is, without a word.
    void lowLatencyRefusedSilently() {
        TPtyPair pty;
        QVERIFY(pty.IsValid());
        TSerialPort port;
        port.SetPortName(pty.SlavePath());
        QVERIFY(port.Open());
        QVERIFY(!port.LowLatency());
        QCOMPARE(port.LastError(), TPortError::None);
        QVERIFY(port.ErrorText().isEmpty());
        pty.Write(QByteArray("\x01\x02", 2));
        QTRY_COMPARE(port.BytesAvailable(), qint64(2));
    }
};

QTEST_MAIN(TestSerialPort)
#include "test_serial_port.moc"
