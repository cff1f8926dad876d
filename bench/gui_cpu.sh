#!/usr/bin/env bash
# CPU and resident memory of the window while it polls the simulated device 5 times a second.
# (bench/tarvel-bench-window measures the start to the first painted window as well.)
# Usage: bench/gui_cpu.sh [seconds]   (after a build; runs offscreen unless DISPLAY is set)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
runtime=$(mktemp -d)
export XDG_RUNTIME_DIR=$runtime
[ -n "${DISPLAY:-}" ] || export QT_QPA_PLATFORM=offscreen
# The window keeps its preferences and last state beside the program: a copy in a folder of
# its own leaves the build's alone.
appdir=$(mktemp -d)
cp build/app/tarvel "$appdir/"
[ -f build/app/tarvel.ENU ] && cp build/app/tarvel.ENU "$appdir/"
build/sim/tarvel-sim >/dev/null &
sim=$!
"$appdir/tarvel" &
app=$!
trap 'kill $app $sim 2>/dev/null; wait 2>/dev/null; rm -rf "$runtime" "$appdir"' EXIT
sleep 5 # found and polling
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
a=$(ticks $app); s=$(ticks $sim)
sleep "$seconds"
b=$(ticks $app); t=$(ticks $sim)
rss=$(awk '/^VmRSS:/ {printf "%.1f", $2 / 1024}' "/proc/$app/status")
awk -v a="$a" -v b="$b" -v s="$s" -v t="$t" -v hz="$hz" -v secs="$seconds" 'BEGIN {
    printf "window CPU while polling at 5/s: %.2f %% of one core (goal < 1 %%); simulator %.2f %%\n",
           100 * (b - a) / hz / secs, 100 * (t - s) / hz / secs }'
echo "window resident memory while polling: $rss MiB (goal < 80 MB)"
