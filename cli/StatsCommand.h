// tarvel-cli stats FILE.sts -o OUT.csv: a statistics recording as CSV for a spreadsheet.
#pragma once

#include "StatRecording.h"

#include <QString>
#include <QTextStream>
#include <vector>

// Header "time,input_v,output_v,adv_out_v,yellow_pct,rpm,blue,gray", then one line per record:
// local time "yyyy-MM-ddTHH:mm:ss.zzz", volts with two decimals, yellow % with one, rpm
// rounded half to even, the wire values as plotted. A '.' decimal point whatever the locale;
// a value that rounds to zero is written without a sign.
QString StatsCsv(const std::vector<TStatSample>& ASamples);

// Checks the whole input before anything is written, then converts it a piece at a time (the
// memory used does not grow with the file); returns the exit status (2
// for an input that is not a regular file, cannot be read or fails its checks, or an output
// that is not a regular file or cannot be written; nothing is written then).
int RunStatsCommand(const QString& AInput, const QString& AOutput, QTextStream& AOut, QTextStream& AErr);

// tarvel-cli stats FILE.sts --cells [--scale 0|1|2] [--ratio] [--separator ','|';'|tab]
// -o OUT.csv: the time spent in each cell of the 3D table (or the mean output / input ratio
// there) as 12 lines of 32 fields. A file cut short is counted up to its last whole record; the
// cut is said on standard error.
int RunStatsCellsCommand(const QString& AInput, const QString& AOutput, int AScale, bool ARatio,
                         QChar ASeparator, QTextStream& AOut, QTextStream& AErr);
