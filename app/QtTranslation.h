// Qt's own texts (file dialogs, the buttons of message boxes) in the interface language.
#pragma once

#include "Dictionary.h"

// Replaces the Qt translation installed by an earlier call with the one for ALang, from the
// folder where the system keeps Qt's translations. English needs none; true when ALang is
// served (Russian found, or English).
bool InstallQtTranslation(TLangValue ALang);
