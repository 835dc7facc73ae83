#!/bin/bash
# Start-up time, memory and CPU of the running application in a private desktop session.
# Not part of `make test`; run it on a Release build and copy the figures into README.md:
#   make app && bench/app_figures.sh build/release/src/app/clackwave
set -u
APP=${1:-build/release/src/app/clackwave}
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../tests/e2e/session.sh
source "$HERE/../tests/e2e/session.sh"
trap 'session_stop' EXIT
trap 'exit 130' INT TERM

TICKS=$(getconf CLK_TCK)

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
rss_mb() { awk '/VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }

session_start 1920 1080 || exit 1
session_returning_user
sleep 1

start=$(date +%s%N)
"$APP" >"$SESSION_DIR/app.log" 2>&1 &
PID=$!
session_track "$PID"
until tray_icon_present; do
    sleep 0.005
    kill -0 "$PID" 2>/dev/null || { echo "the application ended"; exit 1; }
done
echo "start-up to tray icon: $(( ($(date +%s%N) - start) / 1000000 )) ms"

sleep 5
echo "idle RSS after start-up: $(rss_mb "$PID") MB"

before=$(cpu_ticks "$PID")
sleep 30
after=$(cpu_ticks "$PID")
awk -v t=$((after - before)) -v hz="$TICKS" 'BEGIN { printf "idle CPU over 30 s: %.3f %% of one core\n", 100 * t / hz / 30 }'

before=$(cpu_ticks "$PID")
t0=$(date +%s%N)
for _ in $(seq 1 45); do
    xdotool key --delay 66 a s d f j k l g h q
done
elapsed_ms=$(( ($(date +%s%N) - t0) / 1000000 ))
after=$(cpu_ticks "$PID")
awk -v t=$((after - before)) -v hz="$TICKS" -v ms="$elapsed_ms" 'BEGIN {
    printf "typing 450 keys at ~15 keys/s (%.1f s): %.2f %% of one core\n", ms / 1000, 100 * t / hz / (ms / 1000) }'

for _ in $(seq 1 155); do
    xdotool key --delay 4 a s d f j k l g h q e r t
done
sleep 4
echo "RSS after 2,465 typed keys in all: $(rss_mb "$PID") MB"
