// The item model behind the settings grid: 8 category rows at the top level, the 25 editor
// items under them, every value read from and written to the one settings record.
//
// Columns: 0 = caption, 1 = value. Roles of the value column:
// - Qt::DisplayRole: the text to show ("0.00" voltages in the user's locale, the signal text,
//   the password as one "*" per character, nothing for check boxes);
// - Qt::EditRole: the value as an editor takes it: bool for check boxes, double volts,
//   int, the signal text, the password text;
// - Qt::CheckStateRole: Qt::Checked / Qt::Unchecked for check boxes; setData accepts it as
//   well as a bool EditRole;
// - the TSettingsRole roles below describe the editor (kind, limits, steps, format).
#pragma once

#include "Settings.h"

#include <QAbstractItemModel>
#include <QStringList>

#include <array>
#include <functional>

enum TEditorKind { ekNone = 0, ekCheckBox, ekVolts, ekInteger, ekList, ekPassword };

enum TSettingsRole {
    srEditorKind = Qt::UserRole + 1, // TEditorKind
    srMinimum,                       // double or int
    srMaximum,                       // double or int
    srSingleStep,                    // double or int
    srLargeStep,                     // double
    srDecimals,                      // int, the "0.00" format of the voltage rows
    srListItems,                     // QStringList of the fixed drop-down list
    srMaxLength,                     // int, the password's 8 characters
    srEchoMasked,                    // bool, the editor shows every character as "*"
    srItemIndex,                     // int 0..24 of an editor row, -1 on a category row
    srIsCategory                     // bool
};

class TConfigDataSource : public QAbstractItemModel {
    Q_OBJECT
public:
    static constexpr int kItemCount = 25;
    static constexpr int kCategoryCount = 8;
    static constexpr int kLabelCount = 5;
    // Editor items whose captions the device's labels 1..5 replace.
    static constexpr std::array<int, kLabelCount> kLabelItems = {12, 15, 19, 22, 23};
    static constexpr int kPasswordItem = 24;

    explicit TConfigDataSource(TConfigRecord* AConfigRecord, QObject* AParent = nullptr);

    // The whole record: a copy on reading; an assignment copies it in and notifies.
    TSettings Settings() const;
    void SetSettings(const TSettings& ASettings);

    // The value of editor item AItem (0..24) as the grid gets it, and as it gives it back.
    // Fetching item 24 refreshes the exchange password; fetching items 4..6 re-applies the
    // scale. SetItemValue returns false, changing nothing, for an unknown item, a value of the
    // wrong type, a voltage that is not a finite number (a text may use '.' or ','), and a
    // password with a character that has no Windows-1251 form.
    QVariant GetItemValue(int AItem) const;
    bool SetItemValue(int AItem, const QVariant& AValue);

    // The kind switch run for items 0..3, and the scale switch run when items 4..6 are
    // fetched or set. Without a kind switch the record's SetChart is set directly.
    void SetKindSwitch(std::function<void(int)> AKindSwitch);
    void SetAxisSwitch(std::function<void(int)> AAxisSwitch);

    // Captions of items 12, 15, 19, 22 and 23 as the device names them.
    void SetDeviceLabels(const QStringList& ALabels);
    QStringList DeviceLabels() const;
    QString ItemCaption(int AItem) const;
    static QString CategoryCaption(int ACategory);
    // The texts of the fixed list of item 20, in the current translation.
    static QStringList SignalItems();

    // Position of an editor item in the tree, and back.
    QModelIndex ItemIndex(int AItem, int AColumn = 1) const;
    static int ItemOfIndex(const QModelIndex& AIndex);

    QModelIndex index(int ARow, int AColumn, const QModelIndex& AParent = {}) const override;
    QModelIndex parent(const QModelIndex& AChild) const override;
    int rowCount(const QModelIndex& AParent = {}) const override;
    int columnCount(const QModelIndex& AParent = {}) const override;
    QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& AIndex) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation,
                        int ARole = Qt::DisplayRole) const override;

Q_SIGNALS:
    // The exchange's copy of the password must follow this (8-bit characters, unpadded).
    // Sent when item 24 is fetched or assigned and on every change of the record.
    void PasswordChanged(const QByteArray& APassword);
    // The record changed through this source (any item, the Settings property).
    void SettingsChanged();

private:
    void NotifyChanged();
    void EmitPassword() const;
    QVariant EditValue(int AItem) const;
    QVariant DisplayValue(int AItem) const;
    QVariant EditorRole(int AItem, int ARole) const;
    bool SetChoice(int AItem, bool AChecked);
    bool SetSignal(const QVariant& AValue);

    TConfigRecord* FConfigRecord;
    std::array<QString, kLabelCount> FDeviceLabels;
    std::function<void(int)> FKindSwitch;
    std::function<void(int)> FAxisSwitch;
};
