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
</context>
</TS>
