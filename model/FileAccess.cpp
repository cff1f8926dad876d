/*
 * Opens and writes files under the regular-file rule and builds the messages shown when that
 * fails. Every message shows the path with native separators and is picked by language through
 * LocalText. OpenRegularFile maps each outcome of OpenRegularForReading to exactly one message in
 * the result. WriteReplacing first asks OutputTargetProblem whether the path may be written, then
 * writes through QSaveFile, which puts the file in place only on commit.
 */
#include "FileAccess.h"

#include "RegularFile.h"

#include <QDir>
#include <QSaveFile>

namespace {
QString NativePath(const QString& APath) {
    return QDir::toNativeSeparators(APath);
}

QString OpenErrorText(const QString& APath, const QString& AReason) {
    return LocalText("Не удалось открыть файл «%1»: %2", "Cannot open the file \"%1\": %2")
        .arg(NativePath(APath), AReason);
}
} // namespace

QString NotRegularFileText(const QString& APath) {
    return LocalText("«%1» не является обычным файлом", "\"%1\" is not a regular file")
        .arg(NativePath(APath));
}

QString FileTooLargeText(const QString& APath, qint64 AMaxSize) {
    return LocalText("Файл «%1» слишком велик (больше %2 байт)",
                     "The file \"%1\" is too large (over %2 bytes)")
        .arg(NativePath(APath), QString::number(AMaxSize));
}

QString CannotWriteText(const QString& APath, const QString& AReason) {
    return LocalText("Не удалось записать файл «%1»: %2", "Cannot write the file \"%1\": %2")
        .arg(NativePath(APath), AReason);
}

bool OpenRegularFile(QFile& AFile, const QString& APath, qint64 AMaxSize, TModelResult& AResult) {
    QString reason;
    // Each non-Ok outcome adds one message and falls through to return false, so a caller sees
    // false with exactly one new error.
    switch (OpenRegularForReading(AFile, APath, AMaxSize, &reason)) {
    case TRegularOpen::Ok:
        return true;
    case TRegularOpen::CannotOpen:
        AResult.Errors << OpenErrorText(APath, reason);
        break;
    case TRegularOpen::NotRegular:
        AResult.Errors << NotRegularFileText(APath);
        break;
    case TRegularOpen::TooLarge:
        AResult.Errors << FileTooLargeText(APath, AMaxSize);
        break;
    }
    return false;
}

QString OutputTargetProblem(const QString& APath) {
    return MayWriteFileAt(APath) ? QString() : NotRegularFileText(APath);
}

QString WriteReplacing(const QString& APath, const QByteArray& AData, bool AOwnerOnly) {
    // Written aside and renamed over the target: a device node or a FIFO would be replaced.
    const QString problem = OutputTargetProblem(APath);
    if (!problem.isEmpty())
        return CannotWriteText(APath, problem);
    // An uncommitted QSaveFile is discarded when it goes out of scope, so a failure at any step
    // leaves the target as it was.
    QSaveFile file(APath);
    const bool opened =
        file.open(QIODevice::WriteOnly) &&
        (!AOwnerOnly || file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // A short write counts as a failure as well, and is reported with the file's own error text.
    if (opened && file.write(AData) == AData.size() && file.commit())
        return {};
    return CannotWriteText(APath, file.errorString());
}
