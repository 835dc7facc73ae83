#!/bin/bash
# Start-up time, memory and CPU of the running application in a private desktop session.
# Not part of `make test`; run it on a Release build and copy the figures into README.md:
#   make app && bench/app_figures.sh build/release/src/app/clackwave [OTHER_BUILD...]
# With more builds (say the same program at an older commit) all are measured in turn,
# round after round, so a busy machine weighs on all alike.
#   ROUNDS      rounds of the per-style typing figures (default 3)
#   KEYS        keys typed per style and round at 15 keys/s (default 150)
#   STYLES      styles to type without a sound, raw values (default all nine)
#   CLICK_STYLES  styles to type with the click (default all nine)
#   MEMORY_RUNS   STYLE:SOUND pairs whose RSS is taken idle and after 2,000 keys
#               (default flow and groove with the click)
#   GENERAL=0   skips start-up, idle and memory figures
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
APPS=("${@:-build/release/src/app/clackwave}")
ROUNDS=${ROUNDS:-3}
KEYS=${KEYS:-150}
GENERAL=${GENERAL:-1}
DEFAULT_STYLES=(均衡器 波纹 流光 律动 星雨 花开四季 小树苗 深海 猫爪)
read -r -a STYLE_LIST <<<"${STYLES-${DEFAULT_STYLES[*]}}"
read -r -a CLICK_STYLE_LIST <<<"${CLICK_STYLES-${DEFAULT_STYLES[*]}}"
read -r -a MEMORY_RUN_LIST <<<"${MEMORY_RUNS-流光:清脆 律动:清脆}"
# shellcheck source=../tests/e2e/session.sh
source "$HERE/../tests/e2e/session.sh"
trap 'session_stop' EXIT
trap 'exit 130' INT TERM

TICKS=$(getconf CLK_TCK)
RESULTS=$(mktemp /tmp/clackwave-figures.XXXXXX)

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
rss_mb() { awk '/VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }
load() { cut -d' ' -f1-3 /proc/loadavg; }

# settings STYLE SOUND: a returning user's settings with that style and sound.
settings() {
    cat >"$(defaults_file)" <<JSON
{"format": 1, "values": {
  "clackwave.didShowIntro": {"t": "bool", "v": true},
  "clackwave.showPanelOnLaunch": {"t": "bool", "v": false},
  "clackwave.animationStyle": {"t": "string", "v": "$1"},
  "clackwave.soundStyle": {"t": "string", "v": "$2"}
}}
JSON
}

# launch APP: starts it and waits for its tray icon; APP_PID holds its PID.
launch() { session_launch "$1"; }

quit_app() {
    kill -TERM "$APP_PID" 2>/dev/null
    wait "$APP_PID" 2>/dev/null
}

# type_keys N DELAY_MS: N keys from the home row and around, one every DELAY_MS.
type_keys() {
    local n=$1 delay=$2 keys=(a s d f j k l g h q e r t u i) batch
    while [ "$n" -gt 0 ]; do
        batch=$((n < 15 ? n : 15))
        xdotool key --delay "$delay" "${keys[@]:0:$batch}"
        n=$((n - batch))
    done
}

# Xvfb is the first process the session starts, the compositor the second, the sound server
# the fifth.
server_pid() { echo "${SESSION_PIDS[0]}"; }
compositor_pid() { echo "${SESSION_PIDS[1]}"; }
sound_server_pid() { echo "${SESSION_PIDS[4]}"; }

general_figures() {
    local app=$1
    echo "== $app (load $(load))"
    session_start 1920 1080 || exit 1
    session_returning_user
    sleep 1
    local start
    start=$(date +%s%N)
    launch "$app"
    echo "start-up to tray icon: $(( ($(date +%s%N) - start) / 1000000 )) ms"
    sleep 5
    echo "idle RSS after start-up: $(rss_mb "$APP_PID") MB"
    local before after
    before=$(cpu_ticks "$APP_PID")
    sleep 30
    after=$(cpu_ticks "$APP_PID")
    awk -v t=$((after - before)) -v hz="$TICKS" \
        'BEGIN { printf "idle CPU over 30 s: %.3f %% of one core\n", 100 * t / hz / 30 }'
    type_keys 2000 4
    sleep 4
    echo "RSS after 2,000 typed keys: $(rss_mb "$APP_PID") MB"
    type_keys 4000 4
    sleep 4
    echo "RSS after 6,000 typed keys: $(rss_mb "$APP_PID") MB"
    sleep 30
    echo "RSS 30 s later, idle: $(rss_mb "$APP_PID") MB"
    quit_app
    # Ripples fade out after 2 s, so a press 2.2-3 s after the last finds the overlay still
    # while the model is still active (it idles 3.2 s after a press).
    settings 波纹 关闭
    launch "$app"
    sleep 2
    "$FIRST_LIGHT" "$(xdotool search --name "Clackwave Overlay" | head -1)" 24 20 2200 3000
    quit_app
    session_stop
}

# memory_figures APP: RSS of a fresh start idle, then after 2,000 keys, for every MEMORY_RUNS pair.
memory_figures() {
    local app=$1 run idle
    session_start 1920 1080 || exit 1
    for run in "${MEMORY_RUN_LIST[@]}"; do
        settings "${run%%:*}" "${run##*:}"
        launch "$app"
        sleep 5
        idle=$(rss_mb "$APP_PID")
        type_keys 2000 4
        sleep 4
        echo "RSS $run: idle $idle MB, after 2,000 keys $(rss_mb "$APP_PID") MB (load $(load))"
        quit_app
    done
    session_stop
}

# typing_figures ROUND APP: CPU per key of the app, the X server and the compositor for every
# style without a sound and with the click, typed at 15 keys/s; the sound server's as well.
typing_figures() {
    local round=$1 app=$2 style sound a0 a1 x0 x1 c0 c1 p0 p1 t0 ms
    session_start 1920 1080 || exit 1
    sleep 1
    local runs=()
    for style in "${STYLE_LIST[@]}"; do runs+=("$style:关闭"); done
    for style in "${CLICK_STYLE_LIST[@]}"; do runs+=("$style:清脆"); done
    for run in "${runs[@]}"; do
        style=${run%%:*}
        sound=${run##*:}
        settings "$style" "$sound"
        launch "$app"
        sleep 1
        type_keys 15 66 # the first press prepares the sound; leave it out
        sleep 3.5
        a0=$(cpu_ticks "$APP_PID")
        x0=$(cpu_ticks "$(server_pid)")
        c0=$(cpu_ticks "$(compositor_pid)")
        p0=$(cpu_ticks "$(sound_server_pid)")
        t0=$(date +%s%N)
        type_keys "$KEYS" 66
        ms=$(( ($(date +%s%N) - t0) / 1000000 ))
        a1=$(cpu_ticks "$APP_PID")
        x1=$(cpu_ticks "$(server_pid)")
        c1=$(cpu_ticks "$(compositor_pid)")
        p1=$(cpu_ticks "$(sound_server_pid)")
        awk -v r="$round" -v app="$app" -v s="$style" -v snd="$sound" -v k="$KEYS" \
            -v hz="$TICKS" -v ms="$ms" -v a=$((a1 - a0)) -v x=$((x1 - x0)) -v c=$((c1 - c0)) \
            -v p=$((p1 - p0)) -v l="$(load)" 'BEGIN {
                f = 1000 / hz / k
                printf "%s\t%s\t%s\t%s\t%.2f\t%.2f\t%.2f\t%.2f\t%.1f\t%s\n", r, app, s, snd,
                    a * f, x * f, c * f, p * f, k / (ms / 1000), l }' | tee -a "$RESULTS"
        quit_app
    done
    session_stop
}

FIRST_LIGHT=$(mktemp /tmp/clackwave-first-light.XXXXXX)
trap 'session_stop; rm -f "$FIRST_LIGHT"' EXIT
g++ -O2 -std=c++20 -o "$FIRST_LIGHT" "$HERE/first_light.cpp" -lX11 \
    "$(ls /usr/lib/*/libXtst.so.6 | head -1)" || exit 1

if [ "$GENERAL" = 1 ]; then
    for app in "${APPS[@]}"; do general_figures "$app"; done
fi
if [ ${#MEMORY_RUN_LIST[@]} -gt 0 ]; then
    for app in "${APPS[@]}"; do echo "== $app"; memory_figures "$app"; done
fi

echo "round	build	style	sound	app ms/key	X server ms/key	compositor ms/key	sound server ms/key	keys/s	load"
for round in $(seq 1 "$ROUNDS"); do
    # Alternate which build goes first.
    if [ $((round % 2)) = 1 ]; then order=("${APPS[@]}"); else order=(); for ((i=${#APPS[@]}-1; i>=0; i--)); do order+=("${APPS[$i]}"); done; fi
    for app in "${order[@]}"; do typing_figures "$round" "$app"; done
done

echo
echo "CPU per key, lowest–highest over $ROUNDS rounds (ms): app | X server | compositor | sound server | load"
awk -F'\t' '{
    k = $2 "\t" $3 "\t" $4
    if (!(k in n)) { order[++count] = k; for (c = 5; c <= 8; c++) lo[k, c] = hi[k, c] = $c; llo[k] = lhi[k] = $10 + 0 }
    n[k]++
    for (c = 5; c <= 8; c++) { if ($c < lo[k, c]) lo[k, c] = $c; if ($c > hi[k, c]) hi[k, c] = $c }
    if ($10 + 0 < llo[k]) llo[k] = $10 + 0; if ($10 + 0 > lhi[k]) lhi[k] = $10 + 0
} END {
    for (i = 1; i <= count; i++) {
        k = order[i]
        printf "%s\t%.2f–%.2f | %.2f–%.2f | %.2f–%.2f | %.2f–%.2f | %.1f–%.1f\n", k, lo[k, 5], hi[k, 5],
            lo[k, 6], hi[k, 6], lo[k, 7], hi[k, 7], lo[k, 8], hi[k, 8], llo[k], lhi[k]
    }
}' "$RESULTS"
rm -f "$RESULTS"
