#!/bin/bash
# End-to-end: the settings panel behaves the same however it was opened. Opened by
# alt+super+h with the keys still held, it closes on Escape and on a click outside, and its
# shortcut recorder hears keys; a right click on the status item over the open panel shows
# the status menu, and Share from it opens the share window. The keyboard alone reaches the
# Shortcuts page and a key field, and records a shortcut there.
# Usage: panel_input_session_test.sh /path/to/clackwave
set -u
APP=${1:?usage: panel_input_session_test.sh /path/to/clackwave}
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=session.sh
source "$HERE/session.sh"

WIDTH=1280
HEIGHT=800
# Inside the 480-wide panel: the Shortcuts tab, and the key field of the first shortcut row.
TAB_Y=79
SHORTCUTS_TAB_X=300
KEY_FIELD_X=400
KEY_FIELD_Y=190

trap 'session_stop' EXIT
trap 'exit 130' INT TERM

click_in_panel() {
    local px=$1 py=$2 x y w h
    read -r x y w h <<<"$(panel_geometry)"
    xdotool mousemove $((x + px)) $((y + py)) click 1
}

# The open panel holds the keyboard and the pointer once the keys of the shortcut that opened
# it are up; only then does it hear Escape, a click outside and the status item's right click.
# The application says so on a trace line.
export QT_LOGGING_RULES="clackwave.tray.debug=true"
holds_said() { grep -c "the panel holds the keyboard and the pointer" "$SESSION_DIR/app.log"; }
HOLDS_BEFORE=0
# Remembers how often the panel has said so; panel_holds_input waits for the next time.
# A panel reopened within a few hundredths of a second of the last one closing can lose the
# focus to the window manager's own after that close, and Qt then closes it (a race of the
# application, not of this script); a person's hand is never that quick, so neither is ours.
before_opening() {
    sleep 0.3
    HOLDS_BEFORE=$(holds_said)
}
panel_holds_input() { [ "$(holds_said)" -gt "$HOLDS_BEFORE" ]; }

# Opens the panel by its shortcut and lets go of the keys only once it is up, the way a person
# holding the combination a moment too long does.
open_by_held_shortcut() {
    before_opening
    xdotool keydown alt keydown super keydown h
    wait_for 5 panel_shown || { fail "alt+super+h opened nothing"; xdotool keyup h keyup super keyup alt; return 1; }
    sleep 0.4  # held a moment too long: part of what is tested
    xdotool keyup h
    sleep 0.1
    xdotool keyup super keyup alt
    wait_for 5 panel_holds_input || fail "the panel did not take the keyboard and the pointer"
}

share_window_shown() { xwininfo -root -tree 2>/dev/null | grep -q "\"Share Today's Typing\""; }

session_start_with_app "$APP" $WIDTH $HEIGHT || exit 1
wait_for 15 tray_icon_present || { fail "no tray icon"; exit 1; }
# The tray gives the icon its place a moment after it appears; the icon is clicked there.
sleep 1.5

# --- Escape and a click outside close a panel opened with the keys held -----------------------
open_by_held_shortcut
xdotool key Escape
if wait_for 3 panel_hidden; then pass "Escape closed the panel opened by the held shortcut"; else fail "Escape did not close the panel"; fi
open_by_held_shortcut
xdotool mousemove 300 500 click 1
if wait_for 3 panel_hidden; then pass "a click outside closed the panel opened by the held shortcut"; else fail "a click outside did not close the panel"; fi

# --- its shortcut recorder hears keys: ctrl+shift+F5 recorded for the panel, and it works ------
open_by_held_shortcut
click_in_panel $SHORTCUTS_TAB_X $TAB_Y
sleep 0.6
click_in_panel $KEY_FIELD_X $KEY_FIELD_Y
sleep 0.4
xdotool key ctrl+shift+F5
sleep 0.3
xdotool key Return
sleep 0.5
xdotool key Escape
wait_for 3 panel_hidden || fail "Escape did not close the panel after recording"
before_opening
xdotool key ctrl+shift+F5
if wait_for 5 panel_shown; then pass "the recorder heard ctrl+shift+F5 and it opens the panel"; else fail "ctrl+shift+F5 was not recorded for the panel"; fi

# --- a right click on the status item over the open panel shows the menu; Share works --------
# Opened by a shortcut, the panel has the pointer only once that shortcut's keys are up: a
# click before then goes past it to the status item and closes it.
wait_for 3 panel_shown || click_tray_icon
wait_for 5 panel_holds_input || fail "the panel opened by ctrl+shift+F5 did not take the input"
click_tray_icon 3
wait_for 5 status_menu_shown || fail "no status menu from the right click over the panel"
if panel_shown; then pass "the right click left the panel open"; else fail "the right click closed the panel"; fi
# The last item is Quit; the one above it, past the separator, is Share.
xdotool key Up Up Return
if wait_for 5 share_window_shown; then pass "Share from the menu over the panel opened the share window"; else fail "no share window from the menu"; fi
if panel_hidden; then pass "the panel closed for the share window"; else fail "the panel stayed open beside the share window"; fi

# --- the keyboard alone: Ctrl+Tab to the Shortcuts page, Tab to the first key field, Space -----
before_opening
xdotool key ctrl+shift+F5
wait_for 5 panel_shown || fail "ctrl+shift+F5 opened no panel over the share window"
wait_for 5 panel_holds_input || fail "the panel opened by ctrl+shift+F5 did not take the input"
xdotool key ctrl+Tab
sleep 0.2
xdotool key ctrl+Tab
sleep 0.4
# From the Shortcuts tab: the Settings tab, then the first key field, which Space presses.
xdotool key Tab
sleep 0.1
xdotool key Tab
sleep 0.1
xdotool key space
sleep 0.4
xdotool key ctrl+shift+F6
sleep 0.3
xdotool key Return
sleep 0.5
xdotool key Escape
if wait_for 3 panel_hidden; then pass "Escape closed the panel after recording from the keyboard"; else fail "Escape did not close the panel after recording from the keyboard"; fi
before_opening
xdotool key ctrl+shift+F6
if wait_for 5 panel_shown; then pass "Ctrl+Tab, Tab and Space reached the key field, which recorded ctrl+shift+F6"; else fail "the keyboard alone did not record ctrl+shift+F6"; fi

kill -TERM "$APP_PID"
wait_for 8 bash -c "! kill -0 $APP_PID 2>/dev/null" || fail "did not quit on SIGTERM"

session_finish
