<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
<context>
    <name>TConfigDataSource</name>
    <message>
        <source>График</source>
        <translation>Characteristic</translation>
    </message>
    <message>
        <source>Шкала оборотов 3D</source>
        <translation>3D engine-speed scale</translation>
    </message>
    <message>
        <source>Желтый</source>
        <translation>Yellow</translation>
    </message>
    <message>
        <source>Синий</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>Серый</source>
        <translation>Gray</translation>
    </message>
    <message>
        <source>Доп. Выход (коричневый без экрана)</source>
        <translation>Additional output (plain brown)</translation>
    </message>
    <message>
        <source>Дополнительно</source>
        <translation>Additional</translation>
    </message>
    <message>
        <source>Пароль чтения и записи в устройство</source>
        <translation>Password for reading and writing the device</translation>
    </message>
    <message>
        <source>1D - выход в % от входа</source>
        <translation>1D - output in % of input</translation>
    </message>
    <message>
        <source>2D - выход в % от входа и от желтого</source>
        <translation>2D - output in % of input and yellow</translation>
    </message>
    <message>
        <source>2D - выход в % от входа и от оборотов</source>
        <translation>2D - output in % of input and engine speed</translation>
    </message>
    <message>
        <source>3D - выход в % от входа и от желтого и от оборотов</source>
        <translation>3D - output in % of input, yellow and engine speed</translation>
    </message>
    <message>
        <source>600 - 2200</source>
        <translation>600 - 2200</translation>
    </message>
    <message>
        <source>600 - 3800</source>
        <translation>600 - 3800</translation>
    </message>
    <message>
        <source>600 - 7000</source>
        <translation>600 - 7000</translation>
    </message>
    <message>
        <source>Уровень, для 0%, В</source>
        <translation>Level for 0%, V</translation>
    </message>
    <message>
        <source>Уровень, для 100%, В</source>
        <translation>Level for 100%, V</translation>
    </message>
    <message>
        <source>Включение обмана по плюсу</source>
        <translation>Emulation on at plus</translation>
    </message>
    <message>
        <source>Включение обмана по минусу</source>
        <translation>Emulation on at minus</translation>
    </message>
    <message>
        <source>Постоянное включение</source>
        <translation>Always on</translation>
    </message>
    <message>
        <source>Другое</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>Холостой ход если плюс</source>
        <translation>Idle when plus</translation>
    </message>
    <message>
        <source>Холостой ход если минус</source>
        <translation>Idle when minus</translation>
    </message>
    <message>
        <source>Повтор выхода</source>
        <translation>Repeat of output</translation>
    </message>
    <message>
        <source>Половина выхода</source>
        <translation>Half of output</translation>
    </message>
    <message>
        <source>Инверсия выхода</source>
        <translation>Inverted output</translation>
    </message>
    <message>
        <source>Сигнал</source>
        <translation>Signal</translation>
    </message>
    <message>
        <source>Количество зубов</source>
        <translation>Number of teeth</translation>
    </message>
    <message>
        <source>Другое1</source>
        <translation>Other 1</translation>
    </message>
    <message>
        <source>Другое 2, В</source>
        <translation>Other 2, V</translation>
    </message>
    <message>
        <source>Пароль до 8 знаков</source>
        <translation>Password, up to 8 characters</translation>
    </message>
    <message>
        <source>с коленвала</source>
        <translation>from crankshaft</translation>
    </message>
    <message>
        <source>с распредвала</source>
        <translation>from camshaft</translation>
    </message>
</context>
<context>
    <name>TCoverageLegend</name>
    <message>
        <source>не было</source>
        <translation>never</translation>
    </message>
    <message>
        <source>%1 с; всего %2 с</source>
        <translation>%1 s; in all %2 s</translation>
    </message>
</context>
<context>
    <name>TJournalTable</name>
    <message>
        <source>№</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>Время</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Код</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Описание</source>
        <translation>Description</translation>
    </message>
</context>
<context>
    <name>TLanguageSwitch</name>
    <message>
        <source>Язык</source>
        <translation>Language</translation>
    </message>
</context>
<context>
    <name>TLimitCurve</name>
    <message>
        <source>Загружаемый график 1D</source>
        <translation>Loadable chart 1D</translation>
    </message>
    <message>
        <source>Загружаемый график 2D Желтый</source>
        <translation>Loadable chart 2D Yellow</translation>
    </message>
    <message>
        <source>Загружаемый график 2D Обороты</source>
        <translation>Loadable chart 2D Speed</translation>
    </message>
</context>
<context>
    <name>TLiveParamsPanel</name>
    <message>
        <source>Основные</source>
        <translation>Main</translation>
    </message>
    <message>
        <source>Выход, В:</source>
        <translation>Output, V:</translation>
    </message>
    <message>
        <source>Вход, В:</source>
        <translation>Input, V:</translation>
    </message>
    <message>
        <source>Доп.Вых, В:</source>
        <translation>Add. out, V:</translation>
    </message>
    <message>
        <source>Желтый, В:</source>
        <translation>Yellow, V:</translation>
    </message>
    <message>
        <source>Желтый, %:</source>
        <translation>Yellow, %:</translation>
    </message>
    <message>
        <source>Обороты:</source>
        <translation>Engine speed:</translation>
    </message>
    <message>
        <source>Дополнительные</source>
        <translation>Additional</translation>
    </message>
    <message>
        <source>Синий:</source>
        <translation>Blue:</translation>
    </message>
    <message>
        <source>Серый:</source>
        <translation>Gray:</translation>
    </message>
    <message>
        <source>Информация о прошивке:</source>
        <translation>Firmware information:</translation>
    </message>
    <message>
        <source>нет связи</source>
        <translation>no link</translation>
    </message>
</context>
<context>
    <name>TNetworkPortDialog</name>
    <message>
        <source>Сетевой порт</source>
        <translation>Network port</translation>
    </message>
    <message>
        <source>RFC 2217 (ser2net, сетевой сервер COM-портов)</source>
        <translation>RFC 2217 (ser2net, network serial server)</translation>
    </message>
    <message>
        <source>Поток TCP (Wi-Fi мост)</source>
        <translation>TCP stream (Wi-Fi bridge)</translation>
    </message>
    <message>
        <source>Вид</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>Узел</source>
        <translation>Host</translation>
    </message>
    <message>
        <source>Порт TCP</source>
        <translation>TCP port</translation>
    </message>
    <message>
        <source>Соединение не защищено и не требует пароля: к удалённому устройству подключайтесь через туннель SSH (ssh -L 3333:localhost:3333 …), а ser2net пусть слушает только localhost.</source>
        <translation>The connection is neither encrypted nor password-protected: reach a distant device through an SSH tunnel (ssh -L 3333:localhost:3333 …), and let ser2net listen on localhost only.</translation>
    </message>
</context>
<context>
    <name>TPasswordOffer</name>
    <message>
        <source>Устройство не принимает пароль. Введите пароль устройства (не более %1 знаков):</source>
        <translation>The device does not accept the password. Type the device&apos;s password (at most %1 characters):</translation>
    </message>
</context>
<context>
    <name>TProgramPage</name>
    <message>
        <source>Записать программу в Tarvel</source>
        <translation>Write the program into Tarvel</translation>
    </message>
    <message>
        <source>Открыть программу</source>
        <translation>Open program</translation>
    </message>
    <message>
        <source>Сохранить проект</source>
        <translation>Save project</translation>
    </message>
    <message>
        <source>устройство на порту %1 не ответило в течение %2 с после замены программы</source>
        <translation>the device on port %1 did not answer within %2 s after the program was replaced</translation>
    </message>
    <message>
        <source>Конфигурация прочитана из устройства, но не сохранена: сохранение в файл отменено. Она осталась в окне, и её можно сохранить командой «Сохранить проект».
Заменить программу без сохранённой копии конфигурации?</source>
        <translation>The configuration was read from the device but not saved: saving to a file was cancelled. It is in the window and can be saved with &quot;Save project&quot;.
Replace the program without a saved copy of the configuration?</translation>
    </message>
    <message>
        <source>Конфигурация прочитана из устройства, но в файл %1 не сохранена. Она осталась в окне, и её можно сохранить командой «Сохранить проект».
Заменить программу без сохранённой копии конфигурации?</source>
        <translation>The configuration was read from the device but not saved to %1. It is in the window and can be saved with &quot;Save project&quot;.
Replace the program without a saved copy of the configuration?</translation>
    </message>
    <message>
        <source>ответило устройство на другом порту (%1)</source>
        <translation>a device answered on another port (%1)</translation>
    </message>
    <message>
        <source>Возврат сохранённой конфигурации</source>
        <translation>Write back the kept configuration</translation>
    </message>
    <message>
        <source>Конфигурация не записана обратно: %1. Она сохранена в %2.</source>
        <translation>The configuration was not written back: %1. It is kept in %2.</translation>
    </message>
    <message>
        <source>В окне есть данные, не прочитанные из устройства и не записанные в него: чтение заменит их тем, что хранит устройство. Вернуть их можно командой «Правка» → «Отменить» (Ctrl+Z).</source>
        <translation>The window holds data neither read from the device nor written to it: the read replaces them with what the device holds. Edit → Undo (Ctrl+Z) brings them back.</translation>
    </message>
    <message>
        <source>Программа не заменена: нет сохранённой копии конфигурации</source>
        <translation>The program was not replaced: no saved copy of the configuration</translation>
    </message>
    <message>
        <source>устройство не отвечает, конфигурация не прочитана</source>
        <translation>the device does not answer, the configuration was not read</translation>
    </message>
    <message>
        <source>конфигурация не прочитана (%1)</source>
        <translation>the configuration was not read (%1)</translation>
    </message>
    <message>
        <source>чтение конфигурации прервано другой командой</source>
        <translation>another command took the place of the configuration read</translation>
    </message>
    <message>
        <source>Программа не заменена: %1</source>
        <translation>The program was not replaced: %1</translation>
    </message>
    <message>
        <source>связь с устройством потеряна</source>
        <translation>the link to the device was lost</translation>
    </message>
    <message>
        <source>связь с устройством потеряна (%1)</source>
        <translation>the link to the device was lost (%1)</translation>
    </message>
    <message>
        <source>окно обмена закрыто</source>
        <translation>the transfer window was closed</translation>
    </message>
    <message>
        <source>Программа не записана: %1. Запустите запись снова; устройство, оставшееся в загрузчике, найдёт поиск загрузчика.</source>
        <translation>The program was not written: %1. Start the write again; a device left in its loader is found by the loader search.</translation>
    </message>
    <message>
        <source>Файл программы (выбирается кнопкой «…»):</source>
        <translation>Program file (chosen with the “…” button):</translation>
    </message>
    <message>
        <source>%1 байт</source>
        <translation>%1 bytes</translation>
    </message>
    <message>
        <source>Устройство не отвечает.</source>
        <translation>The device does not answer.</translation>
    </message>
    <message>
        <source>Устройство не отвечает; последним оно отвечало на порту %1.</source>
        <translation>The device does not answer; it last answered on the port %1.</translation>
    </message>
    <message>
        <source>Порт %1: отвечает другое устройство, чем прочитанное с порта %2; его программа не прочитана.</source>
        <translation>Port %1: another device answers than the one read from the port %2; its program has not been read.</translation>
    </message>
    <message>
        <source>Порт %1: устройство, программа которого ещё не прочитана.</source>
        <translation>Port %1: a device whose program has not been read yet.</translation>
    </message>
    <message>
        <source>Порт %1: устройство с программой «%2».</source>
        <translation>Port %1: the device with the program “%2”.</translation>
    </message>
    <message>
        <source>Программа не заменена: загрузчик не искали</source>
        <translation>The program was not replaced: the loader was not looked for</translation>
    </message>
    <message>
        <source>Программа не заменена: замена отменена</source>
        <translation>The program was not replaced: the replacement was cancelled</translation>
    </message>
    <message>
        <source>устройство не отвечает: искать загрузчик на всех портах?</source>
        <translation>the device does not answer: look for the loader on every port?</translation>
    </message>
</context>
<context>
    <name>TSchemaView</name>
    <message>
        <source>транзистор</source>
        <translation>transistor</translation>
    </message>
    <message>
        <source>АЦП</source>
        <translation>ADC</translation>
    </message>
    <message>
        <source>Микро-
контроллер</source>
        <translation>Micro-
controller</translation>
    </message>
    <message>
        <source>ЦАП</source>
        <translation>DAC</translation>
    </message>
    <message>
        <source>Питание</source>
        <translation>Power supply</translation>
    </message>
    <message>
        <source>сквозной канал</source>
        <translation>pass-through channel</translation>
    </message>
    <message>
        <source>Вход: белый экранированный, 0–5 В</source>
        <translation>Input: white shielded, 0–5 V</translation>
    </message>
    <message>
        <source>Желтый, 0–10 В</source>
        <translation>Yellow, 0–10 V</translation>
    </message>
    <message>
        <source>Синий, 0–24 В</source>
        <translation>Blue, 0–24 V</translation>
    </message>
    <message>
        <source>Серый, 0–24 В</source>
        <translation>Gray, 0–24 V</translation>
    </message>
    <message>
        <source>Белый: датчик Холла, импульсы</source>
        <translation>White: Hall sensor, pulses</translation>
    </message>
    <message>
        <source>Красный: питание +</source>
        <translation>Red: supply +</translation>
    </message>
    <message>
        <source>Черный: масса</source>
        <translation>Black: ground</translation>
    </message>
    <message>
        <source>Выход: коричневый экранированный, 0–5 В</source>
        <translation>Output: brown shielded, 0–5 V</translation>
    </message>
    <message>
        <source>Доп. выход: коричневый, 0–5 В</source>
        <translation>Additional output: brown, 0–5 V</translation>
    </message>
    <message>
        <source>Зеленый: выход транзисторного ключа</source>
        <translation>Green: transistor switch output</translation>
    </message>
    <message>
        <source>Блок-схема устройства и подключение проводов</source>
        <translation>Block diagram of the device and its wiring</translation>
    </message>
</context>
<context>
    <name>TSettingsDelegate</name>
    <message>
        <source>Знак «%1» нельзя записать в пароль устройства: пароль хранится в кодировке Windows-1251 (латинские и русские буквы, цифры, знаки препинания)</source>
        <translation>The character &quot;%1&quot; cannot be stored in the device password: the password is kept in the Windows-1251 encoding (Latin and Russian letters, digits, punctuation)</translation>
    </message>
</context>
<context>
    <name>TSurfacePlot</name>
    <message>
        <source>Желтый</source>
        <translation>Yellow</translation>
    </message>
</context>
<context>
    <name>TfmMain</name>
    <message>
        <source>Обмен</source>
        <translation>Exchange</translation>
    </message>
    <message>
        <source>Параметры обмена</source>
        <translation>Exchange parameters</translation>
    </message>
    <message>
        <source>COM Порт</source>
        <translation>COM port</translation>
    </message>
    <message>
        <source>Автоопределение порта</source>
        <translation>Detect port automatically</translation>
    </message>
    <message>
        <source>Справка</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>О программе</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Текущие параметры</source>
        <translation>Current parameters</translation>
    </message>
    <message>
        <source>Установки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Черновик</source>
        <translation>Draft</translation>
    </message>
    <message>
        <source>3D Интерполяция</source>
        <translation>3D Interpolation</translation>
    </message>
    <message>
        <source>Загружаемый график 3D</source>
        <translation>Loadable chart 3D</translation>
    </message>
    <message>
        <source>Загружаемый график 1D</source>
        <translation>Loadable chart 1D</translation>
    </message>
    <message>
        <source>Загружаемый график 2D Желтый</source>
        <translation>Loadable chart 2D Yellow</translation>
    </message>
    <message>
        <source>Загружаемый график 2D Обороты</source>
        <translation>Loadable chart 2D Speed</translation>
    </message>
    <message>
        <source>Проект</source>
        <translation>Project</translation>
    </message>
    <message>
        <source>Сохранить проект</source>
        <translation>Save project</translation>
    </message>
    <message>
        <source>Открыть проект</source>
        <translation>Open project</translation>
    </message>
    <message>
        <source>Записать в устройство</source>
        <translation>Write to device</translation>
    </message>
    <message>
        <source>Прочитать из устройства</source>
        <translation>Read from device</translation>
    </message>
    <message>
        <source>Конфигурация</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>Перенос в черновик</source>
        <translation>Copy to draft</translation>
    </message>
    <message>
        <source>Таблица</source>
        <translation>Table</translation>
    </message>
    <message>
        <source>Очистить черновик</source>
        <translation>Clear draft</translation>
    </message>
    <message>
        <source>Сохранить таблицу</source>
        <translation>Save table</translation>
    </message>
    <message>
        <source>Загрузить таблицу</source>
        <translation>Load table</translation>
    </message>
    <message>
        <source>      1D      </source>
        <translation>      1D      </translation>
    </message>
    <message>
        <source>2D Желтый</source>
        <translation>2D Yellow</translation>
    </message>
    <message>
        <source>2D Обороты</source>
        <translation>2D Speed</translation>
    </message>
    <message>
        <source>      3D      </source>
        <translation>      3D      </translation>
    </message>
    <message>
        <source>Схема</source>
        <translation>Diagram</translation>
    </message>
    <message>
        <source>Замена программы</source>
        <translation>Program update</translation>
    </message>
    <message>
        <source>Журнал ошибок</source>
        <translation>Error journal</translation>
    </message>
    <message>
        <source>3D График</source>
        <translation>3D Chart</translation>
    </message>
    <message>
        <source>&amp;Правка</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>Выделить все ячейки</source>
        <translation>Select all cells</translation>
    </message>
    <message>
        <source>Копировать</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Вставить</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>Интерполировать по строкам</source>
        <translation>Interpolate along rows</translation>
    </message>
    <message>
        <source>Интерполировать по столбцам</source>
        <translation>Interpolate along columns</translation>
    </message>
    <message>
        <source>Сгладить</source>
        <translation>Smooth</translation>
    </message>
    <message>
        <source>Отмечать изменённые ячейки</source>
        <translation>Mark changed cells</translation>
    </message>
    <message>
        <source>Статистика</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>Осциллограф</source>
        <translation>Oscilloscope</translation>
    </message>
    <message>
        <source>Журнал</source>
        <translation>Journal</translation>
    </message>
    <message>
        <source>Осц.</source>
        <translation>Osc.</translation>
    </message>
    <message>
        <source>Снимок</source>
        <translation>Snapshot</translation>
    </message>
    <message>
        <source>Коды ошибок</source>
        <translation>Error codes</translation>
    </message>
    <message>
        <source>Считать коды ошибок</source>
        <translation>Read error codes</translation>
    </message>
    <message>
        <source>Очистить коды ошибок</source>
        <translation>Clear error codes</translation>
    </message>
    <message>
        <source>Снимок сохранён: %1</source>
        <translation>Snapshot saved: %1</translation>
    </message>
    <message>
        <source>Отменить</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Повторить</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>Настройка Tarvel
Версия %1

Qt %2</source>
        <translation>Tarvel setup
Version %1

Qt %2</translation>
    </message>
    <message>
        <source>Коды журнала ошибок устройства:</source>
        <translation>Codes of the device&apos;s error journal:</translation>
    </message>
    <message>
        <source>&amp;Команды</source>
        <translation>&amp;Commands</translation>
    </message>
    <message>
        <source>Масштаб</source>
        <translation>Scale</translation>
    </message>
    <message>
        <source>Выбрать файл программы</source>
        <translation>Choose the program file</translation>
    </message>
    <message>
        <source>Стереть журнал ошибок устройства? Его записи будут удалены без возврата.</source>
        <translation>Erase the device&apos;s error journal? Its records are deleted for good.</translation>
    </message>
    <message>
        <source>Отменить изменения после чтения или записи (кроме черновика)</source>
        <translation>Discard changes since the last read or write (the draft stays)</translation>
    </message>
    <message>
        <source>Покрытие</source>
        <translation>Coverage</translation>
    </message>
    <message>
        <source>Где и сколько работал двигатель по записи статистики</source>
        <translation>Where and how long the engine ran, from the statistics recording</translation>
    </message>
    <message>
        <source>Сетевой порт…</source>
        <translation>Network port…</translation>
    </message>
    <message>
        <source>Отменить: %1</source>
        <translation>Undo: %1</translation>
    </message>
    <message>
        <source>Повторить: %1</source>
        <translation>Redo: %1</translation>
    </message>
</context>
<context>
    <name>TfrJournal</name>
    <message>
        <source>Журнал устройства, %1 байт (смещение, адрес в устройстве, данные):</source>
        <translation>Device journal, %1 bytes (offset, device address, data):</translation>
    </message>
</context>
<context>
    <name>TfrLimitChart</name>
    <message>
        <source>Вход, В</source>
        <translation>Input, V</translation>
    </message>
    <message>
        <source>Желтый, %</source>
        <translation>Yellow, %</translation>
    </message>
    <message>
        <source>Обороты</source>
        <translation>Engine speed</translation>
    </message>
    <message>
        <source>Выход, % от входа</source>
        <translation>Output, % of input</translation>
    </message>
</context>
<context>
    <name>TfrStat</name>
    <message>
        <source>0, В</source>
        <translation>0, V</translation>
    </message>
    <message>
        <source>Вход, В</source>
        <translation>Input, V</translation>
    </message>
    <message>
        <source>Выход, В</source>
        <translation>Output, V</translation>
    </message>
    <message>
        <source>Доп.выход, В</source>
        <translation>Add. output, V</translation>
    </message>
    <message>
        <source>Желтый, %</source>
        <translation>Yellow, %</translation>
    </message>
    <message>
        <source>Обороты</source>
        <translation>Engine speed</translation>
    </message>
    <message>
        <source>Синий</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>Серый</source>
        <translation>Gray</translation>
    </message>
    <message>
        <source>Минимум … максимум между метками</source>
        <translation>Minimum … maximum between the markers</translation>
    </message>
    <message>
        <source>Средние значения</source>
        <translation>Average values</translation>
    </message>
    <message>
        <source>Метка от</source>
        <translation>Marker from</translation>
    </message>
    <message>
        <source>Метка до</source>
        <translation>Marker to</translation>
    </message>
    <message>
        <source>Сохранить статистику</source>
        <translation>Save statistics</translation>
    </message>
    <message>
        <source>Загрузить статистику</source>
        <translation>Load statistics</translation>
    </message>
    <message>
        <source>Запустить статистику</source>
        <translation>Start statistics</translation>
    </message>
    <message>
        <source>Остановить статистику</source>
        <translation>Stop statistics</translation>
    </message>
    <message>
        <source>Пауза статистики</source>
        <translation>Pause statistics</translation>
    </message>
    <message>
        <source>Повтор записи</source>
        <translation>Replay recording</translation>
    </message>
    <message>
        <source>Пуск и пауза повтора (пробел)</source>
        <translation>Play / pause the replay (Space)</translation>
    </message>
    <message>
        <source>Скорость повтора: %1×</source>
        <translation>Replay speed: %1×</translation>
    </message>
    <message>
        <source>Пуск/пауза</source>
        <translation>Play/pause</translation>
    </message>
</context>
<context>
    <name>TfrSurface</name>
    <message>
        <source>Интерполяция</source>
        <translation>Interpolation</translation>
    </message>
    <message>
        <source>Перенос в загружаемый график</source>
        <translation>Move to the loadable chart</translation>
    </message>
    <message>
        <source>Масштаб</source>
        <translation>Scale</translation>
    </message>
</context>
<context>
    <name>TfrmTrans</name>
    <message>
        <source>Обмен</source>
        <translation>Exchange</translation>
    </message>
    <message>
        <source>Прервать</source>
        <translation>Stop</translation>
    </message>
</context>
</TS>
