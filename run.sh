#!/usr/bin/env bash
# Installs what is missing, builds, starts a simulated device and then the tool, which
# finds the device by itself.
set -euo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
tarvel_ensure_packages
tarvel_build

sim_out=$(mktemp)
build/sim/tarvel-sim >"$sim_out" &
sim_pid=$!
trap 'kill $sim_pid 2>/dev/null; wait $sim_pid 2>/dev/null; rm -f "$sim_out"' EXIT
for _ in $(seq 50); do
    [ -s "$sim_out" ] && break
    sleep 0.1
done
echo "Simulated device on $(head -n1 "$sim_out")"

if [ -x build/app/tarvel ]; then
    # The build puts the English module beside the program, which would make a first start
    # English; this runner shows the Russian window first. A choice made in the "Язык" menu
    # is stored under the same key and is kept.
    ini=build/app/tarvel.ini
    if ! grep -qs '^Language=' "$ini"; then
        if grep -qs '^\[fmMain\]' "$ini"; then
            sed -i 's/^\[fmMain\]$/&\nLanguage=ru/' "$ini"
        else
            printf '[fmMain]\nLanguage=ru\n' >>"$ini"
        fi
    fi
    build/app/tarvel "$@"
elif [ -x build/cli/tarvel-cli ]; then
    build/cli/tarvel-cli params -n 25 "$@"
else
    echo "The simulator runs; press Ctrl+C to stop it."
    wait $sim_pid
fi
