/*
 * Presents the device settings record as a two-level Qt item model: eight category rows, each
 * holding editor rows with a caption column and a value column. Each editor row has one global
 * item number. kCategoryFirst maps items to categories and back, and ChoiceOf, VoltsFieldOf and
 * IntegerFieldOf map an item to its field and its editor kind. Reads and writes go straight to the
 * shared TConfigRecord. Most writes end in NotifyChanged, which refreshes the value columns,
 * reports the scale to the axis callback, and emits the settings and password signals.
 */
#include "ConfigDataSource.h"

#include "AnsiText.h"
#include "UserNumber.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr const char* kContext = "TConfigDataSource";

// First editor item of each category; the last entry closes the last category.
constexpr std::array<int, TConfigDataSource::kCategoryCount + 1> kCategoryFirst = {0,  4,  7,  9, 13,
                                                                                   16, 20, 24, 25};

// Indexed by category. QT_TRANSLATE_NOOP only marks the texts; Translated looks them up on each
// fetch, so captions follow the current language.
constexpr std::array<const char*, TConfigDataSource::kCategoryCount> kCategoryCaptions = {
    QT_TRANSLATE_NOOP("TConfigDataSource", "График"),
    QT_TRANSLATE_NOOP("TConfigDataSource", "Шкала оборотов 3D"),
    QT_TRANSLATE_NOOP("TConfigDataSource", "Желтый"),
    QT_TRANSLATE_NOOP("TConfigDataSource", "Синий"),
    QT_TRANSLATE_NOOP("TConfigDataSource", "Серый"),
    QT_TRANSLATE_NOOP("TConfigDataSource", "Доп. Выход (коричневый без экрана)"),
    QT_TRANSLATE_NOOP("TConfigDataSource", "Дополнительно"),
    QT_TRANSLATE_NOOP("TConfigDataSource", "Пароль чтения и записи в устройство"),
};

// Indexed by global item number, in the order kCategoryFirst divides them. The three Другое at 12,
// 15 and 19 are distinct items with the same text.
constexpr std::array<const char*, TConfigDataSource::kItemCount> kItemCaptions = {
    QT_TRANSLATE_NOOP("TConfigDataSource", "1D - выход в % от входа"),
    QT_TRANSLATE_NOOP("TConfigDataSource", "2D - выход в % от входа и от желтого"),
    QT_TRANSLATE_NOOP("TConfigDataSource", "2D - выход в % от входа и от оборотов"),
    QT_TRANSLATE_NOOP("TConfigDataSource", "3D - выход в % от входа и от желтого и от оборотов"),
    QT_TRANSLATE_NOOP("TConfigDataSource", "600 - 2200"),
    QT_TRANSLATE_NOOP("TConfigDataSource", "600 - 3800"),
    QT_TRANSLATE_NOOP("TConfigDataSource", "600 - 7000"),
    QT_TRANSLATE_NOOP("TConfigDataSource", "Уровень, для 0%, В"),
    QT_TRANSLATE_NOOP("TConfigDataSource", "Уровень, для 100%, В"),
    QT_TRANSLATE_NOOP("TConfigDataSource", "Включение обмана по плюсу"),
    QT_TRANSLATE_NOOP("TConfigDataSource", "Включение обмана по минусу"),
    QT_TRANSLATE_NOOP("TConfigDataSource", "Постоянное включение"),
    QT_TRANSLATE_NOOP("TConfigDataSource", "Другое"),
    QT_TRANSLATE_NOOP("TConfigDataSource", "Холостой ход если плюс"),
    QT_TRANSLATE_NOOP("TConfigDataSource", "Холостой ход если минус"),
    QT_TRANSLATE_NOOP("TConfigDataSource", "Другое"),
    QT_TRANSLATE_NOOP("TConfigDataSource", "Повтор выхода"),
    QT_TRANSLATE_NOOP("TConfigDataSource", "Половина выхода"),
    QT_TRANSLATE_NOOP("TConfigDataSource", "Инверсия выхода"),
    QT_TRANSLATE_NOOP("TConfigDataSource", "Другое"),
    QT_TRANSLATE_NOOP("TConfigDataSource", "Сигнал"),
    QT_TRANSLATE_NOOP("TConfigDataSource", "Количество зубов"),
    QT_TRANSLATE_NOOP("TConfigDataSource", "Другое1"),
    QT_TRANSLATE_NOOP("TConfigDataSource", "Другое 2, В"),
    QT_TRANSLATE_NOOP("TConfigDataSource", "Пароль до 8 знаков"),
};

// Both are entries of the item 20 list. The untranslated crankshaft text is also compared when a
// text is stored.
constexpr const char* kCrankshaft = QT_TRANSLATE_NOOP("TConfigDataSource", "с коленвала");
constexpr const char* kCamshaft = QT_TRANSLATE_NOOP("TConfigDataSource", "с распредвала");

// Looks AText up in the TConfigDataSource context; a text without a translation comes back as
// given.
QString Translated(const char* AText) {
    return QCoreApplication::translate(kContext, AText);
}

// A check box of a group: checked when the field holds the item's option number.
struct TChoice {
    // Member pointer to the TSettings byte in which the group keeps its chosen option.
    uint8_t TSettings::*Field;
    int Option;
};

// Groups: items 0..3 SetChart, 4..6 AxisType, 9..12 BlueGroup, 13..15 GrayGroup, 16..19 AdvOut.
// The option is the offset within the group; for example, item 14 gives GrayGroup option 1.
std::optional<TChoice> ChoiceOf(int AItem) {
    if (AItem >= 0 && AItem <= 3)
        return TChoice{&TSettings::SetChart, AItem};
    if (AItem >= 4 && AItem <= 6)
        return TChoice{&TSettings::AxisType, AItem - 4};
    if (AItem >= 9 && AItem <= 12)
        return TChoice{&TSettings::BlueGroup, AItem - 9};
    if (AItem >= 13 && AItem <= 15)
        return TChoice{&TSettings::GrayGroup, AItem - 13};
    if (AItem >= 16 && AItem <= 19)
        return TChoice{&TSettings::AdvOut, AItem - 16};
    return std::nullopt;
}

// Items edited in volts and kept in the record as 16-bit words, converted through WordToVolts and
// VoltsToWord; any other item gives nullptr.
uint16_t TSettings::*VoltsFieldOf(int AItem) {
    switch (AItem) {
    case 7:
        return &TSettings::SetupPedal0;
    case 8:
        return &TSettings::SetupPedal100;
    case 23:
        return &TSettings::Any2;
    default:
        return nullptr;
    }
}

// Items edited as whole numbers and stored in one byte; any other item gives nullptr.
uint8_t TSettings::*IntegerFieldOf(int AItem) {
    switch (AItem) {
    case 21:
        return &TSettings::ZubCount;
    case 22:
        return &TSettings::Any1;
    default:
        return nullptr;
    }
}

// ChoiceOf, VoltsFieldOf and IntegerFieldOf claim disjoint item sets, and item 20 is the signal
// list. An item none of them claims gets ekNone.
TEditorKind EditorKindOf(int AItem) {
    if (ChoiceOf(AItem))
        return ekCheckBox;
    if (VoltsFieldOf(AItem))
        return ekVolts;
    if (IntegerFieldOf(AItem))
        return ekInteger;
    if (AItem == 20)
        return ekList;
    if (AItem == TConfigDataSource::kPasswordItem)
        return ekPassword;
    return ekNone;
}

// upper_bound finds the first category start above AItem; the category before it holds the item.
// Example: for item 10 the first start above is 13, at position 4, so the category is 3. A
// negative item gives -1, and item 25 or more gives 8.
int CategoryOf(int AItem) {
    const auto Next = std::upper_bound(kCategoryFirst.begin(), kCategoryFirst.end(), AItem);
    return int(Next - kCategoryFirst.begin()) - 1;
}

// Only integer-typed variants count as a list position; a numeric string goes to SetSignal's text
// comparison instead.
bool IsIntegerVariant(const QVariant& AValue) {
    switch (AValue.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// The voltage editor's range 0..10 V.
constexpr double kMaxVolts = 10.0;

// A typed text takes a dot or a comma; a text or number that is no finite value is refused
// rather than stored as some part of it.
std::optional<double> VoltsOf(const QVariant& AValue) {
    // A string's result is whatever ReadUserNumber gives; any other type must convert to a finite
    // double.
    if (AValue.typeId() == QMetaType::QString)
        return ReadUserNumber(AValue.toString());
    bool Ok = false;
    const double Volts = AValue.toDouble(&Ok);
    if (!Ok || !std::isfinite(Volts))
        return std::nullopt;
    return Volts;
}

} // namespace

// The record is not owned: every read and write dereferences it, so it must outlive the model.
TConfigDataSource::TConfigDataSource(TConfigRecord* AConfigRecord, QObject* AParent)
    : QAbstractItemModel(AParent), FConfigRecord(AConfigRecord) {}

TSettings TConfigDataSource::Settings() const {
    return FConfigRecord->Settings;
}

// Replaces the whole settings block, then refreshes every value cell as single edits do.
void TConfigDataSource::SetSettings(const TSettings& ASettings) {
    FConfigRecord->Settings = ASettings;
    NotifyChanged();
}

// When set, a click on a chart-kind box is passed here instead of being stored directly.
void TConfigDataSource::SetKindSwitch(std::function<void(int)> AKindSwitch) {
    FKindSwitch = std::move(AKindSwitch);
}

// Called with the stored AxisType whenever a scale row is read and after each NotifyChanged.
void TConfigDataSource::SetAxisSwitch(std::function<void(int)> AAxisSwitch) {
    FAxisSwitch = std::move(AAxisSwitch);
}

QVariant TConfigDataSource::GetItemValue(int AItem) const {
    const TSettings& S = FConfigRecord->Settings;
    if (const auto Choice = ChoiceOf(AItem)) {
        // Reading any scale row reports the stored scale, even when nothing was edited.
        if (AItem >= 4 && AItem <= 6 && FAxisSwitch)
            FAxisSwitch(S.AxisType);
        return S.*(Choice->Field) == Choice->Option;
    }
    if (const auto Field = VoltsFieldOf(AItem))
        return WordToVolts(S.*Field);
    if (const auto Field = IntegerFieldOf(AItem))
        return int(S.*Field);
    // Signal 0 is crankshaft; any other stored value shows as camshaft.
    if (AItem == 20)
        return SignalItems().at(S.Signal == 0 ? 0 : 1);
    // Reading the password row republishes its bytes through PasswordChanged.
    if (AItem == kPasswordItem) {
        EmitPassword();
        return FromAnsi(PasswordBytes(S));
    }
    return {};
}

bool TConfigDataSource::SetItemValue(int AItem, const QVariant& AValue) {
    if (AItem >= 0 && AItem <= 3) {
        // The kind switch stores the kind; the box's new state is not looked at.
        if (FKindSwitch) {
            FKindSwitch(AItem);
        } else {
            // Without a kind switch, the kind goes through SetSettings, which refreshes all rows.
            TSettings S = Settings();
            S.SetChart = uint8_t(AItem);
            SetSettings(S);
        }
        return true;
    }
    // The other groups follow the box's state: a check selects the option, and SetChoice ignores
    // an uncheck.
    if (ChoiceOf(AItem))
        return SetChoice(AItem, AValue.toBool());
    if (const auto Field = VoltsFieldOf(AItem)) {
        const std::optional<double> Volts = VoltsOf(AValue);
        if (!Volts)
            return false;
        // Out-of-range volts are clamped rather than refused: 12.5 is stored as 10 V, and -1 as 0
        // V.
        FConfigRecord->Settings.*Field = VoltsToWord(std::clamp(*Volts, 0.0, kMaxVolts));
        NotifyChanged();
        return true;
    }
    if (const auto Field = IntegerFieldOf(AItem)) {
        bool Ok = false;
        const int Value = AValue.toInt(&Ok);
        if (!Ok)
            return false;
        // Clamped to a byte: 300 stores 255 and -4 stores 0. A value that is no integer is
        // refused, leaving the record unchanged.
        FConfigRecord->Settings.*Field = uint8_t(std::clamp(Value, 0, 255));
        NotifyChanged();
        return true;
    }
    if (AItem == 20)
        return SetSignal(AValue);
    if (AItem == kPasswordItem) {
        // The device stores single Windows-1251 bytes: a character without one is refused,
        // not replaced by a substitute byte the installer never typed.
        if (!AValue.canConvert<QString>() || !FirstNonAnsiCharacter(AValue.toString()).isEmpty())
            return false;
        SetPasswordBytes(FConfigRecord->Settings, ToAnsi(AValue.toString()));
        NotifyChanged();
        return true;
    }
    return false;
}

bool TConfigDataSource::SetChoice(int AItem, bool AChecked) {
    // SetItemValue calls this only after ChoiceOf has accepted the item, so the optional holds a
    // value.
    const TChoice Choice = *ChoiceOf(AItem);
    if (!AChecked) {
        // Unchecking the checked option leaves it checked: the view only needs to show the
        // unchanged state again.
        const QModelIndex Index = ItemIndex(AItem);
        Q_EMIT dataChanged(Index, Index);
        return true;
    }
    // The group's field holds one option, so its other boxes read unchecked after the refresh. For
    // example, item 17 sets AdvOut to 1.
    FConfigRecord->Settings.*(Choice.Field) = uint8_t(Choice.Option);
    NotifyChanged();
    return true;
}

bool TConfigDataSource::SetSignal(const QVariant& AValue) {
    bool Crankshaft = false;
    // An integer is a list position: 0 is crankshaft, and any other number is camshaft.
    if (IsIntegerVariant(AValue)) {
        Crankshaft = AValue.toInt() == 0;
    } else if (AValue.canConvert<QString>()) {
        // The Russian text as well as the translated one: the English list must not store
        // "camshaft" for "crankshaft".
        const QString Text = AValue.toString();
        Crankshaft = Text == QString::fromUtf8(kCrankshaft) || Text == Translated(kCrankshaft);
    } else {
        // Neither a number nor text: the value is refused and the record is unchanged.
        return false;
    }
    // Any text other than the crankshaft caption, in either language, stores camshaft.
    FConfigRecord->Settings.Signal = Crankshaft ? 0 : 1;
    NotifyChanged();
    return true;
}

void TConfigDataSource::NotifyChanged() {
    // The value column of every category is reported, since one edit can change other rows of its
    // group. Example: category 3 spans items 9..12, so rows 0..3 of column 1 are refreshed.
    for (int Category = 0; Category < kCategoryCount; ++Category) {
        const int Count = kCategoryFirst[Category + 1] - kCategoryFirst[Category];
        const QModelIndex Parent = index(Category, 0);
        Q_EMIT dataChanged(index(0, 1, Parent), index(Count - 1, 1, Parent));
    }
    // The scale is reported after every change, even when the edit touched another field.
    if (FAxisSwitch)
        FAxisSwitch(FConfigRecord->Settings.AxisType);
    Q_EMIT SettingsChanged();
    EmitPassword();
}

// Called from const reads such as GetItemValue, so the signal is emitted through a const_cast of
// this.
void TConfigDataSource::EmitPassword() const {
    // The exchange's copy follows the record even on a mere fetch of the password row.
    Q_EMIT const_cast<TConfigDataSource*>(this)->PasswordChanged(PasswordBytes(FConfigRecord->Settings));
}

void TConfigDataSource::SetDeviceLabels(const QStringList& ALabels) {
    // Extra labels are ignored, and missing ones keep their earlier value. A null entry falls back
    // to the translated caption; an empty, non-null one shows as empty.
    for (int I = 0; I < kLabelCount && I < ALabels.size(); ++I)
        FDeviceLabels[I] = ALabels[I];
    // Only the caption column of each labelled item is refreshed.
    for (int Item : kLabelItems) {
        const QModelIndex Index = ItemIndex(Item, 0);
        Q_EMIT dataChanged(Index, Index, {Qt::DisplayRole});
    }
}

// Gives the captions now shown, device label or translated default, in kLabelItems order.
QStringList TConfigDataSource::DeviceLabels() const {
    QStringList Labels;
    for (int Item : kLabelItems)
        Labels << ItemCaption(Item);
    return Labels;
}

QString TConfigDataSource::ItemCaption(int AItem) const {
    if (AItem < 0 || AItem >= kItemCount)
        return {};
    // A device label overrides the translated caption only when it is not null.
    const auto Label = std::find(kLabelItems.begin(), kLabelItems.end(), AItem);
    if (Label != kLabelItems.end()) {
        const QString& Device = FDeviceLabels[Label - kLabelItems.begin()];
        if (!Device.isNull())
            return Device;
    }
    return Translated(kItemCaptions[AItem]);
}

QString TConfigDataSource::CategoryCaption(int ACategory) {
    if (ACategory < 0 || ACategory >= kCategoryCount)
        return {};
    return Translated(kCategoryCaptions[ACategory]);
}

QStringList TConfigDataSource::SignalItems() {
    return {Translated(kCrankshaft), Translated(kCamshaft)};
}

// Example: item 21 lies in category 6, which starts at 20, so its index is row 1 under category
// row 6.
QModelIndex TConfigDataSource::ItemIndex(int AItem, int AColumn) const {
    if (AItem < 0 || AItem >= kItemCount)
        return {};
    const int Category = CategoryOf(AItem);
    return index(AItem - kCategoryFirst[Category], AColumn, index(Category, 0));
}

// Reverses ItemIndex: the internal id is the category plus one, so row 1 with id 7 gives 20 + 1 =
// 21. Category rows give -1.
int TConfigDataSource::ItemOfIndex(const QModelIndex& AIndex) {
    if (!AIndex.isValid() || AIndex.internalId() == 0)
        return -1;
    return kCategoryFirst[int(AIndex.internalId()) - 1] + AIndex.row();
}

// A category row carries internal id 0; an editor row carries its category + 1.
QModelIndex TConfigDataSource::index(int ARow, int AColumn, const QModelIndex& AParent) const {
    // hasIndex checks the row and column against rowCount and columnCount under AParent, so
    // out-of-range requests give an invalid index.
    if (!hasIndex(ARow, AColumn, AParent))
        return {};
    if (!AParent.isValid())
        return createIndex(ARow, AColumn, quintptr(0));
    // Only a category row in column 0 has children; rowCount gives 0 under any other index, so
    // deeper rows fail hasIndex.
    return createIndex(ARow, AColumn, quintptr(AParent.row() + 1));
}

QModelIndex TConfigDataSource::parent(const QModelIndex& AChild) const {
    if (!AChild.isValid() || AChild.internalId() == 0)
        return {};
    // The parent of an editor row is its category row, in column 0.
    return createIndex(int(AChild.internalId()) - 1, 0, quintptr(0));
}

int TConfigDataSource::rowCount(const QModelIndex& AParent) const {
    if (!AParent.isValid())
        return kCategoryCount;
    // Editor rows, and a category's column 1, have no children.
    if (AParent.internalId() != 0 || AParent.column() != 0)
        return 0;
    return kCategoryFirst[AParent.row() + 1] - kCategoryFirst[AParent.row()];
}

int TConfigDataSource::columnCount(const QModelIndex&) const {
    return 2;
}

QVariant TConfigDataSource::data(const QModelIndex& AIndex, int ARole) const {
    // An invalid index gives an empty value for every role.
    if (!checkIndex(AIndex, CheckIndexOption::IndexIsValid))
        return {};
    const int Item = ItemOfIndex(AIndex);
    // The custom roles are answered for any column, before the column checks.
    if (ARole == srIsCategory)
        return Item < 0;
    if (ARole == srItemIndex)
        return Item;
    if (Item < 0)
        return AIndex.column() == 0 && ARole == Qt::DisplayRole ? QVariant(CategoryCaption(AIndex.row()))
                                                                : QVariant();
    if (AIndex.column() == 0)
        return ARole == Qt::DisplayRole ? QVariant(ItemCaption(Item)) : QVariant();
    switch (ARole) {
    case Qt::DisplayRole:
        return DisplayValue(Item);
    case Qt::EditRole:
        return GetItemValue(Item);
    // The check state is given only for check-box items, so the view draws no box for other kinds.
    case Qt::CheckStateRole:
        if (EditorKindOf(Item) != ekCheckBox)
            return {};
        return GetItemValue(Item).toBool() ? Qt::Checked : Qt::Unchecked;
    default:
        // Any other role is an editor hint from EditorRole.
        return EditorRole(Item, ARole);
    }
}

QVariant TConfigDataSource::DisplayValue(int AItem) const {
    const QVariant Value = GetItemValue(AItem);
    switch (EditorKindOf(AItem)) {
    case ekVolts:
        // Volts are shown with two decimals and the current locale's separator; for example, 2.5
        // shows as 2,50 under a Russian locale.
        return QLocale().toString(Value.toDouble(), 'f', 2);
    case ekInteger:
    case ekList:
        return Value.toString();
    case ekPassword:
        // One asterisk per character of the decoded password, so its length shows but not its
        // text.
        return QString(Value.toString().size(), QLatin1Char('*'));
    default:
        return {};
    }
}

QVariant TConfigDataSource::EditorRole(int AItem, int ARole) const {
    const TEditorKind Kind = EditorKindOf(AItem);
    switch (ARole) {
    case srEditorKind:
        return int(Kind);
    case srMinimum:
        // The ranges match what SetItemValue clamps to: 0..10 V and 0..255.
        return Kind == ekVolts ? QVariant(0.0) : Kind == ekInteger ? QVariant(0) : QVariant();
    case srMaximum:
        return Kind == ekVolts ? QVariant(kMaxVolts) : Kind == ekInteger ? QVariant(255) : QVariant();
    case srSingleStep:
        return Kind == ekVolts ? QVariant(0.1) : Kind == ekInteger ? QVariant(1) : QVariant();
    case srLargeStep:
        return Kind == ekVolts ? QVariant(1.0) : QVariant();
    case srDecimals:
        return Kind == ekVolts ? QVariant(2) : QVariant();
    case srListItems:
        return Kind == ekList ? QVariant(SignalItems()) : QVariant();
    case srMaxLength:
        return Kind == ekPassword ? QVariant(TPasswordField::kMaxLength) : QVariant();
    case srEchoMasked:
        return Kind == ekPassword;
    default:
        return {};
    }
}

bool TConfigDataSource::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole) {
    const int Item = ItemOfIndex(AIndex);
    // Only the value column of an editor row accepts writes.
    if (Item < 0 || AIndex.column() != 1)
        return false;
    if (ARole == Qt::CheckStateRole) {
        if (EditorKindOf(Item) != ekCheckBox)
            return false;
        // The check state becomes a bool before SetItemValue: Qt::Checked checks, and any other
        // value unchecks.
        return SetItemValue(Item, AValue.toInt() == Qt::Checked);
    }
    if (ARole != Qt::EditRole)
        return false;
    return SetItemValue(Item, AValue);
}

Qt::ItemFlags TConfigDataSource::flags(const QModelIndex& AIndex) const {
    const int Item = ItemOfIndex(AIndex);
    if (!AIndex.isValid())
        return Qt::NoItemFlags;
    // Category rows are enabled but cannot be selected or edited.
    if (Item < 0)
        return Qt::ItemIsEnabled;
    if (AIndex.column() == 0)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    Qt::ItemFlags Flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    // Check-box items are also user-checkable, which lets the view send CheckStateRole to setData.
    if (EditorKindOf(Item) == ekCheckBox)
        Flags |= Qt::ItemIsUserCheckable;
    return Flags;
}

// No header text is given for any section or orientation.
QVariant TConfigDataSource::headerData(int, Qt::Orientation, int) const {
    return {};
}
