// The filters of the window's file dialogs, in the interface's language.
#pragma once

#include <QString>

enum class TFileKind { Project, Table, Statistics, Program };

// "Файл проекта (*.bin);;Все файлы (*)" and the like; "Any file" is every name, with a dot or
// without.
QString FileDialogFilter(TFileKind AKind);
