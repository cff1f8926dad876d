#!/usr/bin/env bash
# Brings translations/tarvel_en.ts up to date with the sources: new texts are added
# untranslated, texts that are gone are dropped, every translation made so far stays.
# Translate the new ones with Qt Linguist (linguist translations/tarvel_en.ts); the build
# compiles the file into the language module by itself.
#
# --check: changes nothing; fails when a text of the sources has no finished translation, or
# the file holds a text the sources no longer have (run by the test suite).
set -euo pipefail
cd "$(dirname "$0")/.."
check=false
[ "${1:-}" = "--check" ] && check=true
lupdate=/usr/lib/qt6/bin/lupdate
[ -x "$lupdate" ] || lupdate=$(command -v lupdate6 || command -v lupdate)
dirs=()
for d in text core link model editors monitor loader app; do
    [ -d "$d" ] && dirs+=("$d")
done
ts=translations/tarvel_en.ts
if $check; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    cp "$ts" "$work/tarvel_en.ts"
    ts="$work/tarvel_en.ts"
fi
"$lupdate" -silent -locations none -no-obsolete -source-language ru_RU -target-language en_US \
    -extensions cpp,h "${dirs[@]}" -ts "$ts"
# Report what is left to translate.
left=$(grep -c 'type="unfinished"' "$ts" || true)
if ! $check; then
    echo "translations/tarvel_en.ts: $left text(s) without a translation"
    exit 0
fi
if [ "$left" != 0 ]; then
    echo "translations/tarvel_en.ts: $left text(s) of the sources without a translation:" >&2
    grep -B2 'type="unfinished"' "$ts" | grep '<source>' >&2
    exit 1
fi
if ! cmp -s "$ts" translations/tarvel_en.ts; then
    echo "translations/tarvel_en.ts is behind the sources (texts gone); run tools/update-translations.sh" >&2
    diff translations/tarvel_en.ts "$ts" >&2 || true
    exit 1
fi
echo "translations/tarvel_en.ts: every text of the sources is translated"
