// The help of tarvel-cli, laid out as a manual page.
#pragma once

#include <QString>

QString CliManual();
