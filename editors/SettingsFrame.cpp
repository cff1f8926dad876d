#include "SettingsFrame.h"

#include "AnsiText.h"
#include "ConfigDataSource.h"
#include "NumberField.h"
#include "UserNumber.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>

namespace {

// Set on an editor once the installer has changed it: only such a value is posted, so that
// merely opening and leaving a cell never rewrites a value the editor cannot show (a voltage
// word above 10 V, a Signal byte other than 0 and 1).
constexpr const char* kChangedProperty = "tarvelChanged";
// The cell an editor was made for: an editor the view has already let go of (Esc, a closed
// cell) posts nothing when it interprets its text on the way out.
constexpr const char* kIndexProperty = "tarvelIndex";

TEditorKind KindOf(const QModelIndex& AIndex) {
    return TEditorKind(AIndex.data(srEditorKind).toInt());
}

// PageUp / PageDown move by the model's large step instead of ten single steps.
class TVoltsSpinBox : public TNumberField<QDoubleSpinBox> {
public:
    using TNumberField::TNumberField;

    double LargeStep = 0;

protected:
    void keyPressEvent(QKeyEvent* AEvent) override {
        const int Key = AEvent->key();
        if (LargeStep > 0 && (Key == Qt::Key_PageUp || Key == Qt::Key_PageDown)) {
            // A step goes from what is typed, as the arrows' steps do.
            interpretText();
            setValue(value() + (Key == Qt::Key_PageUp ? LargeStep : -LargeStep));
            selectAll();
            AEvent->accept();
            return;
        }
        QDoubleSpinBox::keyPressEvent(AEvent);
    }
};

using TByteSpinBox = TNumberField<QSpinBox>;

// Refuses the characters that have no Windows-1251 byte and remembers the first of them for
// the message.
class TAnsiValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& AText, int&) const override {
        FRefused = FirstNonAnsiCharacter(AText);
        return FRefused.isEmpty() ? Acceptable : Invalid;
    }
    QString Refused() const { return FRefused; }

private:
    mutable QString FRefused;
};

// Every style has its own password glyph; the device's password is echoed as "*".
class TStarEchoStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint AHint, const QStyleOption* AOption, const QWidget* AWidget,
                  QStyleHintReturn* AReturn) const override {
        if (AHint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(AHint, AOption, AWidget, AReturn);
    }
};

QRect CheckBoxRect(const QStyleOptionViewItem& AOption) {
    const QStyle* Style = AOption.widget ? AOption.widget->style() : QApplication::style();
    const int Width = Style->pixelMetric(QStyle::PM_IndicatorWidth, &AOption, AOption.widget);
    const int Height = Style->pixelMetric(QStyle::PM_IndicatorHeight, &AOption, AOption.widget);
    const int Margin = Style->pixelMetric(QStyle::PM_FocusFrameHMargin, &AOption, AOption.widget) + 1;
    return QRect(AOption.rect.left() + Margin, AOption.rect.top() + (AOption.rect.height() - Height) / 2,
                 Width, Height);
}

} // namespace

QWidget* TSettingsDelegate::createEditor(QWidget* AParent, const QStyleOptionViewItem&,
                                         const QModelIndex& AIndex) const {
    auto* Self = const_cast<TSettingsDelegate*>(this);
    const auto Changed = [Self](QWidget* AEditor) {
        AEditor->setProperty(kChangedProperty, true);
        Self->Post(AEditor);
    };
    QWidget* Editor = MakeEditor(AParent, AIndex, Self, Changed);
    if (Editor)
        Editor->setProperty(kIndexProperty, QVariant::fromValue(QPersistentModelIndex(AIndex)));
    return Editor;
}

QWidget* TSettingsDelegate::MakeEditor(QWidget* AParent, const QModelIndex& AIndex, TSettingsDelegate* ASelf,
                                       const std::function<void(QWidget*)>& AChanged) {
    TSettingsDelegate* const Self = ASelf;
    const std::function<void(QWidget*)> Changed = AChanged;
    switch (KindOf(AIndex)) {
    case ekVolts: {
        auto* Spin = new TVoltsSpinBox(AParent);
        Spin->setFrame(false);
        Spin->setDecimals(AIndex.data(srDecimals).toInt());
        Spin->setRange(AIndex.data(srMinimum).toDouble(), AIndex.data(srMaximum).toDouble());
        Spin->setSingleStep(AIndex.data(srSingleStep).toDouble());
        Spin->LargeStep = AIndex.data(srLargeStep).toDouble();
        // What is typed reaches the record when the entry ends, never a number cut short.
        Spin->setKeyboardTracking(false);
        connect(Spin, &QDoubleSpinBox::valueChanged, Self, [Changed, Spin] { Changed(Spin); });
        Spin->OnMessage = [Self, Spin](const QString& AText) { Q_EMIT Self->InputRefused(Spin, AText); };
        Spin->ReportRefusals();
        return Spin;
    }
    case ekInteger: {
        auto* Spin = new TByteSpinBox(AParent);
        Spin->setFrame(false);
        Spin->setRange(AIndex.data(srMinimum).toInt(), AIndex.data(srMaximum).toInt());
        Spin->setSingleStep(AIndex.data(srSingleStep).toInt());
        Spin->setKeyboardTracking(false);
        connect(Spin, &QSpinBox::valueChanged, Self, [Changed, Spin] { Changed(Spin); });
        Spin->OnMessage = [Self, Spin](const QString& AText) { Q_EMIT Self->InputRefused(Spin, AText); };
        Spin->ReportRefusals();
        return Spin;
    }
    case ekList: {
        auto* Combo = new QComboBox(AParent);
        Combo->setFrame(false);
        Combo->setEditable(false);
        Combo->addItems(AIndex.data(srListItems).toStringList());
        // activated, not currentIndexChanged: only the installer's pick counts.
        connect(Combo, &QComboBox::activated, Self, [Changed, Combo] { Changed(Combo); });
        return Combo;
    }
    case ekPassword: {
        auto* Edit = new QLineEdit(AParent);
        Edit->setFrame(false);
        Edit->setMaxLength(AIndex.data(srMaxLength).toInt());
        if (AIndex.data(srEchoMasked).toBool()) {
            auto* Style = new TStarEchoStyle(QStyleFactory::create(AParent->style()->name()));
            Style->setParent(Edit);
            Edit->setStyle(Style);
            Edit->setEchoMode(QLineEdit::Password);
        }
        auto* Validator = new TAnsiValidator(Edit);
        Edit->setValidator(Validator);
        // A 9th character is refused silently, as the length limit says; a character the
        // device cannot store is refused with the reason.
        connect(Edit, &QLineEdit::inputRejected, Self, [Self, Edit, Validator] {
            if (!Validator->Refused().isEmpty())
                Q_EMIT Self->InputRefused(
                    Edit, tr("Знак «%1» нельзя записать в пароль устройства: пароль хранится в кодировке "
                             "Windows-1251 (латинские и русские буквы, цифры, знаки препинания)")
                              .arg(Validator->Refused()));
        });
        // Posted when the entry ends (Enter, leaving the cell, a command): Esc takes it back.
        connect(Edit, &QLineEdit::textEdited, Self, [Edit] { Edit->setProperty(kChangedProperty, true); });
        return Edit;
    }
    default:
        return nullptr;
    }
}

void TSettingsDelegate::setEditorData(QWidget* AEditor, const QModelIndex& AIndex) const {
    if (AEditor == FPosting)
        return;
    const QSignalBlocker Blocker(AEditor);
    const QVariant Value = AIndex.data(Qt::EditRole);
    switch (KindOf(AIndex)) {
    case ekVolts:
        static_cast<QDoubleSpinBox*>(AEditor)->setValue(Value.toDouble());
        break;
    case ekInteger:
        static_cast<QSpinBox*>(AEditor)->setValue(Value.toInt());
        break;
    case ekList: {
        auto* Combo = static_cast<QComboBox*>(AEditor);
        Combo->setCurrentIndex(Combo->findText(Value.toString()));
        break;
    }
    case ekPassword: {
        auto* Edit = static_cast<QLineEdit*>(AEditor);
        if (Edit->text() != Value.toString())
            Edit->setText(Value.toString());
        break;
    }
    default:
        break;
    }
}

void TSettingsDelegate::setModelData(QWidget* AEditor, QAbstractItemModel* AModel,
                                     const QModelIndex& AIndex) const {
    // Leaving the cell ends the entry: the typed text becomes the value (a number beyond the
    // limits held there and said), which is written below, once.
    if (auto* Spin = qobject_cast<QAbstractSpinBox*>(AEditor)) {
        const QSignalBlocker Blocker(Spin);
        const QVariant Before = Spin->property("value");
        Spin->interpretText();
        if (Spin->property("value") != Before)
            AEditor->setProperty(kChangedProperty, true);
    }
    if (!AEditor->property(kChangedProperty).toBool())
        return;
    switch (KindOf(AIndex)) {
    case ekVolts:
        AModel->setData(AIndex, static_cast<QDoubleSpinBox*>(AEditor)->value());
        break;
    case ekInteger:
        AModel->setData(AIndex, static_cast<QSpinBox*>(AEditor)->value());
        break;
    case ekList: {
        const auto* Combo = static_cast<QComboBox*>(AEditor);
        if (Combo->currentIndex() >= 0)
            AModel->setData(AIndex, Combo->currentText());
        break;
    }
    case ekPassword:
        AModel->setData(AIndex, static_cast<QLineEdit*>(AEditor)->text());
        break;
    default:
        break;
    }
}

void TSettingsDelegate::Post(QWidget* AEditor) {
    if (!AEditor || !AEditor->property(kChangedProperty).toBool())
        return;
    const auto* View = qobject_cast<const QAbstractItemView*>(parent());
    const auto Index = AEditor->property(kIndexProperty).value<QPersistentModelIndex>();
    if (View && View->indexWidget(Index) != AEditor)
        return;
    QWidget* const Outer = FPosting;
    FPosting = AEditor;
    Q_EMIT commitData(AEditor);
    FPosting = Outer;
}

void TSettingsDelegate::initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const {
    QStyledItemDelegate::initStyleOption(AOption, AIndex);
    if (AIndex.data(srIsCategory).toBool()) {
        AOption->font.setBold(true);
        AOption->fontMetrics = QFontMetrics(AOption->font);
        AOption->backgroundBrush = AOption->palette.button();
    } else if (KindOf(AIndex) == ekCheckBox) {
        // The box is drawn as a push-button indicator in paint(), not as the view's check mark.
        AOption->features &= ~QStyleOptionViewItem::HasCheckIndicator;
    }
    const auto Compared = FCompared.constFind(AIndex.data(srItemIndex).toInt());
    if (Compared != FCompared.cend() && !AIndex.data(srIsCategory).toBool()) {
        AOption->backgroundBrush = QColor(250, 215, 250);
        // Check boxes have their box at the left: the file's state goes in the text.
        if (AIndex.column() == 1)
            AOption->text = (AOption->text.isEmpty() ? QStringLiteral("       ")
                                                     : AOption->text + QStringLiteral("   ")) +
                            Compared.value();
    }
}

void TSettingsDelegate::paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
                              const QModelIndex& AIndex) const {
    QStyledItemDelegate::paint(APainter, AOption, AIndex);
    if (KindOf(AIndex) != ekCheckBox)
        return;
    QStyleOptionButton Box;
    Box.rect = CheckBoxRect(AOption);
    Box.palette = AOption.palette;
    Box.state = AOption.state & QStyle::State_Enabled;
    Box.state |=
        AIndex.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    const QStyle* Style = AOption.widget ? AOption.widget->style() : QApplication::style();
    Style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &Box, APainter, AOption.widget);
}

QSize TSettingsDelegate::sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const {
    // Bare text rows are too low for a spin box's arrows or a drop-down's frame.
    QSize Size = QStyledItemDelegate::sizeHint(AOption, AIndex);
    Size.setHeight(std::max(Size.height(), AOption.fontMetrics.height() + 6));
    return Size;
}

bool TSettingsDelegate::editorEvent(QEvent* AEvent, QAbstractItemModel* AModel,
                                    const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) {
    if (KindOf(AIndex) != ekCheckBox)
        return QStyledItemDelegate::editorEvent(AEvent, AModel, AOption, AIndex);
    if (!(AIndex.flags() & Qt::ItemIsEnabled))
        return false;
    switch (AEvent->type()) {
    case QEvent::MouseButtonRelease: {
        const auto* Mouse = static_cast<QMouseEvent*>(AEvent);
        if (Mouse->button() != Qt::LeftButton || !AOption.rect.contains(Mouse->position().toPoint()))
            return false;
        break;
    }
    case QEvent::MouseButtonDblClick: {
        // The release before it has toggled already; the double click itself means nothing.
        const auto* Mouse = static_cast<QMouseEvent*>(AEvent);
        return Mouse->button() == Qt::LeftButton && AOption.rect.contains(Mouse->position().toPoint());
    }
    case QEvent::KeyPress: {
        const int Key = static_cast<QKeyEvent*>(AEvent)->key();
        if (Key != Qt::Key_Space && Key != Qt::Key_Select)
            return false;
        break;
    }
    default:
        return false;
    }
    // The model keeps a group's checked option checked and moves the check on another one.
    const bool Checked = AIndex.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return AModel->setData(AIndex, Checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

TfrSettings::TfrSettings(TConfigDataSource* ADataSource, QWidget* AParent)
    : QWidget(AParent), FDataSource(ADataSource), FGrid(new QTreeView(this)),
      FDelegate(new TSettingsDelegate(FGrid)), FRefusal(new QLabel(this)), FRefusalTimer(new QTimer(this)) {
    setObjectName(QStringLiteral("frSettings"));
    FGrid->setObjectName(QStringLiteral("grid"));
    FGrid->setModel(FDataSource);
    FGrid->setItemDelegate(FDelegate);
    FGrid->setHeaderHidden(true);
    FGrid->setRootIsDecorated(false);
    FGrid->setItemsExpandable(false);
    FGrid->setExpandsOnDoubleClick(false);
    FGrid->setUniformRowHeights(true);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    FGrid->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                           QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    QHeaderView* Header = FGrid->header();
    Header->setStretchLastSection(false);
    Header->setSectionResizeMode(QHeaderView::Fixed);
    Header->resizeSection(0, kCaptionWidth);
    Header->resizeSection(1, kValueWidth);

    // A reset or new rows come back collapsed and unspanned; programmatic collapses are undone
    // too, since a category without its rows would hide settings the installer cannot reach.
    connect(FDataSource, &QAbstractItemModel::modelReset, this, &TfrSettings::OpenCategories);
    connect(FDataSource, &QAbstractItemModel::rowsInserted, this, &TfrSettings::OpenCategories);
    connect(FGrid, &QTreeView::collapsed, FGrid, &QTreeView::expand);
    OpenCategories();

    // Refused input is said under the grid, where the installer looks while typing; the line
    // takes no room while it has nothing to say.
    FRefusal->setObjectName(QStringLiteral("lbRefusal"));
    FRefusal->setWordWrap(true);
    FRefusal->setContentsMargins(4, 2, 4, 2);
    QPalette Palette = FRefusal->palette();
    Palette.setColor(QPalette::WindowText, Qt::red);
    FRefusal->setPalette(Palette);
    FRefusal->hide();
    FRefusalTimer->setSingleShot(true);
    connect(FRefusalTimer, &QTimer::timeout, FRefusal, &QWidget::hide);
    connect(FDelegate, &TSettingsDelegate::InputRefused, this,
            [this](QWidget*, const QString& AText) { ShowRefusal(AText); });

    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    Layout->addWidget(FGrid);
    Layout->addWidget(FRefusal);
}

void TfrSettings::ShowRefusal(const QString& AText) {
    FRefusal->setText(AText);
    const bool Appears = FRefusal->isHidden();
    FRefusal->show();
    FRefusalTimer->start(kRefusalShownMs);
    // The line takes its room from the grid: keep the row being typed in on screen.
    if (Appears)
        QTimer::singleShot(0, FGrid, [this] { FGrid->scrollTo(FGrid->currentIndex()); });
    Q_EMIT InputRefused(AText);
}

void TfrSettings::OpenCategories() {
    for (int Row = 0; Row < FDataSource->rowCount(); ++Row)
        FGrid->setFirstColumnSpanned(Row, QModelIndex(), true);
    FGrid->expandAll();
}

void TfrSettings::SetComparison(const QHash<int, QString>& AFileValues) {
    FDelegate->SetCompared(AFileValues);
    FGrid->viewport()->update();
}

void TfrSettings::SettleEntry() {
    for (int Item = 0; Item < TConfigDataSource::kItemCount; ++Item) {
        QWidget* Editor = FGrid->indexWidget(FDataSource->ItemIndex(Item));
        if (!Editor)
            continue;
        // The text typed becomes the field's value (held at a limit, with the message) and
        // posts itself; an empty or unreadable text gives the value back.
        if (auto* Spin = qobject_cast<QAbstractSpinBox*>(Editor))
            Spin->interpretText();
        FDelegate->Post(Editor);
    }
}

void TfrSettings::changeEvent(QEvent* AEvent) {
    // Captions and the signal texts are translated by the model at the moment they are shown.
    if (AEvent->type() == QEvent::LanguageChange)
        FGrid->viewport()->update();
    QWidget::changeEvent(AEvent);
}
