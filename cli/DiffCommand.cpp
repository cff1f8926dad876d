/*
 * Loads the file sides of a diff and prints their differences with an exit status. LoadDiffFile
 * uses the .val suffix to choose between a table draft and a project's content, and prints every
 * error and warning it gets. PrintDiff switches the locale, and in English the captions, for as
 * long as it runs. It compares two tables by their drafts; any other pair is turned into
 * configuration content and compared part by part. A pair that shares no part is refused with exit
 * 2.
 */
#include "DiffCommand.h"

#include "ConfigFiles.h"
#include "Configuration.h"

#include "LanguageModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTranslator>

namespace {
constexpr int kExitEqual = 0;
constexpr int kExitDiffer = 1;
constexpr int kExitBadInput = 2;

// A table file compared with a project or a device stands for a loadable table: its values
// count, its set marks do not (neither a project nor a device holds them).
TConfigContent AsContent(const TDiffSide& ASide) {
    if (ASide.Kind != TDiffSide::TKind::Table)
        return ASide.Content;
    TConfigContent Content;
    Content.Loadable = ASide.Draft;
    return Content;
}

// The language of the lines for as long as it lives: the locale's numbers and, in English,
// the captions the English window shows.
class TDiffLanguage {
public:
    // FPrevious takes the default locale before setDefault replaces it, so the destructor can put
    // it back.
    explicit TDiffLanguage(TLangValue ALang) : FPrevious(QLocale()) {
        QLocale::setDefault(ALang == lEng ? QLocale(QLocale::English, QLocale::UnitedStates)
                                          : QLocale(QLocale::Russian, QLocale::Russia));
        if (ALang != lEng)
            return;
        // The window's module: beside the program (as "tarvel.ENU" in the build tree) or in
        // the data folders of an installed one.
        const QString Program = QCoreApplication::applicationFilePath();
        const QString Module = FindLanguageModule(QFileInfo(Program).dir().filePath(QStringLiteral("tarvel")),
                                                  LanguageDataDirs(Program));
        // A missing module, a failed load or a failed install leaves FInstalled false, so the
        // destructor removes no translator; the numbers still follow the English locale.
        FInstalled = !Module.isEmpty() && FTranslator.load(Module) &&
                     QCoreApplication::installTranslator(&FTranslator);
    }
    ~TDiffLanguage() {
        if (FInstalled)
            QCoreApplication::removeTranslator(&FTranslator);
        QLocale::setDefault(FPrevious);
    }
    TDiffLanguage(const TDiffLanguage&) = delete;
    TDiffLanguage& operator=(const TDiffLanguage&) = delete;

private:
    QLocale FPrevious;
    QTranslator FTranslator;
    bool FInstalled = false;
};

// Both sides must hold the settings, or both the loadable table, or both the same curve kind. For
// example, a table file, which holds only Loadable, against a device holding only curves shares
// nothing.
bool SharePart(const TConfigContent& A, const TConfigContent& B) {
    if ((A.Settings && B.Settings) || (A.Loadable && B.Loadable))
        return true;
    for (int Kind = 0; Kind < kCurveCount; ++Kind)
        if (A.Curves[size_t(Kind)] && B.Curves[size_t(Kind)])
            return true;
    return false;
}
} // namespace

bool LoadDiffFile(const QString& APath, TDiffSide& ASide, QTextStream& AErr) {
    ASide.Name = APath;
    TModelResult Loaded;
    if (QFileInfo(APath).suffix().compare(QLatin1String("val"), Qt::CaseInsensitive) == 0) {
        ASide.Kind = TDiffSide::TKind::Table;
        TTable Draft;
        Loaded = LoadTableFile(Draft, APath);
        ASide.Draft = Draft.TableValues();
    } else {
        ASide.Kind = TDiffSide::TKind::Project;
        TConfiguration Configuration;
        Loaded = OpenProjectFile(Configuration, APath);
        ASide.Content = ProjectContent(Configuration);
    }
    // The messages are printed even when the load succeeds; only Loaded.Ok() decides the result.
    for (const QString& Line : Loaded.Errors + Loaded.Warnings)
        AErr << APath << ": " << Line << Qt::endl;
    return Loaded.Ok();
}

int PrintDiff(const TDiffSide& ABefore, const TDiffSide& AAfter, bool AEachCell, TLangValue ALang,
              QTextStream& AOut, QTextStream& AErr) {
    // This stays alive until the return, so the lines are built in ALang, and the earlier locale
    // comes back on every exit, including exit 2.
    const TDiffLanguage Language(ALang);
    QStringList Lines;
    if (ABefore.Kind == TDiffSide::TKind::Table && AAfter.Kind == TDiffSide::TKind::Table) {
        const TTableDiff Diff = CompareTables(ABefore.Draft, AAfter.Draft, true);
        if (!Diff.Empty())
            Lines = AEachCell ? Diff.CellTexts() : QStringList{Diff.FoldedText()};
    } else {
        const TConfigContent Before = AsContent(ABefore);
        const TConfigContent After = AsContent(AAfter);
        if (!SharePart(Before, After)) {
            AErr << QStringLiteral("%1 and %2 hold nothing to compare with each other (a table file "
                                   "against a device of a curve kind)")
                        .arg(ABefore.Name, AAfter.Name)
                 << Qt::endl;
            return kExitBadInput;
        }
        // Lines are folded unless each cell is asked for, as in the table case.
        Lines = CompareConfigs(Before, After).Lines(!AEachCell);
    }
    for (const QString& Line : Lines)
        AOut << Line << '\n';
    AOut.flush();
    // Any printed line means exit 1; no lines means 0.
    return Lines.isEmpty() ? kExitEqual : kExitDiffer;
}
