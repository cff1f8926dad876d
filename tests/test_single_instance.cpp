// One window per data folder: a second start finds the folder taken, brings the running window
// to the front through its socket and says so; another folder is free; the folder is free
// again once the first is gone, also after it was killed (a stale lock and socket).
#include "Dictionary.h"
#include "ModelResult.h"
#include "SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestSingleInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { SetCurrentLang(lEng); }
    void secondStartBringsTheFirstToTheFront();
    void otherFolderIsFree();
    void killedFirstLeavesTheFolderFree();
};

void TestSingleInstance::secondStartBringsTheFirstToTheFront() {
    QTemporaryDir dir;
    auto first = std::make_unique<TSingleInstance>(dir.path());
    QVERIFY(first->Claim());
    QSignalSpy asked(first.get(), &TSingleInstance::ActivateRequested);

    TSingleInstance second(dir.path());
    QVERIFY(!second.Claim());
    QVERIFY2(second.Problem().contains("already runs"), qPrintable(second.Problem()));
    QVERIFY(second.BringRunningToFront());
    QVERIFY(asked.wait(3000));
    QCOMPARE(asked.size(), 1);
    QVERIFY(second.RefusalText(true).contains("brought to the front"));
    QVERIFY(second.RefusalText(false).contains("already runs"));

    first.reset();
    TSingleInstance third(dir.path());
    QVERIFY(third.Claim());
}

void TestSingleInstance::otherFolderIsFree() {
    QTemporaryDir one;
    QTemporaryDir two;
    TSingleInstance first(one.path());
    QVERIFY(first.Claim());
    TSingleInstance other(two.path());
    QVERIFY(other.Claim());
    QVERIFY(TSingleInstance::ServerName(one.path()) != TSingleInstance::ServerName(two.path()));
    // A folder that cannot be made is refused with its reason.
    QFile file(one.filePath("plain"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    TSingleInstance blocked(one.filePath("plain/data"));
    QVERIFY(!blocked.Claim());
    QVERIFY(!blocked.BringRunningToFront(300));
    QVERIFY2(blocked.RefusalText(false).contains("cannot be made"), qPrintable(blocked.RefusalText(false)));
}

// What a killed window leaves: its lock naming a process that is gone, and its socket file.
void TestSingleInstance::killedFirstLeavesTheFolderFree() {
    QTemporaryDir dir;
    {
        QFile lock(dir.filePath("tarvel.lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write("999999\ntarvel\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    }
    TSingleInstance first(dir.path());
    QVERIFY(first.Claim());
    QSignalSpy asked(&first, &TSingleInstance::ActivateRequested);
    TSingleInstance second(dir.path());
    QVERIFY(!second.Claim());
    QVERIFY(second.BringRunningToFront());
    QVERIFY(asked.wait(3000));
}

QTEST_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
