// The text table (Dictionary) and the folder helper (AppPaths) of the application shell.
#include "AppPaths.h"
#include "Dictionary.h"
#include "Preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

Q_DECLARE_METATYPE(TTextId)
Q_DECLARE_METATYPE(TLangValue)

namespace {

const TLangValue kLangs[] = {lRus, lMon, lEng};

// Expected texts are written as UTF-16 literals, independent of the table's UTF-8 decoding.
QString U(const char16_t* AText) {
    return QString::fromUtf16(AText);
}

// The placeholders of a text in order of appearance: printf style (%s, %d) and Qt style (%1..%9).
QStringList Placeholders(const QString& AText) {
    static const QRegularExpression Re(QStringLiteral("%[sd1-9]"));
    QStringList Found;
    for (const QRegularExpressionMatch& M : Re.globalMatch(AText))
        Found << M.captured();
    return Found;
}

} // namespace

class TestDictionary : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defaultLanguageIsRussian();
    void cells_data();
    void cells();
    void everyEntryHasItsCells();
    void placeholdersAgreeAcrossLanguages();
    void multiLineEntries();
    void currentLanguageIsTakenAtCallTime();
    void outOfRangeGivesEmptyText();
};

// Must run before any test changes the language.
void TestDictionary::defaultLanguageIsRussian() {
    QCOMPARE(CurrentLang(), lRus);
    QCOMPARE(Dict(dtYes), U(u"Да"));
}

// Entries at the ends of each group of the table and the ones with unusual cells: a row
// shifted by one anywhere shows up as a mismatch here. The expectations are UTF-16 literals,
// so a wrong decoding of the stored UTF-8 shows as well.
void TestDictionary::cells_data() {
    QTest::addColumn<TTextId>("id");
    QTest::addColumn<TLangValue>("lang");
    QTest::addColumn<QString>("text");

    auto Row = [](const char* AName, TTextId AId, TLangValue ALang, const char16_t* AText) {
        QTest::newRow(AName) << AId << ALang << U(AText);
    };
    Row("title rus", dtWindowTitle, lRus, u"Настройка Tarvel «Зорвит» %s - [%s]");
    Row("title mon repeats rus", dtWindowTitle, lMon, u"Настройка Tarvel «Зорвит» %s - [%s]");
    Row("title eng", dtWindowTitle, lEng, u"Tarvel setup %s - [%s]");
    Row("no", dtNo, lRus, u"Нет");
    Row("gas temp, cyrillic C", dtGasTemp, lRus, u"Темп. газа, °С");
    Row("high water temp", dtHighWaterT, lRus, u"Предельно высокая температура ОЖ, °C");
    Row("unsaved data", dtUnsavedData, lRus, u"Несохраненные данные");
    Row("gas", dtGas, lRus, u"ГАЗ");
    Row("first error rus", dtErr10, lRus, u"Обрыв датчика температуры выхлопа");
    Row("first error mon empty", dtErr10, lMon, u"");
    Row("first error eng", dtErr10, lEng, u"Exhaust temp sensor break");
    Row("sync error", dtErr22, lEng, u"Camshaft sensor error (no sync)");
    Row("gas level low eng empty", dtErr34, lEng, u"");
    Row("gas level high rus", dtErr35, lRus, u"Значение датчика Уровня газа выше максимального");
    Row("gas on rus", dtErr4D, lRus, u"Включение газодизеля");
    Row("gas on mon", dtErr4D, lMon, u"Хийн хөдөлгүүрийн асаах");
    Row("gas on eng", dtErr4D, lEng, u"Gas on");
    Row("gas off mon empty", dtErr4E, lMon, u"");
    Row("switched, typo kept", dtErr55, lEng, u"Configuration swiched");
    Row("injector 1", dtErr5B, lEng, u"Cyl 1 injector solenoid winding short circuit");
    Row("injector 8", dtErr62, lRus, u"Замыкание обмотки форсунки №8");
    Row("last error", dtErr64, lEng, u"Incorrect quantity of labels");
    Row("write program mon", dtWriteProgramQuestion, lMon, u"To write programm in the device?");
    Row("broken, typo kept", dtProgrammingBroken, lRus, u"Прграммирование прервано");
    Row("error port", dtErrorPort, lEng, u"Error port");
    Row("no crc", dtNoCrcAnswer, lMon, u"No CRC answer");
    Row("config written", dtWriteConfigDone, lEng, u"Finish write configuration");
    Row("bad password", dtBadPassword, lRus, u"Не верный пароль");
    Row("scope, typo kept", dtReadScopeDone, lRus, u"Чтение данных осцилографа завершено");
    Row("scope eng", dtReadScopeDone, lEng, u"Read scope OK");
    Row("write caption", dtWriteConfirmCaption, lEng, u"Record warning");
    Row("read caption", dtReadConfirmCaption, lMon, u"Read warning");
    Row("clear question", dtClearTableQuestion, lEng, u"Clear table?");
    Row("warm up", dtWarmUpEngine, lRus, u"Прогреть двигатель до температуры ОЖ выше %d град.");
    Row("tip, quotes kept", dtNoSaveInTip, lRus, u"Нельзя сохранять файл в папку \"Tip\"");
    Row("camshaft eng", dtCamshaft, lEng, u"camshaft");
    Row("cam out eng", dtCamOut, lEng, u"output");
    Row("crank out rus", dtCrankOut, lRus, u"вых. колен.");
    Row("last fixed", dtRevs, lRus, u"Обороты");
    Row("port permission rus", dtPortPermission, lRus,
        u"Нет доступа к порту %1: пользователь должен входить в группу dialout "
        u"(sudo usermod -aG dialout $USER, затем войти в систему заново)");
    Row("port busy mon", dtPortBusy, lMon, u"Port %1 is in use by another program");
    Row("port other eng", dtPortOther, lEng, u"Port %1 error: %2");
    Row("folder moved rus", dtLogFolderMoved, lRus,
        u"Папка программы недоступна для записи; файлы сохраняются в %1");
}

void TestDictionary::cells() {
    QFETCH(TTextId, id);
    QFETCH(TLangValue, lang);
    QFETCH(QString, text);
    QCOMPARE(Dict(id, lang), text);
}

// Russian is never empty; Mongolian is empty exactly for the error descriptions other than
// "Gas on"; English is empty only for the two gas level descriptions.
void TestDictionary::everyEntryHasItsCells() {
    for (int I = 0; I < dtCount; ++I) {
        const auto Id = TTextId(I);
        const bool ErrorText = Id >= dtErr10 && Id <= dtErr64;
        QVERIFY2(!Dict(Id, lRus).isEmpty(), qPrintable(QString::number(I)));
        QCOMPARE(Dict(Id, lMon).isEmpty(), ErrorText && Id != dtErr4D);
        QCOMPARE(Dict(Id, lEng).isEmpty(), Id == dtErr34 || Id == dtErr35);
    }
}

// Callers fill the placeholders the same way whatever the language, so every non-empty cell
// of an entry must carry the same ones in the same order.
void TestDictionary::placeholdersAgreeAcrossLanguages() {
    for (int I = 0; I < dtCount; ++I) {
        const auto Id = TTextId(I);
        const QStringList Rus = Placeholders(Dict(Id, lRus));
        for (TLangValue Lang : {lMon, lEng}) {
            const QString Text = Dict(Id, Lang);
            if (!Text.isEmpty())
                QVERIFY2(Placeholders(Text) == Rus, qPrintable(QStringLiteral("%1: %2").arg(I).arg(Text)));
        }
    }
    QCOMPARE(Placeholders(Dict(dtWindowTitle, lRus)), QStringList({"%s", "%s"}));
    QCOMPARE(Placeholders(Dict(dtWarmUpEngine, lEng)), QStringList({"%d"}));
    QCOMPARE(Placeholders(Dict(dtPortOther, lRus)), QStringList({"%1", "%2"}));
}

// Lines are stored with LF CR separators; DictShown leaves plain LF line breaks.
void TestDictionary::multiLineEntries() {
    SetCurrentLang(lRus);
    const QString Stored = Dict(dtSaveChangesQuestion);
    QVERIFY(Stored.startsWith(u"Текущие изменения в программе нигде не сохранены.\n\rПри выходе"));
    QVERIFY(Stored.contains(u"устройства\n\r\n\rСохранить изменения в текущий файл конфигурвции?"));
    QCOMPARE(Stored.count(u"\n\r"), 5);
    QCOMPARE(Stored.count(u'\r'), 5);

    const QStringList Lines = DictShown(dtSaveChangesQuestion).split(u'\n');
    QCOMPARE(Lines.size(), 6);
    QCOMPARE(Lines[0], U(u"Текущие изменения в программе нигде не сохранены."));
    QCOMPARE(Lines[3], U(u"при считывании данных из устройства"));
    QCOMPARE(Lines[4], QString());
    QCOMPARE(Lines[5], U(u"Сохранить изменения в текущий файл конфигурвции?"));

    QCOMPARE(Dict(dtBadPasswordWriteQuestion, lEng), U(u"Bad password!\n\rTo write settings in the device?"));
    SetCurrentLang(lEng);
    QCOMPARE(DictShown(dtBadPasswordWriteQuestion), U(u"Bad password!\nTo write settings in the device?"));
    QCOMPARE(DictShown(dtNoAnswer), U(u"No answer"));

    // No text of the fixed table other than the multi-line ones holds a line break at all.
    for (int I = 0; I < dtFixedCount; ++I) {
        const auto Id = TTextId(I);
        if (Id == dtSaveChangesQuestion || Id == dtBadPasswordWriteQuestion)
            continue;
        for (TLangValue Lang : kLangs) {
            const QString Text = Dict(Id, Lang);
            QVERIFY2(!Text.contains(u'\n') && !Text.contains(u'\r'), qPrintable(QString::number(I)));
        }
    }
    SetCurrentLang(lRus);
}

void TestDictionary::currentLanguageIsTakenAtCallTime() {
    SetCurrentLang(lEng);
    QCOMPARE(CurrentLang(), lEng);
    const QString Before = Dict(dtNoLink);
    QCOMPARE(Before, Dict(dtNoLink, lEng));

    SetCurrentLang(lMon);
    QCOMPARE(Dict(dtErr4D), U(u"Хийн хөдөлгүүрийн асаах"));
    QCOMPARE(DictShown(dtErr4D), U(u"Хийн хөдөлгүүрийн асаах"));

    SetCurrentLang(lRus);
    QCOMPARE(Dict(dtNoLink), U(u"Нет связи с устройством!"));
    QCOMPARE(Before, Dict(dtNoLink, lEng)); // a text already taken keeps its language

    SetCurrentLang(TLangValue(7)); // not a language: ignored
    QCOMPARE(CurrentLang(), lRus);
}

void TestDictionary::outOfRangeGivesEmptyText() {
    QVERIFY(Dict(dtCount, lRus).isEmpty());
    QVERIFY(Dict(TTextId(-1), lEng).isEmpty());
    QVERIFY(Dict(dtYes, TLangValue(3)).isEmpty());
}

class TestAppPaths : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void testWritable();
    void programDirWritableIsKept();
    void unwritableProgramDirMovesToUserDir();
    void readingLooksInUserDirFirst();
    void overridePointsEverythingThere();
    void preferencesFileIsNamedAfterTheProgram();
    void preferencesInPlaceOfAFifoKeepDefaults();

private:
    QTemporaryDir FTmp;
};

void TestAppPaths::initTestCase() {
    // Keeps a fallback to the per-user folder away from the real one.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(FTmp.isValid());
}

void TestAppPaths::cleanup() {
    SetDataDirOverride(QString());
}

void TestAppPaths::testWritable() {
    QVERIFY(TestWritable(FTmp.path()));
    QVERIFY(QDir(FTmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    QFile Plain(FTmp.filePath("plain.txt"));
    QVERIFY(Plain.open(QIODevice::WriteOnly));
    Plain.close();
    QVERIFY(!TestWritable(Plain.fileName()));        // a file, not a folder
    QVERIFY(!TestWritable(FTmp.filePath("absent"))); // not there
    QVERIFY(!QFileInfo::exists(FTmp.filePath("absent")));
    QVERIFY(!TestWritable(QString()));
}

void TestAppPaths::programDirWritableIsKept() {
    const QString Prog = FTmp.filePath("prog1");
    const QString User = FTmp.filePath("user1");
    QVERIFY(QDir().mkpath(Prog));
    bool Moved = true;
    QCOMPARE(ChooseWritableDir(Prog, User, &Moved), Prog);
    QVERIFY(!Moved);
    QVERIFY(!QFileInfo::exists(User)); // the fallback is created only when it is used
}

void TestAppPaths::unwritableProgramDirMovesToUserDir() {
    // A folder path below a plain file can be neither written nor created, even by root.
    QFile Blocker(FTmp.filePath("blocker"));
    QVERIFY(Blocker.open(QIODevice::WriteOnly));
    Blocker.close();
    const QString Prog = FTmp.filePath("blocker/prog");
    const QString User = FTmp.filePath("user2/Tarvel");

    bool Moved = false;
    QCOMPARE(ChooseWritableDir(Prog, User, &Moved), User);
    QVERIFY(Moved);
    QVERIFY(QFileInfo(User).isDir());

    // Neither usable: the program's folder is kept, the write itself will report the failure.
    QCOMPARE(ChooseWritableDir(Prog, FTmp.filePath("blocker/user"), &Moved), Prog);
    QVERIFY(!Moved);
}

void TestAppPaths::readingLooksInUserDirFirst() {
    const QString Prog = FTmp.filePath("prog3");
    const QString User = FTmp.filePath("user3");
    QVERIFY(QDir().mkpath(Prog + "/Project"));
    QVERIFY(QDir().mkpath(User));
    auto Touch = [](const QString& APath) {
        QFile F(APath);
        QVERIFY(F.open(QIODevice::WriteOnly));
    };
    Touch(Prog + "/values.dat");
    QCOMPARE(FindReadableFile("values.dat", User, Prog), Prog + "/values.dat");
    Touch(User + "/values.dat");
    QCOMPARE(FindReadableFile("values.dat", User, Prog), User + "/values.dat");
    // Folders count too; a name found nowhere is looked for beside the program.
    QCOMPARE(FindReadableFile("Project", User, Prog), Prog + "/Project");
    QCOMPARE(FindReadableFile("out.txt", User, Prog), Prog + "/out.txt");
    QCOMPARE(FindReadableFile("out.txt", QString(), Prog), Prog + "/out.txt");
}

void TestAppPaths::overridePointsEverythingThere() {
    const QString Dir = FTmp.filePath("override/nested");
    SetDataDirOverride(Dir);
    QCOMPARE(DataDirOverride(), Dir);
    QCOMPARE(WritableDataDir(), Dir);
    QVERIFY(QFileInfo(Dir).isDir()); // created on demand
    QVERIFY(!DataDirMoved());
    QCOMPARE(DataFilePath("values.dat"), Dir + "/values.dat");
    QCOMPARE(DataFilePath("Project/a.bin"), Dir + "/Project/a.bin");

    // Reading ignores the per-user folder while the override is set.
    const QString User = UserDataDir();
    QVERIFY(QDir().mkpath(User));
    QFile Stale(QDir(User).filePath("values.dat"));
    QVERIFY(Stale.open(QIODevice::WriteOnly));
    Stale.close();
    QCOMPARE(ReadableDataFilePath("values.dat"), Dir + "/values.dat");
    QVERIFY(Stale.remove());

    // Back to the program's folder (the test program's folder is writable).
    SetDataDirOverride(QString());
    QCOMPARE(WritableDataDir(), ProgramDir());
    QVERIFY(!DataDirMoved());
    QCOMPARE(DataFilePath("out.txt"), QDir(ProgramDir()).filePath("out.txt"));
}

void TestAppPaths::preferencesFileIsNamedAfterTheProgram() {
    // Beside the program (its folder is writable here), named after it.
    const QString Program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    QCOMPARE(TPreferences::DefaultFileName(), QDir(ProgramDir()).filePath(Program + ".ini"));
    QCOMPARE(TPreferences::DefaultFileName("tarvel"), QDir(ProgramDir()).filePath("tarvel.ini"));
    // Where the data folder goes, the preferences go.
    const QString Dir = FTmp.filePath("prefs");
    SetDataDirOverride(Dir);
    QCOMPARE(TPreferences::DefaultFileName("tarvel"), Dir + "/tarvel.ini");
}

// A FIFO where the preferences file belongs: opening it would wait for a writer forever and
// saving would replace it. The defaults stand, nothing is written, the FIFO stays.
void TestAppPaths::preferencesInPlaceOfAFifoKeepDefaults() {
    const QString Fifo = FTmp.filePath("fifo.ini");
    QCOMPARE(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not a regular file"));
    TPreferences Prefs(Fifo);
    QVERIFY(!Prefs.Usable());
    QCOMPARE(Prefs.ReadInt("Top", 7, 0, 100), 7);
    Prefs.Write("Top", 42);
    QVERIFY(!Prefs.Sync());
    QVERIFY(QFileInfo(Fifo).exists() && !QFileInfo(Fifo).isFile());

    TPreferences Regular(FTmp.filePath("regular.ini"));
    QVERIFY(Regular.Usable());
    Regular.Write("Top", 42);
    QVERIFY(Regular.Sync());
    QCOMPARE(TPreferences(FTmp.filePath("regular.ini")).ReadInt("Top", 7, 0, 100), 42);
}

int main(int argc, char** argv) {
    QCoreApplication App(argc, argv);
    int Failed = 0;
    {
        TestDictionary T;
        Failed |= QTest::qExec(&T, argc, argv);
    }
    {
        TestAppPaths T;
        Failed |= QTest::qExec(&T, argc, argv);
    }
    return Failed;
}

#include "test_dictionary.moc"
