// The page "Установки": the settings record as a two-column property grid over the item model
// TConfigDataSource. Categories are bold header rows that always stay open; every editor posts
// its value into the record when the installer's entry ends.
#pragma once

#include <QHash>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>

class QLabel;
class QTimer;
class QTreeView;
class TConfigDataSource;

// Picks the editor of a value cell from the model's srEditorKind role and takes its limits,
// steps, list and length from the model's other roles. Check-box cells never open an editor:
// a click anywhere on the cell (or Space) toggles them through the model, whose radio rules
// decide what actually changes. Spin editors take a dot or a comma as the decimal separator;
// input an editor refuses is reported through InputRefused. A typed entry reaches the record
// when it ends (Enter, leaving the cell, TfrSettings::SettleEntry); until then the record holds
// the value from before it, and Esc takes the entry back. Steps (arrows, Page Up / Down) and a
// pick from the list are posted at once.
class TSettingsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                          const QModelIndex& AIndex) const override;
    void setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const override;
    void setModelData(QWidget* AEditor, QAbstractItemModel* AModel, const QModelIndex& AIndex) const override;
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
               const QModelIndex& AIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;

    // Writes AEditor's value into the record now, if the installer changed it.
    void Post(QWidget* AEditor);
    // Rows that differ from a file, by item, with the file's value as shown.
    void SetCompared(const QHash<int, QString>& AFileValues) { FCompared = AFileValues; }

Q_SIGNALS:
    // A keystroke or a paste was refused; AText says what the cell takes.
    void InputRefused(QWidget* AEditor, const QString& AText);

protected:
    void initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const override;
    bool editorEvent(QEvent* AEvent, QAbstractItemModel* AModel, const QStyleOptionViewItem& AOption,
                     const QModelIndex& AIndex) override;

private:
    // The editor of AIndex's kind; AChanged marks it changed and posts it.
    static QWidget* MakeEditor(QWidget* AParent, const QModelIndex& AIndex, TSettingsDelegate* ASelf,
                               const std::function<void(QWidget*)>& AChanged);

    // The editor whose value is being posted: the record's echo of its own change must not be
    // written back into it while the installer is typing.
    QWidget* FPosting = nullptr;
    QHash<int, QString> FCompared;
};

class TfrSettings : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCaptionWidth = 376;
    static constexpr int kValueWidth = 180;

    // ADataSource is not owned and must outlive the frame.
    explicit TfrSettings(TConfigDataSource* ADataSource, QWidget* AParent = nullptr);

    QTreeView* Grid() const { return FGrid; }
    TConfigDataSource* DataSource() const { return FDataSource; }

    // Ends the entry of an open editor: what is typed is taken as the editor takes it when the
    // installer leaves the cell (a number beyond a limit held there, with its message) and
    // posted. Commands call it before they look at the settings.
    void SettleEntry();
    // Marks the rows (by item 0..24) that differ from a file, with the file's value beside the
    // row's own; an empty hash ends the comparison.
    void SetComparison(const QHash<int, QString>& AFileValues);

    // The line under the grid that says why typed input was refused; hidden otherwise.
    QLabel* RefusalLine() const { return FRefusal; }
    static constexpr int kRefusalShownMs = 5000;

Q_SIGNALS:
    void InputRefused(const QString& AText);

protected:
    void changeEvent(QEvent* AEvent) override;

private:
    void OpenCategories();
    void ShowRefusal(const QString& AText);

    TConfigDataSource* FDataSource = nullptr;
    QTreeView* FGrid = nullptr;
    TSettingsDelegate* FDelegate = nullptr;
    QLabel* FRefusal = nullptr;
    QTimer* FRefusalTimer = nullptr;
};
