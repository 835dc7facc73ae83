#!/bin/bash
# End-to-end: the strip on a desktop without a compositor (icewm with its task bar along the
# bottom) covers nothing but its light. While typing, the task bar beside the lit keys stays as
# it was and light shows where the keys are; the same once a compositor starts while the
# application runs, and again after it stops. After icewm restarts, the strip is over the new
# task bar.
# Usage: strip_shape_test.sh /path/to/clackwave [shots-dir]
set -u
APP=${1:?usage: strip_shape_test.sh /path/to/clackwave [shots-dir]}
SHOTS=${2:-}
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=session.sh
source "$HERE/session.sh"

WIDTH=1280
HEIGHT=800
STRIP=70
trap 'session_stop' EXIT
trap 'exit 130' INT TERM

export SESSION_WM=icewm SESSION_ICEWM_TASKBAR=1 SESSION_TRAY=none SESSION_COMPOSITOR=none
session_start "$WIDTH" "$HEIGHT" || { session_log "could not start the session"; exit 1; }
session_log "session on $DISPLAY"
# A desktop colour the strip's black would stand out against.
xsetroot -solid '#3a6ea5'
export ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}"
session_returning_user

taskbar_up() { xwininfo -root -children 2>/dev/null | grep -q '"Frame"'; }
wait_for 10 taskbar_up || fail "icewm's task bar did not come up"
sleep 1
session_screenshot "$SESSION_DIR/desktop.png"

"$APP" >"$SESSION_DIR/app.log" 2>&1 &
APP_PID=$!
session_track "$APP_PID"
overlay_window() { xwininfo -root -tree 2>/dev/null | awk '/"Clackwave Overlay"/ { print $1; exit }'; }
overlay_mapped() {
    local id
    id=$(overlay_window)
    [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q IsViewable
}
wait_for 15 overlay_mapped || fail "no overlay"
wait_for 15 tray_icon_present || fail "no tray icon in icewm's task bar"
OVERLAY=$(overlay_window)
# Whether the X server cuts the overlay to a shape (xwininfo then gives the shape's extents).
overlay_shaped() { xwininfo -id "$OVERLAY" -shape 2>/dev/null | grep -q 'Window shape extents'; }
overlay_whole() { ! overlay_shaped; }

shot() { [ -n "$SHOTS" ] && mkdir -p "$SHOTS" && cp "$1" "$SHOTS/strip-$2.png"; }
crop() { convert "$1" -crop "$2" +repage "$3"; }
differing() { compare -metric AE -fuzz 6% "$1" "$2" null: 2>&1 | cut -d' ' -f1; }

# Columns of the strip, in pixels: where the typed keys light up, and the stretch of task bar
# to the right of them (short of the tray, where our icon hops with each key).
LIT_FROM=0
LIT_TO=$((WIDTH * 45 / 100))
BESIDE_FROM=$((WIDTH * 60 / 100))
BESIDE_TO=$((WIDTH * 80 / 100))
strip_box() { echo "$(($2 - $1))x${STRIP}+$1+$((HEIGHT - STRIP))"; }

# Pixels that differ between two screenshots within a box.
box_changes() {
    crop "$1" "$3" "$SESSION_DIR/a.png"
    crop "$2" "$3" "$SESSION_DIR/b.png"
    differing "$SESSION_DIR/a.png" "$SESSION_DIR/b.png"
}

# Types keys on the left half of the keyboard and checks the screen against the strip at rest
# just before: light where the keys are, the task bar beside them untouched.
check_typing() {
    local name=$1 rest=$SESSION_DIR/$1-rest.png typed=$SESSION_DIR/$1-typed.png lit beside
    session_screenshot "$rest"
    xdotool type --delay 40 "qwertasdfgzxcv"
    session_screenshot "$typed"
    shot "$typed" "$name"
    lit=$(box_changes "$rest" "$typed" "$(strip_box $LIT_FROM $LIT_TO)")
    [ "${lit:-0}" -gt 100 ] && pass "$name: light where the keys are ($lit pixels)" ||
        fail "$name: no light where the keys are ($lit pixels changed)"
    beside=$(box_changes "$rest" "$typed" "$(strip_box $BESIDE_FROM $BESIDE_TO)")
    [ "${beside:-1}" -eq 0 ] && pass "$name: the task bar beside the keys is untouched" ||
        fail "$name: $beside pixels beside the keys changed"
}

# The strip at rest covers nothing: the task bar is as before the start, and nothing on the strip
# is black but what was black before (a compositor paints the desktop behind in its own colour).
TASKBAR=26
taskbar_box() { echo "${BESIDE_TO}x${TASKBAR}+0+$((HEIGHT - TASKBAR))"; }
black_pixels() {
    convert "$1" -crop "$(strip_box 0 $BESIDE_TO)" +repage -fill white +opaque black \
        -fill black -opaque black -negate -format '%[fx:int(w*h*mean+0.5)]' info: 2>/dev/null
}
DESKTOP_BLACK=$(black_pixels "$SESSION_DIR/desktop.png")
covered_at_rest() {
    session_screenshot "$SESSION_DIR/idle.png"
    local taskbar black
    taskbar=$(box_changes "$SESSION_DIR/desktop.png" "$SESSION_DIR/idle.png" "$(taskbar_box)")
    black=$(black_pixels "$SESSION_DIR/idle.png")
    echo "$((taskbar + (black > DESKTOP_BLACK ? black - DESKTOP_BLACK : 0)))"
}
at_rest() { [ "$(covered_at_rest)" = 0 ]; }

wait_for 10 overlay_shaped || fail "the overlay is not shaped without a compositor"
wait_for 10 at_rest && pass "at rest the strip covers nothing" ||
    fail "at rest $(covered_at_rest) pixels of the task bar and desktop are covered"
shot "$SESSION_DIR/idle.png" idle

check_typing nocompositor

# A compositor starts while the application runs: the window is whole again, blended.
session_start_compositor
wait_for 10 overlay_whole && pass "whole under the compositor" || fail "still shaped under a compositor"
# The light of the last keys fades; then nothing shows but what was there.
wait_for 15 at_rest && pass "at rest under the compositor the strip covers nothing" ||
    fail "at rest under the compositor $(covered_at_rest) pixels are covered"
check_typing compositor

# It stops: shaped again, and the light still only where the keys are.
kill -TERM "$COMPOSITOR_PID"
wait "$COMPOSITOR_PID" 2>/dev/null
wait_for 10 overlay_shaped && pass "shaped again once the compositor stopped" ||
    fail "not shaped after the compositor stopped"
wait_for 15 at_rest || fail "after the compositor $(covered_at_rest) pixels are covered at rest"
check_typing aftercompositor

# icewm restarts: its new task bar comes up over the strip, which goes back over it.
overlay_over_taskbar() {
    # xwininfo lists the root's children from the top down.
    xwininfo -root -children 2>/dev/null | awk '
        /"Clackwave Overlay"/ { if (!bar) ok = 1 }
        /"Frame": \(\)/ && $0 ~ /[0-9]+x2[0-9]\+0\+/ { bar = 1 }
        END { exit ok ? 0 : 1 }'
}
overlay_over_taskbar && pass "over the task bar at start" || fail "under the task bar at start"
icewm --restart >/dev/null 2>&1 || icesh restart >/dev/null 2>&1
wait_for 10 taskbar_up || fail "no task bar after the restart"
wait_for 10 overlay_over_taskbar && pass "over the new task bar after icewm restarted" ||
    fail "under the task bar after icewm restarted"
wait_for 15 at_rest || fail "after the restart $(covered_at_rest) pixels are covered at rest"
check_typing restarted

session_finish
