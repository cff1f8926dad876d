// tarvel-cli scope: one capture at a time base, saved as levels (.csv) or as the picture the
// window draws (.png, .jpg).
#pragma once

#include <QCoreApplication>
#include <memory>

// A picture needs the GUI font machinery (without a display: the offscreen platform); every
// other command runs on a plain core application.
std::unique_ptr<QCoreApplication> MakeCliApplication(int& AArgc, char** AArgv);
