/*
 * Free helpers for the main window plus a tab widget with its own Ctrl+Tab stepping. The version
 * text is built from four compile-time numbers, a captioned control is wrapped into a menu action,
 * and one settings record is compared row by row with the window's data source.
 */
#include "WindowParts.h"

#include "ConfigDataSource.h"
#include "Dictionary.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QWidgetAction>

QString VersionString() {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(TARVEL_VERSION_MAJOR)
        .arg(TARVEL_VERSION_MINOR)
        .arg(TARVEL_VERSION_PATCH)
        .arg(TARVEL_VERSION_TWEAK);
}

QWidgetAction* MenuControl(QMenu* AMenu, const QString& ACaption, QWidget* AControl) {
    // Holder and action are parented to the menu, which therefore owns them; addWidget moves
    // AControl into the holder.
    auto* holder = new QWidget(AMenu);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(8, 2, 8, 2);
    auto* label = new QLabel(ACaption, holder);
    // The label's name follows the control's, so a control named "portBox" gets a label
    // "portBoxLabel".
    label->setObjectName(AControl->objectName() + QStringLiteral("Label"));
    layout->addWidget(label);
    layout->addWidget(AControl);
    auto* action = new QWidgetAction(AMenu);
    action->setDefaultWidget(holder);
    AMenu->addAction(action);
    return action;
}

QHash<int, QString> ComparedSettingRows(TConfigDataSource& AMine, const TSettings& AOther) {
    TConfigRecord Record;
    Record.Settings = AOther;
    // A temporary source over AOther's settings with AMine's device labels, so both render values
    // alike and item numbers match.
    TConfigDataSource Theirs(&Record);
    Theirs.SetDeviceLabels(AMine.DeviceLabels());
    QHash<int, QString> Rows;
    for (int Item = 0; Item < TConfigDataSource::kItemCount; ++Item) {
        const QModelIndex Index = Theirs.ItemIndex(Item);
        const QVariant Value = Theirs.data(Index, Qt::EditRole);
        // Only items whose edit values differ get a row; equal settings give an empty hash.
        if (Value == AMine.data(AMine.ItemIndex(Item), Qt::EditRole))
            continue;
        QString Text = Theirs.data(Index, Qt::DisplayRole).toString();
        // Check boxes show a yes or no word instead of their display text.
        if (Theirs.data(Index, srEditorKind).toInt() == ekCheckBox)
            Text = Dict(Value.toBool() ? dtYes : dtNo);
        Rows.insert(Item, Dict(dtCompareFileValue).arg(Text));
    }
    return Rows;
}

void TPageTabs::keyPressEvent(QKeyEvent* AEvent) {
    const bool step = (AEvent->key() == Qt::Key_Tab || AEvent->key() == Qt::Key_Backtab) &&
                      (AEvent->modifiers() & Qt::ControlModifier);
    if (!step) {
        QTabWidget::keyPressEvent(AEvent);
        return;
    }
    const bool back = AEvent->key() == Qt::Key_Backtab || (AEvent->modifiers() & Qt::ShiftModifier);
    const int pages = count();
    // Tries at most pages-1 other pages; backwards adds pages-1, which is -1 modulo pages, so page
    // 0 of 5 steps to 4. With no other visible enabled page the current one stays.
    for (int pass = 1, page = currentIndex(); pass < pages; ++pass) {
        page = (page + (back ? pages - 1 : 1)) % pages;
        if (isTabVisible(page) && isTabEnabled(page)) {
            setCurrentIndex(page);
            break;
        }
    }
    // Accepted even when nothing moved, so QTabWidget's own stepping never runs.
    AEvent->accept();
}
