/*
 * Keeps a capped, in-memory list of timestamped messages and shows it in a read-only text view.
 * Add skips blank texts, drops the oldest entry at the cap, stamps the new entry with the clock
 * and emits Added. The view first shows the entries already kept and then appends each one Added
 * reports. LineOf formats a single entry and looks up the kind's word at the moment of the call;
 * AsText joins all entries for the clipboard.
 */
#include "MessageHistory.h"

#include "Dictionary.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// qMax makes the cap at least 1, so a zero or negative cap still keeps the newest entry; with a
// cap of 1, each Add replaces the only entry.
TMessageHistory::TMessageHistory(QObject* AParent, int ACap) : QObject(AParent), FCap(qMax(1, ACap)) {}

void TMessageHistory::Add(TKind AKind, const QString& AText) {
    // A text made only of whitespace is not kept, and Added is not emitted for it.
    if (AText.trimmed().isEmpty())
        return;
    // Removing before appending keeps the size at most FCap: with a cap of 1000 and 1000 entries,
    // the first goes and the new one becomes the 1000th.
    if (FEntries.size() >= FCap)
        FEntries.removeFirst();
    FEntries << TEntry{FClock(), AKind, AText};
    Q_EMIT Added(FEntries.last());
}

QString TMessageHistory::LineOf(const TEntry& AEntry) {
    // Any kind other than error or warning gets the info word.
    const TTextId Kind = AEntry.Kind == mkError     ? dtHistoryError
                         : AEntry.Kind == mkWarning ? dtHistoryWarning
                                                    : dtHistoryInfo;
    QString Text = AEntry.Text;
    // A message of several lines stays one entry.
    Text.replace(QStringLiteral("\n\r"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QStringLiteral("%1  %2  %3")
        .arg(AEntry.Time.toString(QStringLiteral("HH:mm:ss")), Dict(Kind), Text);
}

QString TMessageHistory::AsText() const {
    QString Text;
    for (const TEntry& Entry : FEntries)
        Text += LineOf(Entry) + QLatin1Char('\n');
    return Text;
}

TMessageHistoryView::TMessageHistoryView(TMessageHistory& AHistory, QWidget* AParent)
    : QWidget(AParent), FHistory(AHistory) {
    setObjectName(QStringLiteral("frMessageHistory"));
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(2, 2, 2, 2);
    FLines = new QPlainTextEdit(this);
    FLines->setObjectName(QStringLiteral("edHistoryLines"));
    FLines->setReadOnly(true);
    FLines->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The block limit equals the history's cap, so the view drops its oldest line as the history
    // drops its oldest entry.
    FLines->setMaximumBlockCount(AHistory.Cap());
    FLines->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Layout->addWidget(FLines);
    auto* Buttons = new QHBoxLayout;
    FCopy = new QPushButton(this);
    FCopy->setObjectName(QStringLiteral("btHistoryCopy"));
    connect(FCopy, &QPushButton::clicked, this, &TMessageHistoryView::CopyAll);
    Buttons->addStretch();
    Buttons->addWidget(FCopy);
    Layout->addLayout(Buttons);
    // The kept entries are shown before the connection is made, so each entry shows once: old ones
    // here, later ones through Added.
    for (const TMessageHistory::TEntry& Entry : AHistory.Entries())
        Append(Entry);
    connect(&AHistory, &TMessageHistory::Added, this, &TMessageHistoryView::Append);
    Retranslate();
}

void TMessageHistoryView::Append(const TMessageHistory::TEntry& AEntry) {
    FLines->appendPlainText(TMessageHistory::LineOf(AEntry));
}

void TMessageHistoryView::CopyAll() {
    QGuiApplication::clipboard()->setText(FHistory.AsText());
}

void TMessageHistoryView::Retranslate() {
    FCopy->setText(Dict(dtHistoryCopy));
}
