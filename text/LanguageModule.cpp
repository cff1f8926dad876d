/*
 * Works out where a language module may lie and finds the first one present. Candidate names come
 * from the program's file name with two abbreviations; they are joined with the program's folder
 * and then with the data folders, which LanguageDataDirs supplies, and FindLanguageModule tests
 * them in that order.
 */
#include "LanguageModule.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const QString kDataSubdir = QStringLiteral("tarvel");
} // namespace

QString LanguageModuleName(const QString& AProgramPath, const QString& AAbbreviation) {
    const QString fileName = QFileInfo(AProgramPath).fileName();
    if (fileName.isEmpty() || AAbbreviation.isEmpty())
        return {};
    // lastIndexOf gives -1 when there is no dot, so the whole name is kept, and for "a.b.exe" only
    // ".exe" is dropped.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A leading dot starts a hidden name, not an extension.
    const QString base = dot > 0 ? fileName.left(dot) : fileName;
    return base + QLatin1Char('.') + AAbbreviation;
}

QStringList LanguageModuleCandidates(const QString& AProgramPath, const QStringList& ADataDirs,
                                     const QString& AAbbreviation) {
    QStringList names;
    // "ENU" gives "ENU" then "EN"; a two-letter abbreviation yields the same name twice, and the
    // second is skipped.
    for (const QString& abbreviation : {AAbbreviation, AAbbreviation.left(2)}) {
        const QString name = LanguageModuleName(AProgramPath, abbreviation);
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    // The program's own folder goes first, so a module beside the program wins over any data
    // folder.
    QStringList dirs{QFileInfo(AProgramPath).absolutePath()};
    dirs << ADataDirs;
    QStringList candidates;
    for (const QString& dir : dirs) {
        if (dir.isEmpty())
            continue;
        for (const QString& name : names) {
            const QString path = QDir(dir).filePath(name);
            if (!candidates.contains(path))
                candidates << path;
        }
    }
    return candidates;
}

QString FindLanguageModule(const QString& AProgramPath, const QStringList& ADataDirs,
                           const QString& AAbbreviation) {
    for (const QString& path : LanguageModuleCandidates(AProgramPath, ADataDirs, AAbbreviation))
        if (QFileInfo(path).isFile())
            return path;
    return {};
}

QStringList LanguageDataDirs(const QString& AProgramPath) {
    QStringList dirs;
    const QDir programDir = QFileInfo(AProgramPath).absoluteDir();
    // For "/usr/bin/tarvel", cleanPath resolves ".." and gives "/usr/share/tarvel".
    dirs << QDir::cleanPath(programDir.absoluteFilePath(QStringLiteral("../share/") + kDataSubdir));
    for (const QString& base : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString dir = QDir::cleanPath(QDir(base).filePath(kDataSubdir));
        if (!dirs.contains(dir))
            dirs << dir;
    }
    return dirs;
}
