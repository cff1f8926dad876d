// Program replacement: the loader-entry request, blocks and checksum as bytes, and whole
// transfers on the wire against the simulated device and a scripted one.
#include "Dictionary.h"
#include "ExchangeLog.h"
#include "ForbiddenPort.h"
#include "ProgramTransfer.h"
#include "ReplyOrder.h"
#include "ScriptedDevice.h"
#include "SerialPort.h"
#include "SimHost.h"
#include "StartWrite.h"

#include <QSignalSpy>
#include <QTest>
#include <algorithm>

namespace {

QByteArray Program(int ASize) {
    QByteArray Result(ASize, '\0');
    for (int I = 0; I < ASize; ++I)
        Result[I] = char((I * 7 + 3) & 0xFF);
    return Result;
}

// A transfer with its outcome collected.
struct TRun {
    TProgramTransfer Transfer;
    QList<TTransferEnd> Ends;
    QStringList Messages;
    QStringList Statuses;
    QStringList MainStatuses;
    QList<int> Progress;

    TExchangeLog Log;

    TRun(const QByteArray& AProgram, const QStringList& APorts, int ATimeoutMs = 400)
        : Transfer(AProgram, TTransferOptions{APorts, ATimeoutMs, 0, &Log}) {
        QObject::connect(&Transfer, &TProgramTransfer::Finished,
                         [this](TTransferEnd AEnd, const QString& AText) {
                             Ends << AEnd;
                             Messages << AText;
                         });
        QObject::connect(&Transfer, &TProgramTransfer::StatusText,
                         [this](const QString& S) { Statuses << S; });
        QObject::connect(&Transfer, &TProgramTransfer::MainStatus,
                         [this](const QString& S) { MainStatuses << S; });
        QObject::connect(&Transfer, &TProgramTransfer::Progress, [this](int P) { Progress << P; });
    }
    bool WaitEnd(int AMs = 20000) {
        return QTest::qWaitFor([this] { return !Ends.isEmpty(); }, AMs);
    }
};

} // namespace

class TestLoader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { SetCurrentLang(lRus); }

    void requestAndAnswerRule() {
        QCOMPARE(TStartWrite::RequestFrame(0), Hex("D106000100000001"));
        QCOMPARE(TStartWrite::RequestFrame(0xFF), Hex("D106FF0100000000"));
        const QByteArray AnyCode = Hex("D1050007000007");
        const QByteArray Longer = Hex("D106000100000001");
        QVERIFY(TStartWrite::IsAnswer(reinterpret_cast<const uint8_t*>(AnyCode.data()), 7));
        QVERIFY(!TStartWrite::IsAnswer(reinterpret_cast<const uint8_t*>(Longer.data()), 8));
        QVERIFY(!TStartWrite::IsAnswer(reinterpret_cast<const uint8_t*>(AnyCode.data()), 6));
    }

    void blocksAndCheckSum_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("programBytes");
        QTest::newRow("300: first") << 300 << 0 << Hex("D1850002 0000") << 128;
        QTest::newRow("300: third, padded") << 300 << 256 << Hex("D1850002 0001") << 44;
        QTest::newRow("128: one block") << 128 << 0 << Hex("D1850002 0000") << 128;
        QTest::newRow("65535: last at 65408") << 65535 << 65408 << Hex("D1850002 80FF") << 127;
    }
    void blocksAndCheckSum() {
        QFETCH(int, size);
        QFETCH(int, offset);
        QFETCH(QByteArray, head);
        QFETCH(int, programBytes);
        const QByteArray Prog = Program(size);
        const QByteArray Frame = PacketToData(TProgramTransfer::BlockPacket(Prog, offset));
        QCOMPARE(Frame.size(), 135);
        QCOMPARE(Frame.left(6), head);
        QCOMPARE(Frame.mid(6, programBytes), Prog.mid(offset, programBytes));
        QCOMPARE(Frame.mid(6 + programBytes, 128 - programBytes), QByteArray(128 - programBytes, char(0xFF)));
        QVERIFY(CheckPacketSum(Frame));
    }

    void checkSumFrameCoversTheProgramOnly() {
        // 0x01 + 0x02 + 0xFF = 0x0102; padding never counts.
        const QByteArray Frame = PacketToData(TProgramTransfer::CheckSumPacket(Hex("0102FF")));
        QCOMPARE(Frame, Hex("D107000300000201 06"));
        QByteArray Big(65535, char(0xFF));
        QCOMPARE(TProgramTransfer::ProgramCheckSum(Big), uint16_t((65535u * 255u) & 0xFFFF));
    }

    void progressIsRoundedAndNeverAbove100() {
        QCOMPARE(TProgramTransfer::ProgressPercent(0, 128), 0);
        QCOMPARE(TProgramTransfer::ProgressPercent(300, 128), 43);
        QCOMPARE(TProgramTransfer::ProgressPercent(300, 384), 100);
        QCOMPARE(TProgramTransfer::ProgressPercent(200, 1), 0); // 0.5 to even
    }

    void badSizesStartNothing_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("65536") << 65536;
        QTest::newRow("70000") << 70000;
    }
    void badSizesStartNothing() {
        QFETCH(int, size);
        TScriptedDevice Device;
        QVERIFY(Device.IsValid());
        TRun Run(QByteArray(size, 'x'), {Device.PortPath()});
        QVERIFY(!Run.Transfer.Start());
        QCOMPARE(Run.Transfer.SearchWorkerCount(), 0);
        QTest::qWait(250);
        QVERIFY(Device.Requests().isEmpty());
    }

    void wholeTransferReplacesTheSimulatedProgram() {
        TSimHost Host;
        QVERIFY(Host.Start());
        const QByteArray Prog = Program(300);
        // A missing port and a port another program holds do not hold the search up.
        TPtyPair Other;
        QVERIFY(Other.IsValid());
        TSerialPort Holder;
        Holder.SetPortName(Other.SlavePath());
        QVERIFY(Holder.Open());
        TRun Run(Prog, {QStringLiteral("/dev/tarvel-no-such-port"), Other.SlavePath(), Host.DevicePath()});
        QVERIFY(Run.Transfer.Start());
        QVERIFY(Run.WaitEnd());
        QCOMPARE(Run.Ends, QList<TTransferEnd>{TTransferEnd::Ok});
        QCOMPARE(Host.Model().AcceptedProgram(), Prog);
        QCOMPARE(Run.Transfer.AnsweredPort(), Host.DevicePath());
        QCOMPARE(Run.Statuses.first(), QStringLiteral("Посылка пакетов согласования"));
        QVERIFY(Run.Statuses.contains(QStringLiteral("Программирование")));
        QCOMPARE(Run.MainStatuses.last(), QStringLiteral("Программа записана"));
        QCOMPARE(Run.Progress, (QList<int>{43, 85, 100}));
    }

    // Two ports refused for lack of permission (the dialout group): one message, and the
    // device on a third port is still flashed.
    void refusedPortsAreToldOnce() {
        TForbiddenPort First;
        TForbiddenPort Second;
        if (!First.IsValid() || !Second.IsValid())
            QSKIP("this process cannot be refused a port");
        TSimHost Host;
        QVERIFY(Host.Start());
        const QByteArray Prog = Program(300);
        TRun Run(Prog, {First.Path(), Second.Path(), Host.DevicePath()});
        QSignalSpy Problems(&Run.Transfer, &TProgramTransfer::PortProblem);
        QVERIFY(Run.Transfer.Start());
        QVERIFY(Run.WaitEnd());
        QCOMPARE(Run.Ends, QList<TTransferEnd>{TTransferEnd::Ok});
        QCOMPARE(Host.Model().AcceptedProgram(), Prog);
        QCOMPARE(Problems.size(), 1);
        QCOMPARE(Problems.first().first().toString(), Dict(dtPortPermission).arg(First.Path()));
    }

    void repliesLostOrDamagedAreSentAgain_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("code");
        QTest::newRow("block reply lost once") << "drop" << 2;
        QTest::newRow("checksum reply lost once") << "drop" << 3;
        QTest::newRow("block reply with a bad sum") << "badsum" << 2;
    }
    void repliesLostOrDamagedAreSentAgain() {
        QFETCH(QString, fault);
        QFETCH(int, code);
        TSimHost Host;
        QVERIFY(Host.Start());
        TSimFaults Faults;
        TCodeFault& Fault = fault == "drop" ? Faults.Drop : Faults.BadSum;
        Fault.Code = code;
        Fault.Once = true;
        Host.SetFaults(Faults);
        const QByteArray Prog = Program(200);
        TRun Run(Prog, {Host.DevicePath()});
        QVERIFY(Run.Transfer.Start());
        QVERIFY(Run.WaitEnd());
        QCOMPARE(Run.Ends, QList<TTransferEnd>{TTransferEnd::Ok});
        QCOMPARE(Host.Model().AcceptedProgram(), Prog);
        QCOMPARE(Run.Statuses.contains(QStringLiteral("Error CS!")), fault == "badsum");
    }

    void twoLossesInARowGiveUp_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("message");
        QTest::newRow("blocks") << 2 << int(TTransferEnd::NoAnswer) << "Нет ответа от устройства";
        // A loader that takes the checksum runs the program, which answers; this one stays in
        // its loader, which the transfer cannot tell from a program that has not started yet.
        QTest::newRow("checksum") << 3 << int(TTransferEnd::Unknown) << Dict(dtProgramStateUnknown);
    }
    void twoLossesInARowGiveUp() {
        QFETCH(int, code);
        QFETCH(int, end);
        QFETCH(QString, message);
        TSimHost Host;
        QVERIFY(Host.Start());
        TSimFaults Faults;
        if (code == 3)
            Faults.RefuseCheckSum = true;
        else
            Faults.Drop.Code = code;
        Host.SetFaults(Faults);
        TRun Run(Program(300), {Host.DevicePath()});
        QVERIFY(Run.Transfer.Start());
        QVERIFY(Run.WaitEnd());
        QCOMPARE(Run.Ends, QList<TTransferEnd>{TTransferEnd(end)});
        QCOMPARE(Run.Messages.first(), message);
        QCOMPARE(Run.Progress.last(), 0);
        QVERIFY(!Run.Transfer.Transmission());
    }

    // The scripted device answers the loader at once, confirms blocks by the rule under test
    // and counts what was sent.
    void replyRules_data() {
        QTest::addColumn<QString>("rule");
        QTest::newRow("code 3 to a block is ignored, block resent") << "code3";
        QTest::newRow("unit other than 0 is ignored, block resent") << "unit";
        QTest::newRow("another block's address is ignored, block resent") << "address";
    }
    void replyRules() {
        QFETCH(QString, rule);
        TScriptedDevice Device;
        QVERIFY(Device.IsValid());
        int BlockRequests = 0;
        Device.SetResponder([&](const TPacket& ARequest, int) -> QByteArray {
            if (ARequest.FCode == 0x01)
                return Reply(0x01, 0);
            if (ARequest.FCode == 0x02) {
                ++BlockRequests;
                if (rule == "code3" && BlockRequests == 1)
                    return Reply(0x03, 0);
                if (rule == "unit" && BlockRequests == 1)
                    return PacketToData(MakePacket(0x02, 0, {}, 1));
                if (rule == "address" && BlockRequests == 1)
                    return Reply(0x02, 128);
                return Reply(0x02, ARequest.FAddrTo);
            }
            return Reply(0x03, 0);
        });
        TRun Run(Program(300), {Device.PortPath()}, 300);
        QVERIFY(Run.Transfer.Start());
        QVERIFY(Run.WaitEnd());
        QCOMPARE(Run.Ends, QList<TTransferEnd>{TTransferEnd::Ok});
        QList<int> Codes;
        QList<int> Addresses;
        for (const QByteArray& Frame : Device.Requests()) {
            const TPacket Packet = DataToPacket(Frame);
            if (Packet.FCode != 0x01) {
                Codes << Packet.FCode;
                Addresses << Packet.FAddrTo;
            }
        }
        // Only a code-2 reply from unit 0 at the block's own address confirms it: the first
        // block goes again after the time-out, then the rest and the checksum.
        QCOMPARE(Codes, (QList<int>{2, 2, 2, 2, 3}));
        QCOMPARE(Addresses, (QList<int>{0, 0, 128, 256, 0}));
    }

    void secondLoaderAnswerNeverReachesTheTransfer() {
        TScriptedDevice Device;
        QVERIFY(Device.IsValid());
        Device.SetResponder([&](const TPacket& ARequest, int) -> QByteArray {
            if (ARequest.FCode == 0x01)
                return Reply(0x01, 0) + Reply(0x01, 0); // an echo of the answer
            return ARequest.FCode == 0x02 ? Reply(0x02, ARequest.FAddrTo) : Reply(0x03, 0);
        });
        TRun Run(Program(300), {Device.PortPath()}, 300);
        QVERIFY(Run.Transfer.Start());
        QVERIFY(Run.WaitEnd());
        QCOMPARE(Run.Ends, QList<TTransferEnd>{TTransferEnd::Ok});
        int Blocks = 0;
        for (const QByteArray& Frame : Device.Requests())
            Blocks += DataToPacket(Frame).FCode == 0x02;
        QCOMPARE(Blocks, 3);
    }

    // A device that answers its loader entry and then confirms nothing: a block goes twice,
    // then the transfer gives up, never a third time and never with the next frame. The
    // checksum goes once: sent again it could reach a program that reads code 3 as "clear
    // journal"; the transfer asks whether a program runs until the checksum time-out is over
    // and then cannot tell whether the program was written.
    void unconfirmedFrameGoesTwice_data() {
        QTest::addColumn<int>("silentCode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("times");
        QTest::newRow("block") << 2 << "Нет ответа от устройства" << 2;
        QTest::newRow("checksum") << 3 << Dict(dtProgramStateUnknown) << 1;
    }
    void unconfirmedFrameGoesTwice() {
        QFETCH(int, silentCode);
        QFETCH(QString, message);
        QFETCH(int, times);
        TScriptedDevice Device;
        QVERIFY(Device.IsValid());
        Device.SetResponder([&](const TPacket& ARequest, int) -> QByteArray {
            if (ARequest.FCode == 0x01)
                return Reply(0x01, 0);
            if (ARequest.FCode == 0x02 && silentCode != 2)
                return Reply(0x02, ARequest.FAddrTo);
            return {}; // a loader does not answer the current-parameters request either
        });
        const QByteArray Prog = Program(256);
        TRun Run(Prog, {Device.PortPath()}, 300);
        QVERIFY(Run.Transfer.Start());
        QVERIFY(Run.WaitEnd());
        QCOMPARE(Run.Messages, QStringList{message});
        QList<QByteArray> Silent;
        for (const QByteArray& Frame : Device.Requests())
            if (DataToPacket(Frame).FCode == silentCode)
                Silent << Frame;
        const QByteArray Expected = PacketToData(silentCode == 2 ? TProgramTransfer::BlockPacket(Prog, 0)
                                                                 : TProgramTransfer::CheckSumPacket(Prog));
        QCOMPARE(Silent, QList<QByteArray>(times, Expected));
        if (silentCode == 3) {
            // After the checksum only questions whether a program runs, over both time-outs.
            QList<int> After;
            const QList<QByteArray> Requests = Device.Requests();
            for (qsizetype I = Requests.indexOf(Expected) + 1; I < Requests.size(); ++I)
                After << DataToPacket(Requests[I]).FCode;
            QVERIFY(After.size() >= 1);
            QCOMPARE(After, QList<int>(After.size(), 0x20));
        }
        const int Sent = int(Device.Requests().size());
        QTest::qWait(700);
        QCOMPARE(int(Device.Requests().size()), Sent);
    }

    // Whole programs of one block and of several: no block more than the program needs, and
    // the device runs what was sent.
    void wholeTransfers_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<int>>("addresses"); // of the code-2 frames, the checksum follows
        QTest::newRow("128: one block") << 128 << QList<int>{0};
        QTest::newRow("256: two blocks") << 256 << QList<int>{0, 128};
        QTest::newRow("640: five blocks") << 640 << QList<int>{0, 128, 256, 384, 512};
        QTest::newRow("257: a last block of one byte") << 257 << QList<int>{0, 128, 256};
    }
    void wholeTransfers() {
        QFETCH(int, size);
        QFETCH(QList<int>, addresses);
        TSimHost Host;
        QVERIFY(Host.Start());
        QList<QPair<int, int>> Frames; // code, address after the loader entry
        QObject::connect(&Host, &TSimHost::RequestReceived, [&](const QByteArray& AFrame) {
            const TPacket Packet = DataToPacket(AFrame);
            if (Packet.FCode != 0x01)
                Frames << qMakePair(int(Packet.FCode), int(Packet.FAddrTo));
        });
        const QByteArray Prog = Program(size);
        TRun Run(Prog, {Host.DevicePath()});
        QVERIFY(Run.Transfer.Start());
        QVERIFY(Run.WaitEnd());
        QCOMPARE(Run.Ends, QList<TTransferEnd>{TTransferEnd::Ok});
        QList<QPair<int, int>> Expected;
        for (int Address : addresses)
            Expected << qMakePair(2, Address);
        Expected << qMakePair(3, 0);
        QCOMPARE(Frames, Expected);
        QCOMPARE(Host.Model().AcceptedProgram(), Prog);
        QCOMPARE(Host.Model().Mode(Host.NowMs()), TDeviceMode::Program);
    }

    // A reply that comes after its time-out meets the repeat of its frame: it confirms that
    // frame at most, never the next block or the checksum.
    void lateRepliesConfirmNothingElse_data() {
        QTest::addColumn<int>("lateCode");
        QTest::addColumn<bool>("refuseCheckSum");
        QTest::addColumn<int>("end");
        QTest::newRow("late block reply") << 2 << false << int(TTransferEnd::Ok);
        QTest::newRow("late block reply, checksum refused") << 2 << true << int(TTransferEnd::Unknown);
        QTest::newRow("late checksum reply") << 3 << false << int(TTransferEnd::Ok);
    }
    void lateRepliesConfirmNothingElse() {
        QFETCH(int, lateCode);
        QFETCH(bool, refuseCheckSum);
        QFETCH(int, end);
        TSimHost Host;
        QVERIFY(Host.Start());
        TSimFaults Faults;
        Faults.Late.Code = lateCode;
        Faults.Late.Once = true;
        Faults.LateMs = 600;
        Faults.RefuseCheckSum = refuseCheckSum;
        Host.SetFaults(Faults);
        const QByteArray Prog = Program(300);
        TRun Run(Prog, {Host.DevicePath()}, 400);
        QVERIFY(Run.Transfer.Start());
        QVERIFY(Run.WaitEnd());
        QCOMPARE(Run.Ends, QList<TTransferEnd>{TTransferEnd(end)});
        const TStepOrder Order = CheckStepOrder(LoggedFrames(Run.Log.Lines()), 0x20);
        QCOMPARE(Order.TakenUnconfirmed, QString());
        QCOMPARE(Order.LastConfirmed, end == int(TTransferEnd::Ok));
        QCOMPARE(Host.Model().AcceptedProgram(), refuseCheckSum ? QByteArray() : Prog);
    }

    // The checksum's confirmation is lost while the device already runs the new program: the
    // checksum frame sent again would reach that program as a journal clear. The transfer asks
    // whether a program answers instead, and says the program was taken.
    void lostChecksumConfirmationKeepsTheJournal() {
        TSimHost Host;
        QVERIFY(Host.Start());
        const QDateTime When(QDate(2026, 3, 1), QTime(13, 5, 9));
        for (uint8_t Code : {0x10, 0x21, 0x32, 0x43, 0x54})
            QVERIFY(Host.Model().AddJournalRecord(Code, When));
        const QByteArray Journal = Host.Model().Journal();
        TSimFaults Faults;
        QVERIFY(ParseCodeFault("0x03:once", &Faults.Drop));
        Host.SetFaults(Faults);
        const QByteArray Prog = Program(300);
        TRun Run(Prog, {Host.DevicePath()}, 400);
        QVERIFY(Run.Transfer.Start());
        QVERIFY(Run.WaitEnd());
        QCOMPARE(Run.Ends, QList<TTransferEnd>{TTransferEnd::Ok});
        QCOMPARE(Run.Messages, QStringList{Dict(dtProgramRunsUnconfirmed)});
        QCOMPARE(Run.MainStatuses.last(), Dict(dtProgramRunsUnconfirmed));
        QCOMPARE(Host.Model().AcceptedProgram(), Prog);
        QCOMPARE(Host.Model().Journal(), Journal);
        int CheckSums = 0;
        for (uint8_t Code : Host.Model().RequestCodes())
            CheckSums += Code == 0x03;
        QCOMPARE(CheckSums, 1);
    }

    // The checksum went out; the device on the wire is less kind than the default simulator:
    // its new program starts late, its first answer is lost on the line, and it reads every
    // code 3 as "clear journal". Code 3 never goes again; the program is found by asking
    // whether it runs for the whole checksum time-out (two reply time-outs), and when nothing
    // answers in that time the outcome is "unknown", never "written". The device is asked
    // afterwards what it holds.
    void checkSumIsNeverSentBlind_data() {
        QTest::addColumn<int>("startMs");
        QTest::addColumn<bool>("loseFirst");
        QTest::addColumn<int>("end");
        // Reply time-out 400 ms: the first question goes at 400 ms, the checksum time-out ends
        // at 800 ms.
        QTest::newRow("confirmation lost, program starts after 600 ms")
            << 600 << false << int(TTransferEnd::Ok);
        QTest::newRow("confirmation and the first answer lost") << 0 << true << int(TTransferEnd::Ok);
        QTest::newRow("start after 450 ms, first answer lost") << 450 << true << int(TTransferEnd::Ok);
        QTest::newRow("program starts after the checksum time-out")
            << 1500 << false << int(TTransferEnd::Unknown);
    }
    void checkSumIsNeverSentBlind() {
        QFETCH(int, startMs);
        QFETCH(bool, loseFirst);
        QFETCH(int, end);
        TSimHost Host;
        QVERIFY(Host.Start());
        const QByteArray Journal = Host.Model().Journal();
        TSimFaults Faults;
        QVERIFY(ParseCodeFault("3:once", &Faults.Drop));
        Faults.ProgramStartMs = startMs;
        Faults.LoseFirstParams = loseFirst;
        Faults.ClearOnAnyCode3 = true;
        Host.SetFaults(Faults);
        const QByteArray Prog = Program(300);
        TRun Run(Prog, {Host.DevicePath()}, 400);
        QVERIFY(Run.Transfer.Start());
        QVERIFY(Run.WaitEnd());
        QCOMPARE(Run.Ends, QList<TTransferEnd>{TTransferEnd(end)});
        const QString Expected =
            end == int(TTransferEnd::Ok) ? Dict(dtProgramRunsUnconfirmed) : Dict(dtProgramStateUnknown);
        QCOMPARE(Run.Messages, QStringList{Expected});
        // The truth: the loader took the program, the journal is as it was, one checksum frame.
        QCOMPARE(Host.Model().AcceptedProgram(), Prog);
        QCOMPARE(Host.Model().Journal(), Journal);
        const std::vector<uint8_t> Codes = Host.Model().RequestCodes();
        QCOMPARE(std::count(Codes.begin(), Codes.end(), uint8_t(0x03)), 1);
        // Nothing is sent once the outcome is known.
        QTest::qWait(startMs + 300);
        QCOMPARE(Host.Model().RequestCodes().size(), Codes.size());
        QCOMPARE(Host.Model().Journal(), Journal);
    }

    void abortSendsNothingMore() {
        TScriptedDevice Device;
        QVERIFY(Device.IsValid());
        TProgramTransfer* Transfer = nullptr;
        Device.SetResponder([&](const TPacket& ARequest, int) -> QByteArray {
            if (ARequest.FCode == 0x01)
                return Reply(0x01, 0);
            if (ARequest.FCode == 0x02 && ARequest.FAddrTo == 128)
                Transfer->Abort(); // the installer presses "Прервать" with a block in flight
            return Reply(0x02, ARequest.FAddrTo);
        });
        TRun Run(Program(1000), {Device.PortPath()}, 300);
        Transfer = &Run.Transfer;
        QVERIFY(Run.Transfer.Start());
        QVERIFY(Run.WaitEnd());
        QCOMPARE(Run.Ends, QList<TTransferEnd>{TTransferEnd::Aborted});
        QCOMPARE(Run.MainStatuses.last(), QStringLiteral("Прграммирование прервано"));
        const int Sent = int(Device.Requests().size());
        QTest::qWait(800);
        QCOMPARE(int(Device.Requests().size()), Sent);
    }
};

QTEST_MAIN(TestLoader)
#include "test_loader.moc"
