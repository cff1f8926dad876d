/*
 * Builds a file-dialog filter string from one file kind's localized entry plus a catch-all entry,
 * separated by ";;" as Qt file dialogs expect.
 */
#include "FileFilters.h"

#include "ModelResult.h"

QString FileDialogFilter(TFileKind AKind) {
    QString kind;
    switch (AKind) {
    case TFileKind::Project:
        kind = LocalText("Файл проекта (*.bin)", "Project file (*.bin)");
        break;
    case TFileKind::Table:
        kind = LocalText("Файл таблицы (*.val)", "Values file (*.val)");
        break;
    case TFileKind::Statistics:
        kind = LocalText("Файл статистики (*.sts)", "Statistic file (*.sts)");
        break;
    case TFileKind::Program:
        kind = LocalText("Файл программы (*.bin)", "Program file (*.bin)");
        break;
    }
    return kind + QStringLiteral(";;") + LocalText("Все файлы (*)", "Any file (*)");
}
