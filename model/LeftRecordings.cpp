/*
 * Moves a crash's recovery file aside under an unused ".found" name, lists the files moved aside
 * so far, and turns each one into a saved statistics file. SaveLeftRecording reads a file through
 * ReadStatFile, writes it through SaveStatFile under a free name, and deletes the source only once
 * that write succeeds or when it holds no samples. A file that fails to read or write stays where
 * it is.
 */
#include "LeftRecordings.h"

#include "StatFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {
const QString kAsideSuffix = QStringLiteral(".found");

// APath, or APath with "_2", "_3", ... before its suffix when a file of that name exists.
QString FreeName(const QString& APath) {
    const QFileInfo info(APath);
    QString path = APath;
    // With "log.sts" taken this tries "log_2.sts", then "log_3.sts". completeBaseName keeps inner
    // dots, so "a.b.sts" becomes "a.b_2.sts". After n reaches 1000 the last name tried is returned
    // whether or not it exists.
    for (int n = 2; QFileInfo::exists(path) && n < 1000; ++n)
        path = info.dir().filePath(
            QStringLiteral("%1_%2.%3").arg(info.completeBaseName()).arg(n).arg(info.suffix()));
    return path;
}
} // namespace

QString TakeAsideLeftRecording(const QString& ARecoveryPath, bool* AFailed) {
    if (AFailed)
        *AFailed = false;
    if (ARecoveryPath.isEmpty() || !QFileInfo(ARecoveryPath).isFile())
        return {};
    QString aside = ARecoveryPath + kAsideSuffix;
    // "x.part.found" taken leads to "x.part.2.found", then "x.part.3.found".
    for (int n = 2; QFileInfo::exists(aside) && n < 10000; ++n)
        aside = QStringLiteral("%1.%2%3").arg(ARecoveryPath).arg(n).arg(kAsideSuffix);
    // Checked again because the loop can end at its limit while the name is still taken.
    // QFile::rename does not overwrite an existing file.
    if (QFileInfo::exists(aside) || !QFile::rename(ARecoveryPath, aside)) {
        if (AFailed)
            *AFailed = true;
        return {};
    }
    return aside;
}

QStringList LeftRecordings(const QString& ARecoveryPath) {
    if (ARecoveryPath.isEmpty())
        return {};
    const QFileInfo recovery(ARecoveryPath);
    // The pattern matches both the plain ".found" name and the numbered ".N.found" ones.
    const QFileInfoList found =
        recovery.dir().entryInfoList({recovery.fileName() + QStringLiteral("*") + kAsideSuffix}, QDir::Files);
    QFileInfoList sorted = found;
    // Stable sort, so files with equal modification times keep the order the directory listing
    // gave.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() < b.lastModified();
    });
    QStringList paths;
    for (const QFileInfo& info : sorted)
        paths << info.filePath();
    return paths;
}

TLeftSave SaveLeftRecording(const QString& AFound, const QString& AFolder) {
    TLeftSave save;
    std::vector<TStatSample> samples;
    const TStatOpenResult read = ReadStatFile(AFound, &samples);
    save.Result.Errors = read.Errors;
    // On a read error the file is kept so that it is offered again at the next start.
    if (!read.Ok())
        return save;
    if (samples.empty()) {
        QFile::remove(AFound);
        return save;
    }
    // The name comes from the last sample's time and is made unique by FreeName.
    const QString path = FreeName(QDir(AFolder).filePath(ProposedStatFileName(samples.back().Time)));
    const TStatSaveResult saved = SaveStatFile(samples, path);
    if (!saved.Written) {
        save.Result.Errors << saved.Errors;
        return save;
    }
    QFile::remove(AFound);
    save.SavedPath = path;
    save.Records = qsizetype(samples.size());
    return save;
}
