#!/bin/bash
# Start-up time, memory and CPU of the running application in a private desktop session.
# Not part of `make test`; run it on a Release build and copy the figures into README.md:
#   make app && bench/app_figures.sh build/release/src/app/clackwave [OTHER_BUILD...]
# With more builds (say the same program at an older commit) all are measured in turn,
# round after round, so a busy machine weighs on all alike.
#   ROUNDS      rounds of the per-style typing figures (default 3)
#   RATES       typing speeds in keys per second (default "5 15")
#   TYPING_SECONDS  seconds of typing per style, speed and round (default 10)
#   STYLES      styles to type without a sound, raw values (default all nine)
#   CLICK_STYLES  styles to type with the click (default all nine)
#   RUNS        RATE:STYLE:SOUND triples to type instead of RATES x (STYLES, CLICK_STYLES)
#   MEMORY_RUNS   STYLE:SOUND pairs whose RSS is taken idle and after 2,000 keys, and whose CPU
#               is taken from 3.5 s after the last key (default every style with the click)
#   GENERAL=0   skips start-up, idle and first-light figures
# Per typing run it prints the CPU per key of the app, the X server, the compositor and the
# sound server, the frames that reached the overlay window per second (X damage reports) and
# the app's CPU per such frame.
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
APPS=("${@:-build/release/src/app/clackwave}")
ROUNDS=${ROUNDS:-3}
SECONDS_TYPED=${TYPING_SECONDS:-10}
read -r -a RATE_LIST <<<"${RATES:-5 15}"
GENERAL=${GENERAL:-1}
DEFAULT_STYLES=(均衡器 波纹 流光 律动 星雨 花开四季 小树苗 深海 猫爪)
read -r -a STYLE_LIST <<<"${STYLES-${DEFAULT_STYLES[*]}}"
read -r -a CLICK_STYLE_LIST <<<"${CLICK_STYLES-${DEFAULT_STYLES[*]}}"
read -r -a MEMORY_RUN_LIST <<<"${MEMORY_RUNS-均衡器:清脆 波纹:清脆 流光:清脆 律动:清脆 星雨:清脆 花开四季:清脆 小树苗:清脆 深海:清脆 猫爪:清脆}"
RUN_LIST=()
if [ -n "${RUNS:-}" ]; then
    read -r -a RUN_LIST <<<"$RUNS"
else
    for rate in "${RATE_LIST[@]}"; do
        for style in "${STYLE_LIST[@]}"; do RUN_LIST+=("$rate:$style:关闭"); done
        for style in "${CLICK_STYLE_LIST[@]}"; do RUN_LIST+=("$rate:$style:清脆"); done
    done
fi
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
        sleep 3.5
        local t0 t1
        t0=$(cpu_ticks "$APP_PID")
        sleep 10
        t1=$(cpu_ticks "$APP_PID")
        echo "RSS $run: idle $idle MB, after 2,000 keys $(rss_mb "$APP_PID") MB;" \
            "CPU ticks from 3.5 s after the last key over 10 s: $((t1 - t0)) (load $(load))"
        quit_app
    done
    session_stop
}

# typing_figures ROUND APP: for every RATE:STYLE:SOUND run, CPU per key of the app, the X
# server, the compositor and the sound server, and the frames that reached the overlay window.
typing_figures() {
    local round=$1 app=$2 rate style sound keys delay a0 a1 x0 x1 c0 c1 p0 p1 t0 ms window
    local counter frames
    session_start 1920 1080 || exit 1
    sleep 1
    for run in "${RUN_LIST[@]}"; do
        rate=${run%%:*}
        style=${run#*:}
        style=${style%%:*}
        sound=${run##*:}
        keys=$((rate * SECONDS_TYPED))
        delay=$((1000 / rate))
        settings "$style" "$sound"
        launch "$app"
        sleep 1
        type_keys 15 66 # the first press prepares the sound; leave it out
        sleep 3.5
        window=$(xdotool search --name "Clackwave Overlay" | head -1)
        "$FRAME_COUNTER" "$window" >"$SESSION_DIR/frames" &
        counter=$!
        sleep 0.2
        a0=$(cpu_ticks "$APP_PID")
        x0=$(cpu_ticks "$(server_pid)")
        c0=$(cpu_ticks "$(compositor_pid)")
        p0=$(cpu_ticks "$(sound_server_pid)")
        t0=$(date +%s%N)
        type_keys "$keys" "$delay"
        ms=$(( ($(date +%s%N) - t0) / 1000000 ))
        a1=$(cpu_ticks "$APP_PID")
        x1=$(cpu_ticks "$(server_pid)")
        c1=$(cpu_ticks "$(compositor_pid)")
        p1=$(cpu_ticks "$(sound_server_pid)")
        kill -TERM "$counter"
        wait "$counter"
        frames=$(cat "$SESSION_DIR/frames")
        awk -v r="$round" -v app="$app" -v s="$style" -v snd="$sound" -v k="$keys" \
            -v hz="$TICKS" -v ms="$ms" -v a=$((a1 - a0)) -v x=$((x1 - x0)) -v c=$((c1 - c0)) \
            -v p=$((p1 - p0)) -v rate="$rate" -v fr="${frames:-0}" -v l="$(load)" 'BEGIN {
                f = 1000 / hz / k
                printf "%s\t%s\t%s\t%s\t%s\t%.2f\t%.2f\t%.2f\t%.2f\t%.1f\t%.1f\t%.2f\t%s\n", r,
                    app, rate, s, snd, a * f, x * f, c * f, p * f, k / (ms / 1000),
                    fr / (ms / 1000), (fr > 0 ? a * 1000 / hz / fr : 0), l }' | tee -a "$RESULTS"
        quit_app
    done
    session_stop
}

FIRST_LIGHT=$(mktemp /tmp/clackwave-first-light.XXXXXX)
FRAME_COUNTER=$(mktemp /tmp/clackwave-frame-counter.XXXXXX)
trap 'session_stop; rm -f "$FIRST_LIGHT" "$FRAME_COUNTER"' EXIT
g++ -O2 -std=c++20 -o "$FIRST_LIGHT" "$HERE/first_light.cpp" -lX11 -lXtst || exit 1
g++ -O2 -std=c++20 -o "$FRAME_COUNTER" "$HERE/frame_counter.cpp" -lX11 -lXdamage || exit 1

if [ "$GENERAL" = 1 ]; then
    for app in "${APPS[@]}"; do general_figures "$app"; done
fi
if [ ${#MEMORY_RUN_LIST[@]} -gt 0 ]; then
    for app in "${APPS[@]}"; do echo "== $app"; memory_figures "$app"; done
fi

echo "round	build	keys/s asked	style	sound	app ms/key	X server ms/key	compositor ms/key	sound server ms/key	keys/s	frames/s	app ms/frame	load"
for round in $(seq 1 "$ROUNDS"); do
    # Alternate which build goes first.
    if [ $((round % 2)) = 1 ]; then order=("${APPS[@]}"); else order=(); for ((i=${#APPS[@]}-1; i>=0; i--)); do order+=("${APPS[$i]}"); done; fi
    for app in "${order[@]}"; do typing_figures "$round" "$app"; done
done

echo
echo "lowest–highest over $ROUNDS rounds: app ms/key | X server ms/key | compositor ms/key | sound server ms/key | frames/s | app ms/frame | load"
awk -F'\t' '{
    k = $2 "\t" $3 "\t" $4 "\t" $5
    if (!(k in n)) { order[++count] = k; for (c = 6; c <= 12; c++) lo[k, c] = hi[k, c] = $c; llo[k] = lhi[k] = $13 + 0 }
    n[k]++
    for (c = 6; c <= 12; c++) { if ($c < lo[k, c]) lo[k, c] = $c; if ($c > hi[k, c]) hi[k, c] = $c }
    if ($13 + 0 < llo[k]) llo[k] = $13 + 0; if ($13 + 0 > lhi[k]) lhi[k] = $13 + 0
} END {
    for (i = 1; i <= count; i++) {
        k = order[i]
        printf "%s\t%.2f–%.2f | %.2f–%.2f | %.2f–%.2f | %.2f–%.2f | %.1f–%.1f | %.2f–%.2f | %.1f–%.1f\n", k,
            lo[k, 6], hi[k, 6], lo[k, 7], hi[k, 7], lo[k, 8], hi[k, 8], lo[k, 9], hi[k, 9],
            lo[k, 11], hi[k, 11], lo[k, 12], hi[k, 12], llo[k], lhi[k]
    }
}' "$RESULTS"
rm -f "$RESULTS"
