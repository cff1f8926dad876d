#include "ProgramFile.h"

#include "Dictionary.h"
#include "ProgramTransfer.h"

#include <QFile>
#include <QFileInfo>

bool ReadProgramFile(const QString& APath, QByteArray* AProgram, QString* AReason) {
    const QFileInfo Info(APath);
    if (!Info.isFile()) {
        *AReason = Dict(dtNotRegularFile);
        return false;
    }
    if (!TProgramTransfer::ProgramSizeValid(Info.size())) {
        *AReason = Dict(dtProgramFileSize).arg(Info.size());
        return false;
    }
    QFile File(APath);
    if (!File.open(QIODevice::ReadOnly)) {
        *AReason = File.errorString();
        return false;
    }
    // One byte more than allowed tells a file that grew since it was looked at.
    const QByteArray Data = File.read(TProgramTransfer::kMaxProgramSize + 1);
    if (File.error() != QFileDevice::NoError) {
        *AReason = File.errorString();
        return false;
    }
    if (!TProgramTransfer::ProgramSizeValid(Data.size()) || Data.size() != Info.size()) {
        *AReason = Dict(dtProgramFileSize).arg(Data.size());
        return false;
    }
    *AProgram = Data;
    return true;
}
