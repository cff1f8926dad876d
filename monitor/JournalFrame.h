// The journal page's content: the journal grid when the records can be decoded, otherwise
// the raw journal area as hexadecimal lines with their offsets.
#pragma once

#include "Journal.h"

#include <QWidget>

class QPlainTextEdit;
class QStackedWidget;
class QTableView;

class TfrJournal : public QWidget {
    Q_OBJECT
public:
    explicit TfrJournal(QWidget* AParent = nullptr);

    // The area as read from the device (1536 bytes).
    void ShowJournal(const QByteArray& AArea);
    void SetDecoder(TJournalDecoder ADecoder) { FDecoder = std::move(ADecoder); }
    void LanguageChanged() { FTable->LanguageChanged(); }

    TJournalTable* Table() const { return FTable; }
    QTableView* Grid() const { return grdError; }
    QPlainTextEdit* HexView() const { return FHexView; }
    bool ShowsGrid() const;

protected:
    // The headers and descriptions follow the interface language.
    void changeEvent(QEvent* AEvent) override;

private:
    TJournalTable* FTable = nullptr;
    QStackedWidget* FStack = nullptr;
    QTableView* grdError = nullptr;
    QPlainTextEdit* FHexView = nullptr;
    TJournalDecoder FDecoder;
};
