// The help of tarvel-sim, laid out as a manual page.
#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>

// AOptions: the program's options as the parser knows them, so that the page and the parser
// never disagree.
QString SimManual(const QList<QCommandLineOption>& AOptions);
