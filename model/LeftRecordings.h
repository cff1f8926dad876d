// Recordings that a crash left in the window's recovery file. At the start the recovery file is
// taken aside under a name of its own (never over one taken aside before), so that this run's
// recorder can start its own; every recording taken aside is saved under the recorder's name
// pattern and removed only once saved, so one whose save failed is offered again at the next
// start, never deleted unread.
#pragma once

#include "ModelResult.h"

#include <QString>
#include <QStringList>

// Moves the recovery file ARecoveryPath aside ("recording.sts.part.found", then ".2.found", ...).
// Empty when there is none; AFailed is set when there is one that could not be moved.
QString TakeAsideLeftRecording(const QString& ARecoveryPath, bool* AFailed = nullptr);
// The recordings taken aside beside ARecoveryPath, oldest first.
QStringList LeftRecordings(const QString& ARecoveryPath);

struct TLeftSave {
    TModelResult Result;   // why it could not be read or saved (it stays then)
    QString SavedPath;     // where it was saved; empty when it held no record
    qsizetype Records = 0; // records saved
};

// Reads AFound, saves it into AFolder under the recorder's name of its last sample's time (a
// free one: "_2", "_3" ... when taken) and removes AFound once saved or when it is empty.
TLeftSave SaveLeftRecording(const QString& AFound, const QString& AFolder);
