#!/bin/bash
# End-to-end: the status item on the two big desktops, GNOME Shell (with the AppIndicator
# extension) and KDE Plasma. The application starts before the shell, as at login, and its icon
# must show in the shell's bar once the shell is up.
# Usage: shell_tray_test.sh /path/to/clackwave gnome|kde [shots-dir]
set -u
USAGE="usage: shell_tray_test.sh /path/to/clackwave gnome|kde [shots-dir]"
APP=${1:?$USAGE}
SHELL_NAME=${2:?$USAGE}
SHOTS=${3:-}
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=session.sh
source "$HERE/session.sh"

WIDTH=1600
HEIGHT=900
trap 'session_stop' EXIT
trap 'exit 130' INT TERM

export SESSION_WM=none SESSION_TRAY=none
session_start "$WIDTH" "$HEIGHT" || { session_log "could not start the session"; exit 1; }
session_start_bus || { session_log "no session bus"; exit 1; }
session_log "session on $DISPLAY with $SHELL_NAME"
export ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}"
session_returning_user

shot() { [ -n "$SHOTS" ] && mkdir -p "$SHOTS" && session_screenshot "$SHOTS/$SHELL_NAME-$1.png"; }

APP_PID=""
start_app() {
    "$APP" >>"$SESSION_DIR/app.log" 2>&1 &
    APP_PID=$!
    session_track "$APP_PID"
}
stop_app() {
    kill -TERM "$APP_PID" 2>/dev/null
    wait "$APP_PID" 2>/dev/null
}
item_registered() { session_registered_items | grep -q "StatusNotifierItem-$APP_PID-"; }
item_gone() { ! session_registered_items | grep -q "StatusNotifierItem-$APP_PID-"; }

# The bar that holds the tray: GNOME's top bar, Plasma's bottom panel. "X Y W H".
BAR=""
case "$SHELL_NAME" in
    gnome) BAR="0 0 $WIDTH 32" ;;
    kde) BAR="0 $((HEIGHT - 48)) $WIDTH 48" ;;
    *) session_log "unknown shell $SHELL_NAME"; exit 2 ;;
esac
bar_shot() {
    local x y w h
    read -r x y w h <<<"$BAR"
    session_screenshot "$SESSION_DIR/screen.png" &&
        convert "$SESSION_DIR/screen.png" -crop "${w}x${h}+${x}+${y}" +repage "$1" 2>/dev/null
}

# The icon: where the bar with the item differs from the bar without it, "X Y W H".
ICON=""
find_icon() {
    local with=$1 without=$2 box w h x y bx by
    box=$(convert "$with" "$without" -compose difference -composite -threshold 8% \
        -trim -format '%w %h %X %Y' info: 2>/dev/null)
    read -r w h x y <<<"$box"
    [ -n "${y:-}" ] && [ "$w" -ge 8 ] && [ "$w" -lt 200 ] && [ "$h" -ge 8 ] || return 1
    read -r bx by _ _ <<<"$BAR"
    # Plasma moves its other tray icons into the place left free: ours is the square at the
    # left of what changed.
    [ "$SHELL_NAME" = kde ] && [ "$w" -gt $((h + 2)) ] && w=$h
    ICON="$((bx + ${x#+})) $((by + ${y#+})) $w $h"
}

# At login the application starts seconds before the shell.
start_app
overlay_up() { xwininfo -root -tree 2>/dev/null | grep -q '"Clackwave Overlay"'; }
wait_for 20 overlay_up || fail "the application did not come up"
sleep 2
started=$SECONDS
session_start_shell "$SHELL_NAME" || { fail "$SHELL_NAME did not start"; session_finish; }
session_log "$SHELL_NAME up in $((SECONDS - started)) s"
if wait_for 20 item_registered; then pass "registered with the shell that started later"; else fail "never registered with $SHELL_NAME"; fi
sleep 2
bar_shot "$SESSION_DIR/bar-with.png"
shot icon
# Without the application the bar shows what is its own; the difference is our icon.
stop_app
wait_for 10 item_gone || fail "the item stayed registered after the application quit"
sleep 2
bar_shot "$SESSION_DIR/bar-without.png"
if find_icon "$SESSION_DIR/bar-with.png" "$SESSION_DIR/bar-without.png"; then
    pass "icon in the bar at $ICON"
else
    fail "no icon in $SHELL_NAME's bar"
fi
session_finish
