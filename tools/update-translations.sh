#!/usr/bin/env bash
# Brings translations/tarvel_en.ts up to date with the sources: new texts are added
# untranslated, texts that are gone are kept as obsolete, every translation made so far stays.
# Translate the new ones with Qt Linguist (linguist translations/tarvel_en.ts); the build
# compiles the file into the language module by itself.
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=/usr/lib/qt6/bin/lupdate
[ -x "$lupdate" ] || lupdate=$(command -v lupdate6 || command -v lupdate)
dirs=()
for d in text core link model editors monitor loader app; do
    [ -d "$d" ] && dirs+=("$d")
done
"$lupdate" -silent -locations none -source-language ru_RU -target-language en_US \
    -extensions cpp,h "${dirs[@]}" -ts translations/tarvel_en.ts
# Report what is left to translate.
left=$(grep -c 'type="unfinished"' translations/tarvel_en.ts || true)
echo "translations/tarvel_en.ts: $left text(s) without a translation"
