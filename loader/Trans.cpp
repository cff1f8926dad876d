#include "Trans.h"

#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TfrmTrans::TfrmTrans(const QByteArray& AProgram, const TTransferOptions& AOptions, TInform AInform,
                     QWidget* AOwner)
    : QDialog(AOwner), FTransfer(std::make_unique<TProgramTransfer>(AProgram, AOptions)),
      FInform(std::move(AInform)) {
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(384, 98);

    lbStatus = new QLabel(this);
    lbStatus->setAlignment(Qt::AlignCenter);
    pbProgress = new QProgressBar(this);
    pbProgress->setRange(0, 100);
    pbProgress->setValue(0);
    bbStop = new QPushButton(this);
    connect(bbStop, &QPushButton::clicked, this, &TfrmTrans::reject);

    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch();
    Buttons->addWidget(bbStop);
    Buttons->addStretch();
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(lbStatus);
    Layout->addWidget(pbProgress);
    Layout->addLayout(Buttons);

    connect(FTransfer.get(), &TProgramTransfer::StatusText, lbStatus, &QLabel::setText);
    connect(FTransfer.get(), &TProgramTransfer::Progress, pbProgress, &QProgressBar::setValue);
    // The loader may have been looked for on several ports: the window names the one it uses.
    connect(FTransfer.get(), &TProgramTransfer::PortAnswered, this, [this](const QString& APort) {
        FPort = APort;
        RetranslateUi();
    });
    // Queued: the transfer ends inside the port's ready-read or its reply timer, and the
    // end may show a box.
    connect(FTransfer.get(), &TProgramTransfer::Finished, this, &TfrmTrans::TransferFinished,
            Qt::QueuedConnection);
    RetranslateUi();
}

TfrmTrans::~TfrmTrans() = default;

void TfrmTrans::RetranslateUi() {
    setWindowTitle(FPort.isEmpty() ? tr("Обмен") : tr("Обмен") + QStringLiteral(" — ") + FPort);
    bbStop->setText(tr("Прервать"));
}

void TfrmTrans::changeEvent(QEvent* AEvent) {
    if (AEvent->type() == QEvent::LanguageChange)
        RetranslateUi();
    QDialog::changeEvent(AEvent);
}

bool TfrmTrans::Start() {
    return FTransfer->Start();
}

void TfrmTrans::reject() {
    // The transfer ended a moment before the installer pressed "Прервать" (its end is still
    // on its way here): nothing is left to abort, and the end stands as it is.
    if (!FEnded && FTransfer->HasEnded())
        return TransferFinished(FTransfer->EndReached(), FTransfer->EndMessage());
    if (!FEnded) {
        FTransfer->Abort();
        // The transfer's own end arrives queued, after the window has closed.
        FEnded = true;
        FEnd = TTransferEnd::Aborted;
    }
    QDialog::reject();
}

void TfrmTrans::closeEvent(QCloseEvent* AEvent) {
    // The title bar's close ends the transfer without the interrupted text; after the end it
    // only closes the window (QDialog's close goes through reject()).
    if (!FEnded && !FTransfer->HasEnded()) {
        FTransfer->Close();
        FEnded = true;
        FEnd = TTransferEnd::Closed;
    }
    QDialog::closeEvent(AEvent);
}

void TfrmTrans::TransferFinished(TTransferEnd AEnd, const QString& AMessage) {
    if (FEnded)
        return;
    FEnded = true;
    FEnd = AEnd;
    FMessage = AMessage;
    switch (AEnd) {
    case TTransferEnd::Ok:
        accept();
        return;
    case TTransferEnd::NoAnswer:
    case TTransferEnd::Unknown:
    case TTransferEnd::PortLost:
        // The window stays on top of everything: it goes before the box, which would
        // otherwise open behind it.
        QDialog::reject();
        if (FInform && !AMessage.isEmpty())
            FInform(AMessage);
        return;
    case TTransferEnd::Aborted:
    case TTransferEnd::Closed:
        QDialog::reject();
        return;
    }
}
