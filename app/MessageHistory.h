// Every outcome, warning and error of this run with its time, kept in memory up to a cap, and
// the view that shows them (a dock of the window): outcomes in the status bar last seconds and a
// lost port is easy to miss, here they stay. The lines can be selected and copied, or copied
// all at once.
#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>

class QPlainTextEdit;
class QPushButton;

class TMessageHistory : public QObject {
    Q_OBJECT
public:
    enum TKind { mkInfo, mkWarning, mkError };
    struct TEntry {
        QDateTime Time;
        TKind Kind = mkInfo;
        QString Text;
    };
    static constexpr int kDefaultCap = 1000;

    explicit TMessageHistory(QObject* AParent = nullptr, int ACap = kDefaultCap);
    // The wall clock (tests fix it).
    void SetClock(std::function<QDateTime()> AClock) { FClock = std::move(AClock); }

    // An empty text is not kept; the oldest entry goes once the cap is reached.
    void Add(TKind AKind, const QString& AText);
    const QList<TEntry>& Entries() const { return FEntries; }
    int Cap() const { return FCap; }
    // "12:04:31  ошибка  Порт ttyUSB0 пропал: …", one line per entry, the kind in the
    // language of the moment it is asked.
    static QString LineOf(const TEntry& AEntry);
    QString AsText() const;

Q_SIGNALS:
    void Added(const TMessageHistory::TEntry& AEntry);

private:
    QList<TEntry> FEntries;
    int FCap;
    std::function<QDateTime()> FClock = [] { return QDateTime::currentDateTime(); };
};

class TMessageHistoryView : public QWidget {
    Q_OBJECT
public:
    explicit TMessageHistoryView(TMessageHistory& AHistory, QWidget* AParent = nullptr);
    QPlainTextEdit* Lines() const { return FLines; }
    // Puts the whole history on the clipboard as text.
    void CopyAll();
    void Retranslate();

private:
    void Append(const TMessageHistory::TEntry& AEntry);

    TMessageHistory& FHistory;
    QPlainTextEdit* FLines = nullptr;
    QPushButton* FCopy = nullptr;
};
