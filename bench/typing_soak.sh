#!/bin/bash
# Resident memory of the running application through a long spell of fast typing, with the
# animation style and the sound stepped on by their shortcuts meanwhile. Not part of `make test`;
# run it on a Release build:
#   make app && bench/typing_soak.sh build/release/src/app/clackwave
#   MINUTES     how long to type (default 20)
#   DELAY_MS    pause between keys (default 15, about 45 keys/s with xdotool's own time)
#   EVERY       keys between two style steps; every third step also steps the sound (default 150)
#   WRAPPER     a command put before the application (say "heaptrack -o FILE")
# Prints RSS every 30 s, and RSS at 1, 6 and the last minute with the load, as a table.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
APP=${1:-build/release/src/app/clackwave}
MINUTES=${MINUTES:-20}
DELAY_MS=${DELAY_MS:-15}
EVERY=${EVERY:-150}
read -r -a WRAP <<<"${WRAPPER:-}"
# shellcheck source=../tests/e2e/session.sh
source "$HERE/../tests/e2e/session.sh"
trap 'session_stop' EXIT
trap 'exit 130' INT TERM

rss_mb() { awk '/VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status" 2>/dev/null; }
load() { cut -d' ' -f1-3 /proc/loadavg; }

session_start 1920 1080 || exit 1
SESSION_SETTINGS='"clackwave.animationStyle": "波纹", "clackwave.soundStyle": "清脆",'
session_returning_user
session_launch "${WRAP[@]}" "$APP"
# Under a wrapper the application is its child.
if [ ${#WRAP[@]} -gt 0 ]; then
    sleep 1
    APP_PID=$(pgrep -n -P "$APP_PID" -f "$(basename "$APP")" || echo "$APP_PID")
fi
sleep 2
echo "start: RSS $(rss_mb "$APP_PID") MB, load $(load)"

keys=(a s d f j k l g h q e r t u i space)
start=$SECONDS
next_report=30
steps=0
typed=0
declare -A at_minute
while [ $((SECONDS - start)) -lt $((MINUTES * 60)) ]; do
    xdotool key --delay "$DELAY_MS" $(for _ in $(seq 1 $((EVERY / ${#keys[@]}))); do echo "${keys[@]}"; done)
    typed=$((typed + EVERY / ${#keys[@]} * ${#keys[@]}))
    steps=$((steps + 1))
    xdotool key alt+super+j
    if [ $((steps % 3)) = 0 ]; then xdotool key alt+super+k; fi
    kill -0 "$APP_PID" 2>/dev/null || { echo "the application ended"; exit 1; }
    elapsed=$((SECONDS - start))
    if [ "$elapsed" -ge "$next_report" ]; then
        rss=$(rss_mb "$APP_PID")
        echo "$(printf '%4d' "$elapsed") s: RSS $rss MB, $typed keys, load $(load)"
        for minute in 1 6; do
            if [ -z "${at_minute[$minute]:-}" ] && [ "$elapsed" -ge $((minute * 60)) ]; then
                at_minute[$minute]="$rss MB (load $(load))"
            fi
        done
        next_report=$((next_report + 30))
    fi
done
at_minute[$MINUTES]="$(rss_mb "$APP_PID") MB (load $(load))"
echo
echo "$typed keys, $steps style steps in $((SECONDS - start)) s"
echo "minute	RSS"
for minute in 1 6 "$MINUTES"; do echo "$minute	${at_minute[$minute]:-}"; done
kill -TERM "$APP_PID" 2>/dev/null
wait "$APP_PID" 2>/dev/null
