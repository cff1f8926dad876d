// A device that refuses the password the window sends gets nothing more from the window than
// "Не верный пароль" in the status line, and the password's row of the settings grid is out of
// sight: the installer is offered a small box to type it.
#pragma once

#include "Actions.h"

#include <QObject>

class QWidget;
class TConfigDataSource;
class TDeviceConnection;
class TUiServices;

class TPasswordOffer : public QObject {
    Q_OBJECT
public:
    // The typed password goes into ASettings, where the settings grid keeps it (and from where
    // the exchanges take it). AParent owns the offer and parents its box.
    TPasswordOffer(TUiServices& AUi, TDeviceConnection& AConnection, TConfigDataSource& ASettings,
                   QWidget* AParent);

    // The next refusal offers the box again (the installer started a read or a write).
    void Rearm() { FOffered = false; }

private:
    // Reached queued from the link's finish.
    void Follow(TMyAction AAction, TFinishResult AResult);
    void Offer();

    TUiServices& FUi;
    TConfigDataSource& FSettings;
    QWidget* FParent = nullptr;
    // Offered since the device last took an exchange, the password last changed or the
    // installer last started a command: once per refusal, not once per poll.
    bool FOffered = false;
};
