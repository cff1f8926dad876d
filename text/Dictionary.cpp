// The three-language text table and the current interface language.
#include "Dictionary.h"

#include <atomic>
#include <iterator>

namespace {

// Cells in TLangValue order: Russian, Mongolian, English. Lines of a multi-line text are
// separated by LF CR, the way the texts have always been stored; DictShown turns them into
// plain line breaks. An empty cell is a text that the language does not have.
const char* const kTexts[][3] = {
    // 0: dtWindowTitle
    {"Настройка Tarvel «Зорвит» %s - [%s]", "Настройка Tarvel «Зорвит» %s - [%s]", "Tarvel setup %s - [%s]"},
    // 1: dtYes
    {"Да", "Yes", "Yes"},
    // 2: dtNo
    {"Нет", "No", "No"},
    // 3: dtExhaustT
    {"Т выхлопа, °C", "Exhaust T, °C", "Exhaust T, °C"},
    // 4: dtTemperature
    {"Температура, °C", "Temperature, °C", "Temperature, °C"},
    // 5: dtGasTemp
    {"Темп. газа, °С", "Gas temp., °C", "Gas temp., °C"},
    // 6: dtWaterTemp
    {"Темп. ОЖ, °С", "Water temp., °C", "Water temp., °C"},
    // 7: dtCriticalExhaustT
    {"Критическая температура выхлопа, °C", "Critical exhaust temperature, °C",
     "Critical exhaust temperature, °C"},
    // 8: dtLowGasT
    {"Предельно низкая температура газа, °C", "Lowest allowed gas temperature, °C",
     "Lowest allowed gas temperature, °C"},
    // 9: dtWaterTForGas
    {"Температура ОЖ для включения газа, °C", "Water temperature to switch gas on, °C",
     "Water temperature to switch gas on, °C"},
    // 10: dtHighWaterT
    {"Предельно высокая температура ОЖ, °C", "Highest allowed water temperature, °C",
     "Highest allowed water temperature, °C"},
    // 11: dtMs
    {"мС", "ms", "ms"},
    // 12: dtCylinder
    {"Цилиндр", "Cylinder", "Cylinder"},
    // 13: dtOther
    {"Другой", "Other", "Other"},
    // 14: dtKOhm
    {"кОм", "kOhm", "kOhm"},
    // 15: dtSensorBreak
    {"Обрыв датчика", "Sensor break", "Sensor break"},
    // 16: dtNoData
    {"Нет данных", "No data", "No data"},
    // 17: dtSyncSensor
    {"Датчик синхро", "Sync sensor", "Sync sensor"},
    // 18: dtCrankSensor
    {"Датчик коленвала", "Crankshaft sensor", "Crankshaft sensor"},
    // 19: dtInjector
    {"Форсунка", "Injector", "Injector"},
    // 20: dtDataNotSaved
    {"Данные не сохранены", "Data not saved", "Data not saved"},
    // 21: dtSaveChangesQuestion
    {"Текущие изменения в программе нигде не сохранены.\n\r"
     "При выходе из программы или\n\r"
     "перед загрузкой нового файла или\n\r"
     "при считывании данных из устройства\n\r"
     "\n\r"
     "Сохранить изменения в текущий файл конфигурвции?",
     "The current changes in the program are not saved anywhere.\n\r"
     "When leaving the program or\n\r"
     "before loading a new file or\n\r"
     "when reading data from the device\n\r"
     "\n\r"
     "Save the changes to the current configuration file?",
     "The current changes in the program are not saved anywhere.\n\r"
     "When leaving the program or\n\r"
     "before loading a new file or\n\r"
     "when reading data from the device\n\r"
     "\n\r"
     "Save the changes to the current configuration file?"},
    // 22: dtUnsavedData
    {"Несохраненные данные", "Unsaved data", "Unsaved data"},
    // 23: dtBreak
    {"Обрыв", "Break", "Break"},
    // 24: dtInWork
    {"В работе", "In operation", "In operation"},
    // 25: dtDisabled
    {"Отключена", "Disabled", "Disabled"},
    // 26: dtAllInWork
    {"Все в работе", "All in operation", "All in operation"},
    // 27: dtDisableAll
    {"Отключить все", "Disable all", "Disable all"},
    // 28: dtGas
    {"ГАЗ", "GAS", "GAS"},
    // 29: dtErr10
    {"Обрыв датчика температуры выхлопа", "", "Exhaust temp sensor break"},
    // 30: dtErr11
    {"Температура выхлопа выше критической", "", "Exhaust temp more than max"},
    // 31: dtErr12
    {"Обрыв датчика температуры редуктора", "", "Water temp sensor break"},
    // 32: dtErr13
    {"Температура устройства выше 85°C", "", "Unit temp more than 85°C"},
    // 33: dtErr14
    {"Ошибка часов блока", "", "Unit time error"},
    // 34: dtErr15
    {"Высокая температура ОЖ", "", "Water temp more than max"},
    // 35: dtErr20
    {"Неисправен датчик оборотов", "", "Crankshaft sensor error"},
    // 36: dtErr21
    {"Обороты выше максимальных", "", "Revs more than max"},
    // 37: dtErr22
    {"Нет импульсов синхронизации", "", "Camshaft sensor error (no sync)"},
    // 38: dtErr30
    {"Значение датчика Воздух выше максимального", "", "Air sensor value more than max"},
    // 39: dtErr31
    {"Значение датчика Воздух ниже минимального", "", "Air sensor value less than min"},
    // 40: dtErr32
    {"Значение датчика педали ниже минимального", "", "Throttle position sensor value less than min"},
    // 41: dtErr33
    {"Значение датчика педали выше максимального", "", "Throttle position sensor value more than max"},
    // 42: dtErr34
    {"Значение датчика Уровня газа ниже минимального", "", ""},
    // 43: dtErr35
    {"Значение датчика Уровня газа выше максимального", "", ""},
    // 44: dtErr36
    {"Давление газа после редуктора ниже нормы", "", "Gas pressure less than min"},
    // 45: dtErr37
    {"Низкая температура газа", "", "Gas temperature less than min"},
    // 46: dtErr40
    {"Конфигурация некорректна", "", "Unit memory error. Reprogramming"},
    // 47: dtErr41
    {"Обрыв ключа форсунок, или пробой обмотки форсунки", "", "Injector transistor break"},
    // 48: dtErr42
    {"Нет питания клапанов", "", "Gas valve solenoid supply break"},
    // 49: dtErr43
    {"Ключ форсунок постоянно замкнут", "", "Injector transistor short"},
    // 50: dtErr44
    {"Замыкание обмотки клапана редуктора", "", "Gas valve solenoid short circuit"},
    // 51: dtErr45
    {"Обрыв обмотки форсунки", "", "Injector solenoid winding break"},
    // 52: dtErr4D
    {"Включение газодизеля", "Хийн хөдөлгүүрийн асаах", "Gas on"},
    // 53: dtErr4E
    {"Отключение газодизеля", "", "Gas off"},
    // 54: dtErr4F
    {"Замыкание обмотки форсунки", "", "Injector solenoid winding short circuit"},
    // 55: dtErr50
    {"Нет начального состояния блока ограничения", "", "Limitation unit starting position error"},
    // 56: dtErr51
    {"Нет ответа от блока ограничения", "", "Limitation unit communication error"},
    // 57: dtErr52
    {"Неизвестный тип двигателя", "", "Ignition type incorrect"},
    // 58: dtErr53
    {"Питание блока ограничения выше 16В", "", "Limitation unit supply more than max"},
    // 59: dtErr55
    {"Конфигурация переключена", "", "Configuration swiched"},
    // 60: dtErr56
    {"Двигатель заведен", "", "Engine on"},
    // 61: dtErr57
    {"Двигатель заглушен", "", "Engine off"},
    // 62: dtErr58
    {"Ошибка движения штока актуатора", "", "Stepper motor shaft move error"},
    // 63: dtErr5B
    {"Замыкание обмотки форсунки №1", "", "Cyl 1 injector solenoid winding short circuit"},
    // 64: dtErr5C
    {"Замыкание обмотки форсунки №2", "", "Cyl 2 injector solenoid winding short circuit"},
    // 65: dtErr5D
    {"Замыкание обмотки форсунки №3", "", "Cyl 3 injector solenoid winding short circuit"},
    // 66: dtErr5E
    {"Замыкание обмотки форсунки №4", "", "Cyl 4 injector solenoid winding short circuit"},
    // 67: dtErr5F
    {"Замыкание обмотки форсунки №5", "", "Cyl 5 injector solenoid winding short circuit"},
    // 68: dtErr60
    {"Замыкание обмотки форсунки №6", "", "Cyl 6 injector solenoid winding short circuit"},
    // 69: dtErr61
    {"Замыкание обмотки форсунки №7", "", "Cyl 7 injector solenoid winding short circuit"},
    // 70: dtErr62
    {"Замыкание обмотки форсунки №8", "", "Cyl 8 injector solenoid winding short circuit"},
    // 71: dtErr64
    {"Неверное количество меток", "", "Incorrect quantity of labels"},
    // 72: dtWriteProgramQuestion
    {"Записать программу в устройство?", "To write programm in the device?",
     "To write programm in the device?"},
    // 73: dtSendInitPackets
    {"Посылка пакетов согласования", "Send initialization packets", "Send initialization packets"},
    // 74: dtProgrammingBroken
    {"Прграммирование прервано", "Break programming", "Break programming"},
    // 75: dtProgramming
    {"Программирование", "Programming", "Programming"},
    // 76: dtNoAnswer
    {"Нет ответа от устройства", "No answer", "No answer"},
    // 77: dtErrorPort
    {"Ошибка открытия порта", "Error port", "Error port"},
    // 78: dtProgramWritten
    {"Программа записана", "Finish programming", "Finish programming"},
    // 79: dtNoCrcAnswer
    {"Нет подтверждения контрольной суммы", "No CRC answer", "No CRC answer"},
    // 80: dtReadSettingsDone
    {"Чтение установок завершено", "Finish read settings", "Finish read settings"},
    // 81: dtWriteConfig
    {"Запись конфигурации в устройство", "Write configuration to the device",
     "Write configuration to the device"},
    // 82: dtReadConfig
    {"Чтение конфигурации из устройства", "Read configuration from the device",
     "Read configuration from the device"},
    // 83: dtWriteConfigDone
    {"Запись конфигурации в устройство завершена", "Finish write configuration",
     "Finish write configuration"},
    // 84: dtReadConfigDone
    {"Чтение конфигурации из устройства завершена", "Finish read configuration", "Finish read configuration"},
    // 85: dtReadCurrentParamDone
    {"Чтение текущих параметров завершено", "Finish read current param", "Finish read current param"},
    // 86: dtBadPassword
    {"Не верный пароль", "Bad password", "Bad password"},
    // 87: dtReadJournalDone
    {"Чтение журнала завершено", "Read error OK", "Read error OK"},
    // 88: dtJournalCleared
    {"Журнал очищен", "Clear error OK", "Clear error OK"},
    // 89: dtTimeSet
    {"Время установлено", "Set date time OK", "Set date time OK"},
    // 90: dtReadScopeDone
    {"Чтение данных осцилографа завершено", "Read scope OK", "Read scope OK"},
    // 91: dtBlockNumberRead
    {"Номер блока прочитан", "Unit number read", "Unit number read"},
    // 92: dtLabelNamesRead
    {"Названия ярлыков прочитаны", "Label names read", "Label names read"},
    // 93: dtAutoTuneStarted
    {"Автонастройка ограничения дизтоплива запущена", "Diesel fuel limitation auto-tuning started",
     "Diesel fuel limitation auto-tuning started"},
    // 94: dtAutoTuneDone
    {"Автонастройка ограничения дизтоплива завершена", "Diesel fuel limitation auto-tuning finished",
     "Diesel fuel limitation auto-tuning finished"},
    // 95: dtWriteConfigQuestion
    {"Записать конфигурацию в устройство?", "Write configuration to the device?",
     "Write configuration to the device?"},
    // 96: dtWriteSettingsQuestion
    {"Записать установки в устройство?", "To write settings in the device?",
     "To write settings in the device?"},
    // 97: dtBadPasswordWriteQuestion
    {"Неверный пароль!\n\r"
     "Записать установки в устройство?",
     "Bad password!\n\r"
     "To write settings in the device?",
     "Bad password!\n\r"
     "To write settings in the device?"},
    // 98: dtWriteConfirmCaption
    {"Подтверждение записи", "Record warning", "Record warning"},
    // 99: dtReadConfigQuestion
    {"Считать конфигурацию из устройства?", "Read configuration from the device?",
     "Read configuration from the device?"},
    // 100: dtReadSettingsQuestion
    {"Считать установки из устройства?", "Read settings from the device?", "Read settings from the device?"},
    // 101: dtReadConfirmCaption
    {"Подтверждение считывания", "Read warning", "Read warning"},
    // 102: dtClearConfirmCaption
    {"Подтверждение очистки", "Clear table warning", "Clear table warning"},
    // 103: dtUpdateRequired
    {"Требуется обновление", "Update required", "Update required"},
    // 104: dtUpdateFirmware
    {"Обновите версию прошивки блока!", "Update the unit firmware version!",
     "Update the unit firmware version!"},
    // 105: dtUpdateTool
    {"Обновите версию программы настройки для работы с этим блоком!",
     "Update the setup program version to work with this unit!",
     "Update the setup program version to work with this unit!"},
    // 106: dtClearTableQuestion
    {"Очистить содержимое таблицы?", "Clear table?", "Clear table?"},
    // 107: dtError
    {"Ошибка", "Error", "Error"},
    // 108: dtNoLink
    {"Нет связи с устройством!", "No link with the device!", "No link with the device!"},
    // 109: dtNoTurbo
    {"Нет турбины", "No turbo", "No turbo"},
    // 110: dtNoTurboThrottle
    {"Нет турбины, Дросс.заслонка", "No turbo, Throttle valve", "No turbo, Throttle valve"},
    // 111: dtTurboThrottle
    {"Турбина, Дросс.заслонка", "Turbo, Throttle valve", "Turbo, Throttle valve"},
    // 112: dtTurbo
    {"Турбина", "Turbo", "Turbo"},
    // 113: dtInformation
    {"Информация", "Information", "Information"},
    // 114: dtTuneAirSensor
    {"Настройте датчик воздуха по методике для дроссельной заслонки",
     "Tune the air sensor by the procedure for the throttle valve",
     "Tune the air sensor by the procedure for the throttle valve"},
    // 115: dtSettingsError
    {"Ошибка в настройках", "Error in settings", "Error in settings"},
    // 116: dtAirSensorLow
    {"Напряжение с датчика воздуха меньше 0,2В, проверьте датчик и подключение",
     "Air sensor voltage is less than 0.2 V, check the sensor and its connection",
     "Air sensor voltage is less than 0.2 V, check the sensor and its connection"},
    // 117: dtEnterTeeth
    {"Введите правильное количество меток на коленвале!",
     "Enter the correct quantity of labels on the crankshaft!",
     "Enter the correct quantity of labels on the crankshaft!"},
    // 118: dtWarmUpEngine
    {"Прогреть двигатель до температуры ОЖ выше %d град.",
     "Warm up the engine to a water temperature above %d deg.",
     "Warm up the engine to a water temperature above %d deg."},
    // 119: dtBadFolder
    {"Недопустимый каталог", "Invalid folder", "Invalid folder"},
    // 120: dtNoSaveInTip
    {"Нельзя сохранять файл в папку \"Tip\"", "Cannot save the file in the folder \"Tip\"",
     "Cannot save the file in the folder \"Tip\""},
    // 121: dtCamshaft
    {"распредвал", "camshaft", "camshaft"},
    // 122: dtCamOut
    {"вых. распр.", "output", "output"},
    // 123: dtCrankshaft
    {"коленвал", "crankshaft", "crankshaft"},
    // 124: dtCrankOut
    {"вых. колен.", "output", "output"},
    // 125: dtOscilloscope
    {"Осциллограф", "Oscilloscope", "Oscilloscope"},
    // 126: dtPedal
    {"Педаль", "Pedal", "Pedal"},
    // 127: dtAngle
    {"Угол", "Angle", "Angle"},
    // 128: dtRevs
    {"Обороты", "Revs", "Revs"},

    // Messages of this implementation; the Mongolian cell repeats the English text.
    // 129: dtPortPermission
    {"Нет доступа к порту %1: пользователь должен входить в группу dialout (sudo usermod -aG dialout $USER, "
     "затем войти в систему заново)",
     "No access to port %1: the user must be a member of the dialout group (sudo usermod -aG dialout $USER, "
     "then log in again)",
     "No access to port %1: the user must be a member of the dialout group (sudo usermod -aG dialout $USER, "
     "then log in again)"},
    // 130: dtPortNotFound
    {"Порт %1 не найден", "Port %1 not found", "Port %1 not found"},
    // 131: dtPortBusy
    {"Порт %1 занят другой программой", "Port %1 is in use by another program",
     "Port %1 is in use by another program"},
    // 132: dtPortOther
    {"Ошибка порта %1: %2", "Port %1 error: %2", "Port %1 error: %2"},
    // 133: dtLogFolderMoved
    {"Папка программы недоступна для записи; файлы сохраняются в %1",
     "The program folder is not writable; files are saved in %1",
     "The program folder is not writable; files are saved in %1"},
    // 134: dtProjectSaved
    {"Проект сохранён: %1", "Project saved: %1", "Project saved: %1"},
    // 135: dtProjectOpened
    {"Проект открыт: %1", "Project opened: %1", "Project opened: %1"},
    // 136: dtTableSaved
    {"Таблица сохранена: %1", "Table saved: %1", "Table saved: %1"},
    // 137: dtTableLoaded
    {"Таблица загружена: %1", "Table loaded: %1", "Table loaded: %1"},
    // 138: dtPortLost
    {"Порт %1 пропал: устройство отключено", "Port %1 is gone: the device was disconnected",
     "Port %1 is gone: the device was disconnected"},
    // 139: dtExchangeStopped
    {"Обмен прерван", "Exchange stopped", "Exchange stopped"},
    // 140: dtProgramFileBad
    {"Файл программы %1 не прочитан: %2", "The program file %1 was not read: %2",
     "The program file %1 was not read: %2"},
    // 141: dtProgramFileSize
    {"в файле программы должно быть от 1 до 65535 байт, а в нём %1",
     "a program file must hold 1 to 65535 bytes, this one holds %1",
     "a program file must hold 1 to 65535 bytes, this one holds %1"},
    // 142: dtBackupBeforeProgram
    {"Новая программа может сбросить настройки устройства.\n\rПрочитать конфигурацию из устройства и "
     "сохранить её в файл проекта перед заменой программы?",
     "A new program may reset the device's settings.\n\rRead the configuration from the device and save it "
     "to a project file before replacing the program?",
     "A new program may reset the device's settings.\n\rRead the configuration from the device and save it "
     "to a project file before replacing the program?"},
    // 143: dtBackupReadFailed
    {"Конфигурация не прочитана и не сохранена.\n\rЗаменить программу без сохранения конфигурации?",
     "The configuration was not read and not saved.\n\rReplace the program without saving it?",
     "The configuration was not read and not saved.\n\rReplace the program without saving it?"},
    // 144: dtRestoreAfterProgram
    {"Устройство на порту %1 работает с новой программой.\n\rЗаписать в него конфигурацию, сохранённую в "
     "%2?",
     "The device on port %1 runs its new program.\n\rWrite the configuration saved in %2 back to it?",
     "The device on port %1 runs its new program.\n\rWrite the configuration saved in %2 back to it?"},
    // 145: dtNotRegularFile
    {"это не обычный файл", "it is not a regular file", "it is not a regular file"},
    // 146: dtWireOpen
    {"не подкл.", "not conn.", "not conn."},
    // 147: dtWireMinus
    {"минус", "minus", "minus"},
    // 148: dtWirePlus
    {"плюс", "plus", "plus"},
    // 149: dtDiffSetting
    {"%1: %2 → %3", "%1: %2 → %3", "%1: %2 → %3"},
    // 150: dtDiffPasswordChanged
    {"%1: изменён", "%1: changed", "%1: changed"},
    // 151: dtDiffCell
    {"таблица (%1, %2): %3 → %4", "table (%1, %2): %3 → %4", "table (%1, %2): %3 → %4"},
    // 152: dtDiffTableFolded
    {"таблица: %1, больше всего %2 % в (%3, %4)", "table: %1, largest %2 % at (%3, %4)",
     "table: %1, largest %2 % at (%3, %4)"},
    // 153: dtDiffTableMarksOnly
    {"таблица: %1 (заданы или сняты)", "table: %1 (set or unset)", "table: %1 (set or unset)"},
    // 154: dtDiffPoint
    {"%1, точка %2: %3 → %4", "%1, point %2: %3 → %4", "%1, point %2: %3 → %4"},
    // 155: dtDiffProgram
    {"Программа: %1 → %2", "Program: %1 → %2", "Program: %1 → %2"},
    // 156: dtDiffMore
    {"… и ещё %1", "… and %1 more", "… and %1 more"},
    // 157: dtCells1
    {"%1 ячейка", "%1 cell", "%1 cell"},
    // 158: dtCells2
    {"%1 ячейки", "%1 cells", "%1 cells"},
    // 159: dtCells5
    {"%1 ячеек", "%1 cells", "%1 cells"},
    // 160: dtSettings1
    {"%1 установка", "%1 setting", "%1 setting"},
    // 161: dtSettings2
    {"%1 установки", "%1 settings", "%1 settings"},
    // 162: dtSettings5
    {"%1 установок", "%1 settings", "%1 settings"},
    // 163: dtPoints1
    {"%1 точка", "%1 point", "%1 point"},
    // 164: dtPoints2
    {"%1 точки", "%1 points", "%1 points"},
    // 165: dtPoints5
    {"%1 точек", "%1 points", "%1 points"},
    // 166: dtSyncSame
    {"совпадает с устройством", "same as the device", "same as the device"},
    // 167: dtSyncChanged
    {"изменено: %1", "changed: %1", "changed: %1"},
    // 168: dtSyncUnknown
    {"устройство ещё не прочитано", "the device has not been read yet", "the device has not been read yet"},
    // 169: dtWriteChanges
    {"Запись изменит в устройстве:", "The write changes in the device:", "The write changes in the device:"},
    // 170: dtWriteNoChanges
    {"Запись ничего не изменит: устройство содержит то же самое.",
     "The write changes nothing: the device holds the same.",
     "The write changes nothing: the device holds the same."},
    // 171: dtWriteDeviceUnknown
    {"Текущая конфигурация устройства неизвестна: в этом сеансе она ещё не прочитана.",
     "The device's current configuration is unknown: it has not been read in this session.",
     "The device's current configuration is unknown: it has not been read in this session."},
    // 172: dtDetails
    {"Подробно", "Details", "Details"},
    // 173: dtGuardCaption
    {"Несохранённые изменения", "Unsaved changes", "Unsaved changes"},
    // 174: dtGuardLost
    {"«%1» заменит изменения, которые не записаны в устройство и не сохранены в файл:\n\r%2",
     "\"%1\" replaces changes that are neither written to the device nor saved to a file:\n\r%2",
     "\"%1\" replaces changes that are neither written to the device nor saved to a file:\n\r%2"},
    // 175: dtGuardProjectPart
    {"проект: %1", "project: %1", "project: %1"},
    // 176: dtGuardDraftPart
    {"черновик: %1", "draft: %1", "draft: %1"},
    // 177: dtGuardSaveProject
    {"Сохранить проект?", "Save the project?", "Save the project?"},
    // 178: dtGuardSaveTable
    {"Сохранить таблицу?", "Save the table?", "Save the table?"},
    // 179: dtGuardSaveBoth
    {"Сохранить проект и таблицу?", "Save the project and the table?", "Save the project and the table?"},
    // 180: dtGuardClosing
    {"Закрытие программы", "Closing the program", "Closing the program"},
    // 181: dtCancel
    {"Отмена", "Cancel", "Cancel"},
    // 182: dtVerifyPreference
    {"Проверять запись чтением", "Verify a write by reading back", "Verify a write by reading back"},
    // 183: dtVerifySame
    {"Проверка: устройство содержит записанную конфигурацию",
     "Verified: the device holds the configuration written",
     "Verified: the device holds the configuration written"},
    // 184: dtVerifyOther
    {"Проверка не пройдена: устройство содержит не то, что записано:\n\r%1",
     "Verification failed: the device holds something else than was written:\n\r%1",
     "Verification failed: the device holds something else than was written:\n\r%1"},
    // 185: dtVerifyNotRead
    {"Проверка не выполнена: конфигурацию не удалось прочитать из устройства",
     "Not verified: the configuration could not be read from the device",
     "Not verified: the configuration could not be read from the device"},
    // 186: dtHistoryTitle
    {"История сообщений", "Message history", "Message history"},
    // 187: dtHistoryCopy
    {"Копировать всё", "Copy all", "Copy all"},
    // 188: dtHistoryInfo
    {"сообщение", "message", "message"},
    // 189: dtHistoryWarning
    {"предупреждение", "warning", "warning"},
    // 190: dtHistoryError
    {"ошибка", "error", "error"},
    // 191: dtCompareProject
    {"Сравнить с проектом…", "Compare with a project…", "Compare with a project…"},
    // 192: dtCompareTable
    {"Сравнить черновик с таблицей…", "Compare the draft with a table…", "Compare the draft with a table…"},
    // 193: dtCompareEnd
    {"Закончить сравнение", "End the comparison", "End the comparison"},
    // 194: dtCompareShown
    {"Сравнение с %1: %2", "Comparison with %1: %2", "Comparison with %1: %2"},
    // 195: dtCompareEqual
    {"Сравнение с %1: отличий нет", "Comparison with %1: no differences",
     "Comparison with %1: no differences"},
    // 196: dtCompareFileValue
    {"в файле: %1", "in the file: %1", "in the file: %1"},
    // 197: dtCompareNoDevice
    {"Сравнение не с чем: устройство ещё не прочитано",
     "Nothing to compare with: the device has not been read yet",
     "Nothing to compare with: the device has not been read yet"},
    // 198: dtMenuProject
    {"&Проект", "&Project", "&Project"},
    // 199: dtRecentProjects
    {"Недавние проекты", "Recent projects", "Recent projects"},
    // 200: dtOpenFolder
    {"Открыть папку", "Open folder", "Open folder"},
    // 201: dtFolderProjects
    {"Проекты", "Projects", "Projects"},
    // 202: dtFolderStat
    {"Статистика", "Statistics", "Statistics"},
    // 203: dtFolderPictures
    {"Снимки", "Snapshots", "Snapshots"},
    // 204: dtFolderNotOpened
    {"Папку %1 открыть не удалось", "The folder %1 could not be opened", "The folder %1 could not be opened"},
    // 205: dtRecentGone
    {"Файла %1 больше нет", "The file %1 no longer exists", "The file %1 no longer exists"},
    // 206: dtProgramRunsUnconfirmed
    {"Программа записана: подтверждение контрольной суммы не пришло, но устройство уже работает с новой "
     "программой",
     "Program written: the checksum confirmation was lost, but the device already runs the new program",
     "Program written: the checksum confirmation was lost, but the device already runs the new program"},
    // 207: dtProgramStateUnknown
    {"Неизвестно, записана ли программа: контрольная сумма отправлена, но ни загрузчик, ни программа "
     "не ответили. Программа может уже работать; прочитайте устройство, чтобы проверить",
     "Unknown whether the program was written: the checksum was sent, but neither the loader nor the "
     "program answered. The program may be running; read the device to check",
     "Unknown whether the program was written: the checksum was sent, but neither the loader nor the "
     "program answered. The program may be running; read the device to check"},
    // dtNetHostNotFound
    {"%1: узел %2 не найден", "%1: host %2 not found", "%1: host %2 not found"},
    // dtNetRefused
    {"%1: соединение отклонено: на %2 порт %3 никто не принимает соединений",
     "%1: connection refused: nothing accepts connections on %2 port %3",
     "%1: connection refused: nothing accepts connections on %2 port %3"},
    // dtNetNoConnection
    {"%1: нет соединения за %2 мс", "%1: no connection within %2 ms", "%1: no connection within %2 ms"},
    // dtNetNoNegotiation
    {"%1: сервер принял соединение, но не завершил согласование RFC 2217 за %2 мс",
     "%1: the server accepted the connection but did not complete the RFC 2217 negotiation within %2 ms",
     "%1: the server accepted the connection but did not complete the RFC 2217 negotiation within %2 ms"},
    // dtNetNoComPort
    {"%1: сервер не управляет последовательным портом (RFC 2217); для простого потока TCP укажите socket://%2",
     "%1: the server does not control a serial port (RFC 2217); for a plain TCP stream name socket://%2",
     "%1: the server does not control a serial port (RFC 2217); for a plain TCP stream name socket://%2"},
    // dtNetDropped
    {"%1: соединение разорвано", "%1: the connection was dropped", "%1: the connection was dropped"},
    // dtNetOther
    {"%1: ошибка сети: %2", "%1: network error: %2", "%1: network error: %2"},
    // dtLogbookTitle
    {"История устройства", "Device history", "Device history"},
    // dtLogRead
    {"Чтение", "Read", "Read"},
    // dtLogWrite
    {"Запись", "Write", "Write"},
    // dtLogBackup
    {"Чтение перед заменой программы", "Read before program replacement", "Read before program replacement"},
    // dtLogReplacement
    {"Замена программы", "Program replacement", "Program replacement"},
    // dtLogJournalClear
    {"Очистка журнала ошибок", "Error journal clear", "Error journal clear"},
    // dtLogOk
    {"выполнено", "done", "done"},
    // dtLogNoChanges
    {"без изменений", "no changes", "no changes"},
    // dtLogbookTime
    {"Время", "Time", "Time"},
    // dtLogbookOperation
    {"Операция", "Operation", "Operation"},
    // dtLogbookPort
    {"Порт", "Port", "Port"},
    // dtLogbookProgram
    {"Программа", "Program", "Program"},
    // dtLogbookOutcome
    {"Итог", "Outcome", "Outcome"},
    // dtLogbookChanges
    {"Изменения", "Changes", "Changes"},
    // dtLogbookFilter
    {"Фильтр", "Filter", "Filter"},
    // dtLogbookCompareWindow
    {"Сравнить с окном", "Compare with the window", "Compare with the window"},
    // dtLogbookCompareTwo
    {"Сравнить две записи", "Compare two entries", "Compare two entries"},
    // dtLogbookLoad
    {"Загрузить в окно", "Load into the window", "Load into the window"},
    // dtLogbookOpenFolder
    {"Открыть папку", "Open folder", "Open folder"},
    // dtLogbookNothingKept
    {"Эта запись не хранит конфигурацию", "This entry keeps no configuration", "This entry keeps no configuration"},
    // dtLogbookDamagedLines
    {"Строк истории, которые не удалось прочитать: %1", "History lines that could not be read: %1", "History lines that could not be read: %1"},
    // dtLogbookEntryName
    {"запись от %1", "entry of %1", "entry of %1"},
    // dtLogbookEqual
    {"Записи от %1 и %2 не различаются", "The entries of %1 and %2 do not differ", "The entries of %1 and %2 do not differ"},
    // dtLogbookDiffTitle
    {"Различия записей от %1 и %2", "Differences of the entries of %1 and %2", "Differences of the entries of %1 and %2"},
    // dtLogbookLoaded
    {"Загружена запись от %1", "The entry of %1 was loaded", "The entry of %1 was loaded"},
    // dtLogbookNotAdded
    {"Запись в историю устройства не добавлена: %1", "The device history entry was not added: %1", "The device history entry was not added: %1"},
    // dtLogbookSelectTwo
    {"Выберите две записи", "Select two entries", "Select two entries"},
    // dtLogbookSelectOne
    {"Выберите одну запись", "Select one entry", "Select one entry"},
    // dtLogbookCount
    {"Записей: %1", "Entries: %1", "Entries: %1"},
    // dtReportMenu
    {"Отчёт об установке…", "Installation report…", "Installation report…"},
    // dtReportTitle
    {"Отчёт об установке", "Installation report", "Installation report"},
    // dtReportVehicle
    {"Автомобиль (марка и модель)", "Vehicle (make and model)", "Vehicle (make and model)"},
    // dtReportVin
    {"VIN", "VIN", "VIN"},
    // dtReportPlate
    {"Госномер", "Registration plate", "Registration plate"},
    // dtReportOdometer
    {"Пробег", "Odometer", "Odometer"},
    // dtReportCustomer
    {"Заказчик", "Customer", "Customer"},
    // dtReportWorkshop
    {"Мастерская", "Workshop", "Workshop"},
    // dtReportInstaller
    {"Установщик", "Installer", "Installer"},
    // dtReportNote
    {"Примечание", "Note", "Note"},
    // dtReportSavePdf
    {"Сохранить PDF…", "Save PDF…", "Save PDF…"},
    // dtReportPrint
    {"Печать…", "Print…", "Print…"},
    // dtReportDate
    {"Дата и время", "Date and time", "Date and time"},
    // dtReportVersion
    {"Версия программы", "Tool version", "Tool version"},
    // dtReportPort
    {"Порт", "Port", "Port"},
    // dtReportProgram
    {"Программа устройства", "Device program", "Device program"},
    // dtReportSource
    {"Источник", "Source", "Source"},
    // dtReportSettings
    {"Настройки", "Settings", "Settings"},
    // dtReportCharacteristic
    {"Характеристика", "Characteristic", "Characteristic"},
    // dtReportJournal
    {"Журнал ошибок", "Error journal", "Error journal"},
    // dtReportJournalEmpty
    {"Журнал ошибок пуст", "The error journal is empty", "The error journal is empty"},
    // dtReportRecording
    {"Запись поездки", "Drive recording", "Drive recording"},
    // dtReportDuration
    {"Длительность", "Duration", "Duration"},
    // dtReportSaved
    {"Отчёт сохранён в %1", "The report was saved to %1", "The report was saved to %1"},
    // dtReportPrinted
    {"Отчёт отправлен на печать", "The report was sent to the printer", "The report was sent to the printer"},
    // dtReportPage
    {"Страница %1", "Page %1", "Page %1"},
    // dtReportSignature
    {"Подпись установщика", "Installer's signature", "Installer's signature"},
    // dtReportYes
    {"да", "yes", "yes"},
    // dtReportNo
    {"нет", "no", "no"},
};

// The first dimension of kTexts is deduced from its initializers, so std::size counts the rows
// actually written. Dict bounds its row index by dtCount, so the number of enumerators and the
// number of rows must agree. If they differ, the build stops here instead of Dict reading past the
// last row or leaving the last ids without a text. Only the count is checked: a row added in one
// place and dropped in another would pass, and the fixed positions below narrow that down.
static_assert(std::size(kTexts) == dtCount, "one row per TTextId");
// A few fixed positions of the table, so that an entry lost or added in the enumeration
// shows up here rather than as a wrong text on screen.
static_assert(dtErr10 == 29 && dtErr4D == 52 && dtErr64 == 71);
// Together with the line above, these pin sample positions of the first block. The error rows run
// from dtErr10 at 29 to dtErr64 at 71, and the device exchange messages start at 72. An enumerator
// lost before dtErr64 would make it 70, and the check would fail at compile time instead of every
// later id silently showing the text of its neighbour one row further on.
static_assert(dtWriteProgramQuestion == 72 && dtNoCrcAnswer == 79 && dtWriteConfirmCaption == 98);
// dtRevs at 128 and dtFixedCount at 129 fix the end of the first block as rows 0 to 128. The rows
// after it, from dtPortPermission on, carry no index comments. For them only the count check above
// guards the match between enumerators and rows, so a new text has to be added in the same place
// in both.
static_assert(dtNoSaveInTip == 120 && dtRevs == 128 && dtFixedCount == 129);

// The process-wide language read by CurrentLang and by the one-argument Dict. It starts as lRus,
// so every text is Russian until SetCurrentLang accepts another value. std::atomic makes a load
// and a store from different threads well defined. With relaxed order only this one value is kept
// consistent: nothing else written before a store is guaranteed to be seen together with it.
std::atomic<TLangValue> gCurrentLang{lRus};

} // namespace

// Gives the language last accepted by SetCurrentLang, or lRus if none was.
TLangValue CurrentLang() {
    // A relaxed load returns some stored value without ordering any other memory, which is enough
    // because the value alone selects a column.
    return gCurrentLang.load(std::memory_order_relaxed);
}

// Accepts only lRus through lEng. That is the range Dict can index, since kTexts has one column
// per language in TLangValue order.
void SetCurrentLang(TLangValue ALang) {
    // Any other value returns with no change and no report, so the previous language stays. A
    // caller that needs to know whether the switch happened has to read CurrentLang afterwards.
    if (ALang < lRus || ALang > lEng)
        return;
    // From here on, every Dict call without a language, and every DictShown call, reads the new
    // column. Texts fetched earlier are not touched.
    gCurrentLang.store(ALang, std::memory_order_relaxed);
}

// The TTextId is the row and the TLangValue is the column, so the lookup is correct only while the
// cells stay in TLangValue order. For example, Dict(dtYes, lEng) reads row 1, column 2 and gives
// "Yes". Dict(dtErr34, lEng) reads an empty cell and gives an empty string. There is no fallback
// to another language, so the caller sees the gap as it is.
QString Dict(TTextId AId, TLangValue ALang) {
    // An id below zero or at dtCount and beyond, or a language outside lRus to lEng, gives an
    // empty QString instead of indexing outside kTexts. As with an empty cell, isEmpty is true. A
    // wrong id therefore shows up as a blank text rather than as a crash.
    if (AId < 0 || AId >= dtCount || ALang < lRus || ALang > lEng)
        return QString();
    // QString::fromUtf8 decodes the cell on every call, so each call returns a new string.
    // Characters such as "°C", "→" and "…" come through only because the cells are UTF-8 bytes.
    // Placeholders are left as stored: the first block uses printf-style %s and %d, the later rows
    // use %1, %2 and so on. Filling them in is left to the caller.
    return QString::fromUtf8(kTexts[AId][ALang]);
}

// The same lookup in the language current at the moment of the call. A text fetched before a
// SetCurrentLang keeps the old language, so anything that holds on to a fetched text has to fetch
// it again after a switch.
QString Dict(TTextId AId) {
    // The language is read once, so one call never mixes columns even if another thread switches
    // meanwhile.
    return Dict(AId, CurrentLang());
}

// Like Dict(AId), but for display. Multi-line texts are stored with LF CR between lines, and this
// turns each such pair into one line break. For example, English dtBadPasswordWriteQuestion, "Bad
// password!\n\rTo write settings in the device?", becomes two lines. The "\n\r\n\r" before the
// question in dtSaveChangesQuestion becomes "\n\n", which leaves an empty line.
QString DictShown(TTextId AId) {
    QString Text = Dict(AId);
    // Only the exact pair LF followed by CR is replaced; a lone LF, a lone CR or a CR LF pair
    // stays as it is. Each pair shrinks to its own LF, so the replacement cannot create a new pair
    // from neighbouring characters. A text without such pairs, and the empty string from a bad id,
    // come back unchanged.
    Text.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    return Text;
}
