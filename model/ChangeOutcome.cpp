/*
 * Decides what to report after a request that changes the device: whether the request could have
 * left at all, and the matching outcome line for a journal clear.
 */
#include "ChangeOutcome.h"

#include "DeviceConnection.h"
#include "Dictionary.h"
#include "ModelResult.h"

bool ChangeMayHaveArrived(const TDeviceConnection& AConnection) {
    const TSerialPort& Port = AConnection.Port();
    // A closed port with a recorded error other than Lost never opened; a lost port may already
    // have carried the request.
    const bool NeverOpened =
        !Port.IsOpen() && Port.LastError() != TPortError::None && Port.LastError() != TPortError::Lost;
    return !NeverOpened;
}

QString JournalClearOutcome(const TDeviceConnection& AConnection, TFinishResult AResult,
                            const QString& AStatus) {
    if (AResult == frOk)
        return Dict(dtJournalCleared);
    if (AResult == frBadPassword || !ChangeMayHaveArrived(AConnection))
        return AStatus;
    return LocalText(
               "Журнал мог быть очищен: подтверждение не пришло (%1). Прочитайте журнал, чтобы проверить.",
               "The journal may have been cleared: its confirmation did not come (%1). Read the journal "
               "to check.")
        .arg(AStatus);
}
