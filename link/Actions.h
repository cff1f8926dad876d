// Device operations, their results and the phases of an exchange.
#pragma once

#include <QMetaType>

// Members are numbered from 0 in the listed order, so inserting one shifts the value of every
// later member.
enum TMyAction : int {
    aWrite = 0,
    aRead,
    aReadGetLabels,
    aWriteCfg,
    aReadCfg,
    aReadCfgGetLabels,
    aSendCS,
    aReadCurrentParam,
    aSetDateTime,
    aGetLabels,
    aReadSlow,
    aReadQuick,
    aXReadSlow,
    aXReadQuick,
    aXReadVeryQuick,
    aReadError,
    aClearError,
    aProgName,
    aNone
};

enum TFinishResult : int { frOk = 0, frError, frBadPassword };

enum TScenary : int { scnStart = 0, scnTransmit, scnCkSum, scnDone, scnAdvanced };

// Registration lets QVariant hold these enums.
Q_DECLARE_METATYPE(TMyAction)
Q_DECLARE_METATYPE(TFinishResult)
