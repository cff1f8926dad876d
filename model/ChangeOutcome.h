// What the installer is told when a request that changes the device got no confirmation. The
// request may have reached the device and been carried out while only its reply was lost, so
// such an outcome is "unknown", never "not done". The window and tarvel-cli both ask here.
#pragma once

#include "Actions.h"

#include <QString>

class TDeviceConnection;

// False only when the last exchange never sent anything (its port could not be opened).
bool ChangeMayHaveArrived(const TDeviceConnection& AConnection);

// The outcome line of a journal clear: "Журнал очищен", the failure itself when nothing was
// sent, or that the journal may have been cleared (AStatus: the exchange's last status).
QString JournalClearOutcome(const TDeviceConnection& AConnection, TFinishResult AResult,
                            const QString& AStatus);
