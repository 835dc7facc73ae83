#!/bin/bash
# End-to-end: runs the built application in a private desktop session and checks what a user
# sees and what ends up stored. Usage: app_session_test.sh /path/to/clackwave
set -u
APP=${1:?usage: app_session_test.sh /path/to/clackwave}
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=session.sh
source "$HERE/session.sh"

WIDTH=1280
HEIGHT=800
APP_PID=""

trap 'session_stop' EXIT
trap 'exit 130' INT TERM

app_running() { [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; }

# Pixels of the bottom strip around `x` that differ from the baseline screenshot.
changed_pixels() {
    local shot=$1 x=$2 half=40
    local left=$((x - half))
    [ $left -lt 0 ] && left=0
    convert "$BASELINE" -crop "$((2 * half))x70+${left}+$((HEIGHT - 70))" +repage "$SESSION_DIR/a.png"
    convert "$shot" -crop "$((2 * half))x70+${left}+$((HEIGHT - 70))" +repage "$SESSION_DIR/b.png"
    compare -metric AE -fuzz 8% "$SESSION_DIR/a.png" "$SESSION_DIR/b.png" null: 2>&1 | cut -d' ' -f1
}

open_tray_menu() {
    click_tray_icon 3
    wait_for 5 status_menu_shown || fail "no status menu"
}

# The overlay at the key lit up (more than 40 changed pixels); the shot is kept in lit.png.
lit_near_key() {
    session_screenshot "$SESSION_DIR/lit.png"
    near=$(changed_pixels "$SESSION_DIR/lit.png" "$KEY_X")
    [ "${near:-0}" -gt 40 ]
}

# The overlay at the key is as it was in the baseline (at most 5 changed pixels).
dark_at_key() {
    session_screenshot "$SESSION_DIR/dark.png"
    after=$(changed_pixels "$SESSION_DIR/dark.png" "$KEY_X")
    [ "${after:-1}" -le 5 ]
}

# --- session and launch ---------------------------------------------------------------------
# A returning user: the intro has been seen and the panel does not open at launch, so the
# screen stays still until the test types.
session_start_with_app "$APP" $WIDTH $HEIGHT || exit 1

if wait_for 15 tray_icon_present; then pass "tray icon shown at $(tray_icon_geometry)"; else fail "no tray icon"; fi
sleep 1.5  # the launch's own full-screen test and first paints settle

BASELINE="$SESSION_DIR/baseline.png"
session_screenshot "$BASELINE"
KEY_X=$(awk -v w=$WIDTH 'BEGIN { printf "%d", 0.1685 * w }')
FAR_X=$(awk -v w=$WIDTH 'BEGIN { printf "%d", 0.85 * w }')

# --- a key press lights the overlay at the key's place, then it goes dark -------------------
near=0
xdotool key q
wait_for 2 lit_near_key
far=$(changed_pixels "$SESSION_DIR/lit.png" "$FAR_X")
if [ "${near:-0}" -gt 40 ] && [ "${far:-0}" -lt "${near:-0}" ]; then
    pass "q lit the overlay near x=$KEY_X ($near changed pixels, $far far away)"
else
    fail "q did not light the overlay near x=$KEY_X (near=$near far=$far)"
fi
after=""
if wait_for 8 dark_at_key; then pass "overlay dark again"; else fail "overlay still lit ($after pixels)"; fi

# --- the day's count reaches the defaults file within about 3 s -----------------------------
count_at_least_one() { [ "$(stored_count)" -ge 1 ]; }
if wait_for 3 count_at_least_one; then pass "count stored: $(stored_count)"; else fail "count not stored"; fi

# --- the status menu pauses: no light and no counting ---------------------------------------
open_tray_menu
# Test Animation, then the disabled permission line is skipped, then Pause Animation.
xdotool key Down Down Return
if wait_for 3 stored_is clackwave.isPaused true; then pass "paused from the menu"; else fail "menu did not pause"; fi
# Keys typed into the menu count like any others, so the count is read once they are stored.
COUNT_BEFORE_PAUSE=$(settled_count)
session_screenshot "$SESSION_DIR/paused-base.png"
BASELINE="$SESSION_DIR/paused-base.png"
xdotool key q
sleep 0.25
session_screenshot "$SESSION_DIR/paused.png"
lit=$(changed_pixels "$SESSION_DIR/paused.png" "$KEY_X")
if [ "${lit:-1}" -le 5 ]; then pass "no light while paused"; else fail "light while paused ($lit)"; fi
sleep 2.5
if [ "$(stored_count)" = "$COUNT_BEFORE_PAUSE" ]; then pass "no counting while paused"; else fail "counted while paused"; fi

open_tray_menu
xdotool key Down Down Return   # Resume Animation
if wait_for 3 stored_is clackwave.isPaused false; then pass "resumed"; else fail "menu did not resume"; fi

# --- the next-style shortcut switches and saves ----------------------------------------------
xdotool key alt+super+j
style_is_ripple() { [ "$(stored_value clackwave.animationStyle)" = "波纹" ]; }
if wait_for 3 style_is_ripple; then
    pass "alt+super+j saved the next style"
else
    fail "style not switched (stored: $(stored_value clackwave.animationStyle))"
fi

# --- a second launch hands over and exits at once --------------------------------------------
start=$(date +%s%N)
timeout 10 "$APP" >"$SESSION_DIR/second.log" 2>&1
status=$?
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
if [ $status -eq 0 ] && [ $elapsed -lt 3000 ]; then
    pass "second launch exited 0 after ${elapsed} ms"
else
    fail "second launch: status $status after ${elapsed} ms"
fi
app_running || fail "the first copy died"
wait_for 5 panel_shown || fail "the second launch did not reopen the panel"
xdotool key Escape
wait_for 3 panel_hidden || fail "Escape did not close the reopened panel"

# --- quitting from the menu writes what was counted at once ----------------------------------
sleep 2.5
COUNT_BEFORE_QUIT=$(stored_count)
xdotool type --delay 60 "abcde"
sleep 0.3
open_tray_menu
xdotool key Up Return   # Quit, the last line
if wait_for 8 bash -c "! kill -0 $APP_PID 2>/dev/null"; then pass "quit from the menu"; else fail "did not quit"; fi
# Five letters and the Up in the menu; the Return that quits may be counted or not.
low=$((COUNT_BEFORE_QUIT + 6))
final=$(stored_count)
if [ "$final" -ge "$low" ] && [ "$final" -le $((low + 1)) ]; then
    pass "count flushed at quit ($final)"
else
    fail "count at quit $final, expected $low or $((low + 1))"
fi

session_finish
