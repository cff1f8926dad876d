// The help of tarvel-cli, laid out as a manual page.
#pragma once

#include <QString>

QString CliManual();
// The part of the manual about ACommand ("stats", "journal", ...): its synopsis lines and
// entries; empty for a name that is no command.
QString CliCommandManual(const QString& ACommand);
