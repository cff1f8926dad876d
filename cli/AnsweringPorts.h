// Which of some ports have a running device on them: asked before an operation that changes a
// device is given no port, so that it never picks one of several devices by chance.
#pragma once

#include <QStringList>

// The ports among APorts whose device runs its program (answers the port search's probe)
// within AWaitMs, in the order listed. Nothing but probes is sent. Returns early once every
// port has answered or is gone.
QStringList AnsweringPorts(const QStringList& APorts, int AWaitMs);
