// The transfer window "Обмен": the line of the transfer, its progress and "Прервать". It
// drives one program transfer and closes when it ends.
#pragma once

#include "ProgramTransfer.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

class TfrmTrans : public QDialog {
    Q_OBJECT
public:
    // Shows a message to the installer and returns when it was read.
    using TInform = std::function<void(const QString& AText)>;

    TfrmTrans(const QByteArray& AProgram, const TTransferOptions& AOptions, TInform AInform,
              QWidget* AOwner = nullptr);
    ~TfrmTrans() override;

    TProgramTransfer& Transfer() { return *FTransfer; }
    QLabel* StatusLabel() const { return lbStatus; }
    QProgressBar* ProgressBar() const { return pbProgress; }
    QPushButton* StopButton() const { return bbStop; }
    TTransferEnd End() const { return FEnd; }
    bool Ended() const { return FEnded; }
    // Why the transfer failed, as told in the box (empty when nothing was told).
    QString Message() const { return FMessage; }

    // Starts the transfer; false when it could not start (the window is not worth showing).
    bool Start();

public Q_SLOTS:
    // Esc and "Прервать" come here.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;

private:
    void RetranslateUi();
    void TransferFinished(TTransferEnd AEnd, const QString& AMessage);

    std::unique_ptr<TProgramTransfer> FTransfer;
    TInform FInform;
    QLabel* lbStatus = nullptr;
    QProgressBar* pbProgress = nullptr;
    QPushButton* bbStop = nullptr;
    TTransferEnd FEnd = TTransferEnd::Closed;
    bool FEnded = false;
    QString FMessage;
    QString FPort; // the port the loader answered on
};
