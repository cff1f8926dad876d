/*
 * Asks once for a new device password after the device refuses the one sent, and stores the typed
 * value in the settings. FOffered limits this to one question until an exchange succeeds or Rearm
 * is called.
 */
#include "PasswordOffer.h"

#include "ConfigDataSource.h"
#include "DeviceConnection.h"
#include "Dictionary.h"
#include "UiServices.h"

#include <QWidget>

namespace {
constexpr int kPasswordMax = 8;
}

TPasswordOffer::TPasswordOffer(TUiServices& AUi, TDeviceConnection& AConnection, TConfigDataSource& ASettings,
                               QWidget* AParent)
    : QObject(AParent), FUi(AUi), FSettings(ASettings), FParent(AParent) {
    // Queued, so the box opens from the event loop after the connection's finish handling has
    // returned.
    connect(&AConnection, &TDeviceConnection::Finished, this, &TPasswordOffer::Follow, Qt::QueuedConnection);
    // A new entry (typed, read or opened) may be refused as well: that refusal is offered again.
    connect(&ASettings, &TConfigDataSource::PasswordChanged, this, &TPasswordOffer::Rearm);
}

void TPasswordOffer::Follow(TMyAction, TFinishResult AResult) {
    if (AResult == frOk) {
        FOffered = false;
        return;
    }
    // Other failures leave FOffered as it is. It is set before the box opens, so a refusal
    // delivered while the box is still open does not ask again.
    if (AResult != frBadPassword || FOffered)
        return;
    FOffered = true;
    Offer();
}

void TPasswordOffer::Offer() {
    QString Password;
    if (!FUi.AskPassword(FParent, Dict(dtBadPassword),
                         tr("Устройство не принимает пароль. Введите пароль устройства (не более %1 знаков):")
                             .arg(kPasswordMax),
                         kPasswordMax, &Password))
        return;
    // A cancelled box stores nothing, and FOffered stays true until a success or Rearm.
    FSettings.SetItemValue(TConfigDataSource::kPasswordItem, Password);
}
