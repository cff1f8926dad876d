#!/usr/bin/env bash
# The folders below the window stay free of widgets, so the command-line program and the tests link
# them without a display: no widget header in their sources and no widget library in their link lines.
# Each folder may include only its own headers and those of the folders below it. Run by the test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
layers=(text core link model editors monitor loader app)
widget_free=(text core link model loader)
status=0
rank() {
    local i
    for i in "${!layers[@]}"; do [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }; done
    echo -1
}
for dir in "${widget_free[@]}"; do
    # The transfer window is the one widget of loader/, in a library of its own.
    files=$(find "$dir" -name '*.cpp' -o -name '*.h' | grep -v '^loader/Trans\.' || true)
    if [ -n "$files" ] && grep -nE '#include <(QtWidgets/|QWidget|QDialog|QMessageBox|QApplication|QMainWindow|QAction|QMenu)' $files; then
        echo "check-layers: a widget header in $dir/" >&2
        status=1
    fi
done
for lib in tarvel_text tarvel_core tarvel_link tarvel_model tarvel_loader; do
    if grep -hE "target_link_libraries\($lib " */CMakeLists.txt | grep -q 'Widgets'; then
        echo "check-layers: $lib links a widget library" >&2
        status=1
    fi
done
# Where each header lives: name -> folder.
declare -A home
while read -r path; do
    home[${path##*/}]=${path%%/*}
done < <(find "${layers[@]}" -name '*.h')
for dir in "${layers[@]}"; do
    own=$(rank "$dir")
    while IFS=: read -r file header; do
        folder=${home[$header]:-}
        [ -z "$folder" ] && continue
        if [ "$(rank "$folder")" -gt "$own" ]; then
            echo "check-layers: $file includes $header of $folder/, a folder above it" >&2
            status=1
        fi
    done < <(grep -oE '^#include "[^"]+"' -r "$dir" --include='*.cpp' --include='*.h' | sed -E 's/:#include "(.*)"/:\1/')
done
# The commands of tarvel-cli talk to the program that runs them through their host interface
# (cli/CliCommand.h); none of them knows the runner.
if grep -ln '#include "CliRunner.h"' cli/*.cpp cli/*.h | grep -vE '^cli/(CliRunner\.(h|cpp)|main\.cpp)$'; then
    echo "check-layers: a command of cli/ includes the runner (use TCliHost)" >&2
    status=1
fi
exit $status
