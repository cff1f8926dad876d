// The chart library's header uses Qt's bare keywords (signals, slots, emit, foreach), which
// this project switches off; include it through here. It is slow to compile: only chart
// sources, their tests and benchmarks include it.
#pragma once

#define signals Q_SIGNALS
#define slots Q_SLOTS
#define emit Q_EMIT
#define foreach Q_FOREACH
#include <qcustomplot.h>
#undef signals
#undef slots
#undef emit
#undef foreach
