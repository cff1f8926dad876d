/*
 * Reads a device program file whole into memory, refusing anything that is not a regular file or
 * whose size lies outside what a transfer accepts. The size is checked from the open file before
 * reading, then the bytes actually read are checked again against both the limit and that size.
 */
#include "ProgramFile.h"

#include "Dictionary.h"
#include "ProgramTransfer.h"
#include "RegularFile.h"

#include <QFile>
#include <QFileInfo>

bool ReadProgramFile(const QString& APath, QByteArray* AProgram, QString* AReason) {
    QFile File;
    QString Why;
    switch (OpenRegularForReading(File, APath, TProgramTransfer::kMaxProgramSize, &Why)) {
    case TRegularOpen::Ok:
        break;
    case TRegularOpen::CannotOpen:
        *AReason = Why;
        return false;
    case TRegularOpen::NotRegular:
        *AReason = Dict(dtNotRegularFile);
        return false;
    case TRegularOpen::TooLarge:
        *AReason = Dict(dtProgramFileSize).arg(QFileInfo(APath).size());
        return false;
    }
    const qint64 Size = File.size();
    if (!TProgramTransfer::ProgramSizeValid(Size)) {
        *AReason = Dict(dtProgramFileSize).arg(Size);
        return false;
    }
    // One byte more than allowed tells a file that grew since it was looked at.
    const QByteArray Data = File.read(TProgramTransfer::kMaxProgramSize + 1);
    if (File.error() != QFileDevice::NoError) {
        *AReason = File.errorString();
        return false;
    }
    // A file that shrank after File.size() was taken reads fewer bytes and fails the comparison
    // too; the reason then gives the count read, not the size looked at.
    if (!TProgramTransfer::ProgramSizeValid(Data.size()) || Data.size() != Size) {
        *AReason = Dict(dtProgramFileSize).arg(Data.size());
        return false;
    }
    *AProgram = Data;
    return true;
}
