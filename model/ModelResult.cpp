/*
 * Returns the Russian or the English text, by the current interface language.
 */
#include "ModelResult.h"

#include "Dictionary.h"

QString LocalText(const char* ARussian, const char* AEnglish) {
    return QString::fromUtf8(CurrentLang() == lRus ? ARussian : AEnglish);
}
