#!/bin/bash
# End-to-end: the application beside other programs under a real window manager. The overlay
# takes no click and no frame (bar at the bottom, then at the top over the tray), a modifier
# alone counts nothing, nothing is heard while another program holds the keyboard, and the
# overlay comes back when a full-screen window leaves full screen or closes.
# Usage: desktop_session_test.sh /path/to/clackwave /path/to/desktop_fixture openbox|icewm
set -u
APP=${1:?usage: desktop_session_test.sh /path/to/clackwave /path/to/desktop_fixture WM}
FIXTURE=${2:?usage: desktop_session_test.sh /path/to/clackwave /path/to/desktop_fixture WM}
export SESSION_WM=${3:-openbox}
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=session.sh
source "$HERE/session.sh"

WIDTH=1280
HEIGHT=800
trap 'session_stop' EXIT
trap 'exit 130' INT TERM

export SESSION_SETTINGS='"clackwave.hideInFullScreen": true,'

# Another program's window (or keyboard grab), fed its commands through a pipe kept open by
# file descriptor 7 (8 for a second one); its output goes to a file.
FIXTURE_PIDS=()
fixture_start() {
    local fd=$1 out=$2
    shift 2
    local fifo="$SESSION_DIR/fixture-$fd"
    rm -f "$fifo"
    mkfifo "$fifo"
    "$FIXTURE" "$@" <"$fifo" >"$out" 2>&1 &
    session_track $!
    eval "exec $fd>\"$fifo\""
}
fixture_stop() { eval "exec $1>&-"; }
printed() { grep -q "$2" "$1" 2>/dev/null; }

# The overlay: override-redirect, so no frame; "X Y W H state" of the Clackwave Overlay window.
overlay_window() { xwininfo -root -tree 2>/dev/null | awk '/"Clackwave Overlay"/ { print $1; exit }'; }
# xwininfo without a window id waits for a mouse click, so ask only once the overlay exists.
overlay_info() {
    local id
    id=$(overlay_window)
    [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null
}
overlay_state() { overlay_info | awk -F': *' '/Map State/ { print $2 }'; }
overlay_shown() { [ "$(overlay_state)" = "IsViewable" ]; }
overlay_hidden() { [ "$(overlay_state)" = "IsUnMapped" ]; }
overlay_parent_is_root() {
    xwininfo -root -children 2>/dev/null | grep -q "\"Clackwave Overlay\""
}

strip_of() { convert "$1" -crop "${WIDTH}x70+0+$((HEIGHT - 70))" +repage "$2"; }
differing_pixels() { compare -metric AE -fuzz 8% "$1" "$2" null: 2>&1 | cut -d' ' -f1; }

# How many pixels of the bottom strip change while the command in the remaining arguments runs.
strip_change_while() {
    local name=$1
    shift
    session_screenshot "$SESSION_DIR/$name-before.png"
    "$@"
    session_screenshot "$SESSION_DIR/$name-typed.png"
    strip_of "$SESSION_DIR/$name-before.png" "$SESSION_DIR/$name-before-strip.png"
    strip_of "$SESSION_DIR/$name-typed.png" "$SESSION_DIR/$name-typed-strip.png"
    differing_pixels "$SESSION_DIR/$name-before-strip.png" "$SESSION_DIR/$name-typed-strip.png"
}

# Presses reaching a fixture window after a click at X Y.
clicked_through() {
    local out=$1 x=$2 y=$3 before
    before=$(grep -c "^press" "$out" 2>/dev/null)
    xdotool mousemove "$x" "$y" click 1
    wait_for 3 bash -c "[ \$(grep -c '^press' '$out') -gt $before ]"
}

launch_app() {
    "$APP" >>"$SESSION_DIR/app.log" 2>&1 &
    APP_PID=$!
    session_track "$APP_PID"
    wait_for 15 tray_icon_present || fail "no tray icon"
    wait_for 5 overlay_shown || fail "no overlay shown"
    sleep 1
}

quit_app() {
    kill -TERM "$APP_PID"
    wait_for 8 bash -c "! kill -0 $APP_PID 2>/dev/null" || fail "did not quit on SIGTERM"
}

session_start_with_app "$APP" $WIDTH $HEIGHT || exit 1
session_log "window manager: $SESSION_WM"
wait_for 15 tray_icon_present || { fail "no tray icon"; exit 1; }
wait_for 5 overlay_shown || fail "no overlay shown"
sleep 1.5

# --- no frame, and a click on the bottom strip reaches the window below -----------------------
if overlay_parent_is_root; then pass "overlay not framed by $SESSION_WM"; else fail "overlay reparented into a frame"; fi
fixture_start 7 "$SESSION_DIR/below.txt" window 0 $((HEIGHT - 150)) $WIDTH 150
wait_for 5 printed "$SESSION_DIR/below.txt" mapped || fail "fixture window not mapped"
sleep 1
if clicked_through "$SESSION_DIR/below.txt" $((WIDTH / 2)) $((HEIGHT - 20)); then
    pass "a click on the bottom strip reached the window below"
else
    fail "a click on the bottom strip did not reach the window below"
fi
# Raised by the window manager after the click, the window still lies under the strip.
lit=$(strip_change_while window bash -c "xdotool key q; sleep 0.25")
if [ "${lit:-0}" -gt 40 ]; then pass "overlay drawn above the raised window ($lit pixels)"; else fail "overlay not seen above the window ($lit pixels)"; fi
fixture_stop 7
sleep 4

# --- a modifier alone is not a key press ------------------------------------------------------
before=$(stored_count)
# (Super alone opens the window manager's menu here, as on most desktops; it is left out.)
xdotool key shift+a
xdotool key ctrl
xdotool key alt
xdotool key Shift_R
# One more key after them: once it is stored, whatever came before it is stored too.
xdotool key b
wait_for 5 count_at_least $((before + 2))
after=$(stored_count)
if [ "$after" -eq $((before + 2)) ]; then pass "shift+a counted once, lone modifiers not at all"; else fail "shift+a, three modifiers and b counted $before -> $after"; fi

# --- while another program holds the keyboard nothing is counted or drawn ---------------------
sleep 2
fixture_start 8 "$SESSION_DIR/grab.txt" grab-keyboard
if wait_for 5 printed "$SESSION_DIR/grab.txt" grabbed; then pass "another program grabbed the keyboard"; else fail "keyboard grab failed: $(cat "$SESSION_DIR/grab.txt")"; fi
before=$(stored_count)
changed=$(strip_change_while grab bash -c 'xdotool type --delay 60 "secret"; sleep 0.2')
if [ "${changed:-99999}" -lt 20 ]; then pass "nothing drawn during the grab"; else fail "the overlay drew presses typed during the grab ($changed pixels)"; fi
fixture_stop 8
# The first key after the grab is counted; once it is stored, any press heard during the grab
# would be stored too.
xdotool key d
if wait_for 5 count_at_least $((before + 1)); then pass "counting again after the grab"; else fail "after the grab $before -> $(stored_count)"; fi
if [ "$(stored_count)" -eq $((before + 1)) ]; then pass "nothing counted during the grab"; else fail "presses during the grab counted $before -> $(stored_count)"; fi

# --- hidden over a full-screen window; back when it leaves full screen or closes --------------
fixture_start 7 "$SESSION_DIR/full.txt" window 100 100 400 300
wait_for 5 printed "$SESSION_DIR/full.txt" mapped || fail "fixture window not mapped"
sleep 1
echo enter-fullscreen >&7
if wait_for 5 overlay_hidden; then pass "overlay hidden over a full-screen window"; else fail "overlay shown over a full-screen window"; fi
echo leave-fullscreen >&7
if wait_for 5 overlay_shown; then pass "overlay back when the window left full screen"; else fail "overlay still hidden after the window left full screen"; fi
fixture_stop 7
fixture_start 7 "$SESSION_DIR/full2.txt" window 100 100 400 300 fullscreen
wait_for 5 overlay_hidden || fail "overlay shown over the second full-screen window"
fixture_stop 7
if wait_for 5 overlay_shown; then pass "overlay back when the full-screen window closed"; else fail "overlay still hidden after the full-screen window closed"; fi

# --- bar at the top: the strip lies over the tray, which still takes its clicks ----------------
quit_app
export SESSION_SETTINGS='"clackwave.barPosition": "top",'
session_returning_user
launch_app
overlay_h=$(overlay_info | awk -F': *' '/Height/ { print $2 }')
session_log "top strip height: $overlay_h"
click_tray_icon
if wait_for 5 panel_shown; then pass "tray under the top strip took the click"; else fail "tray click under the top strip opened nothing"; fi
xdotool key Escape
wait_for 5 panel_hidden || fail "Escape did not close the panel"
fixture_start 7 "$SESSION_DIR/top.txt" window 0 0 $((WIDTH - 300)) 200
wait_for 5 printed "$SESSION_DIR/top.txt" mapped || fail "top fixture window not mapped"
sleep 1
if clicked_through "$SESSION_DIR/top.txt" 400 60; then
    pass "a click on the top strip reached the window below"
else
    fail "a click on the top strip did not reach the window below"
fi
fixture_stop 7
quit_app

session_finish
