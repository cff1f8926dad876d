// Icons of the tool-bar commands: the desktop's icon theme where a standard icon fits, the
// tool's own drawings (app/icons, built in) otherwise and wherever the theme has none.
//
// Commands and their icons (object name: theme name / built-in drawing):
//   mnuWriteSettings    "Записать в устройство"         - / write-device
//   mnuReadSettings     "Прочитать из устройства"       - / read-device
//   acSaveConfig        "Сохранить проект"              document-save / project-save
//   acOpenConfiguration "Открыть проект"                document-open / project-open
//   mnuNewTable         "Очистить черновик"             edit-clear / draft-clear
//   mnuCopyConfToTable  "Перенос в черновик"            edit-copy / copy-to-draft
//   mnuInterpol         "Интерполяция"                  - / interpolation
//   mnuMoveToConf       "Перенос в загружаемый график"  - / move-to-table
//   acSaveStatFile      "Сохранить статистику"          - / stat-save
//   acOpenStatFile      "Загрузить статистику"          - / stat-open
//   acPlay              "Запустить статистику"          media-playback-start / stat-start
//   acStop              "Остановить статистику"         media-playback-stop / stat-stop
//   acPause             "Пауза статистики"              media-playback-pause / stat-pause
//   acXSlow             " 0.25мС "                      - / scope-025
//   acXQuick            "    1мС    "                   - / scope-1
//   acXVeryQuick        "    5мС    "                   - / scope-5
//   acPrtScr            "Снимок"                        camera-photo / snapshot
//   acGetErrorCodes     "Считать коды ошибок"           - / errors-read
//   acClearError        "Очистить коды ошибок"          - / errors-clear
//   acUndo              undo of a table or curve edit   edit-undo / undo
//   acRedo              redo                            edit-redo / redo
// The device, oscilloscope and statistics commands have no standard theme icon that says
// what they do, so they always use the built-in drawing.
#pragma once

#include <QIcon>
#include <QString>

class QWidget;

// AThemeName from the desktop's theme (empty: none); otherwise AFallback: the name of a
// built-in drawing ("write-device") or a resource or file path (":/x.svg").
QIcon ActionIcon(const QString& AThemeName, const QString& AFallback);

// The program's own icon: the installed one from the theme, else the built-in copy.
QIcon AppIcon();

// The icon of the command with that object name (table above); a null icon for others.
QIcon CommandIcon(const QString& AObjectName);

// Gives every action under AWindow that the table names its icon, and lets the tool bars
// show the captions beside the icons (the captions are the commands' names). Call once all
// actions exist; calling again does no harm.
void ApplyCommandIcons(QWidget* AWindow);
