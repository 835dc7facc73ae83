#!/bin/bash
# End-to-end: the status item on the two big desktops, GNOME Shell (with the AppIndicator
# extension) and KDE Plasma, with real clicks. The application starts before the shell, as at
# login, and its icon must show in the shell's bar once the shell is up (LOGIN_STARTS times, a new
# application and a new shell each time; with more than one, that is all the run does). Then: on
# GNOME, where a left click opens the menu, the
# menu's first line opens the panel at the icon; on both, after Pause the menu's pause line
# changes, and after Launch at Login its line changes (the check mark), as the user sees them.
# Usage: shell_tray_test.sh /path/to/clackwave gnome|kde [shots-dir] [login-starts]
set -u
USAGE="usage: shell_tray_test.sh /path/to/clackwave gnome|kde [shots-dir] [login-starts]"
APP=${1:?$USAGE}
SHELL_NAME=${2:?$USAGE}
SHOTS=${3:-}
LOGIN_STARTS=${4:-1}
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
    # A faint glyph (grey on Plasma's light panel) differs from the bar by a few per cent only.
    box=$(convert "$with" "$without" -compose difference -composite -threshold 3% \
        -trim -format '%w %h %X %Y' info: 2>/dev/null)
    read -r w h x y <<<"$box"
    [ -n "${y:-}" ] && [ "$w" -ge 8 ] && [ "$w" -lt 200 ] && [ "$h" -ge 8 ] || return 1
    read -r bx by _ _ <<<"$BAR"
    # Plasma moves its other tray icons into the place left free: ours is the square at the
    # left of what changed.
    [ "$SHELL_NAME" = kde ] && [ "$w" -gt $((h + 2)) ] && w=$h
    ICON="$((bx + ${x#+})) $((by + ${y#+})) $w $h"
}

overlay_up() { xwininfo -root -tree 2>/dev/null | grep -q '"Clackwave Overlay"'; }
icon_lit() {
    local x y w h
    read -r x y w h <<<"$ICON"
    bar_shot "$SESSION_DIR/bar-now.png" || return 1
    # The icon's place differs from the bar without it.
    local changed
    changed=$(convert "$SESSION_DIR/bar-now.png" "$SESSION_DIR/bar-without.png" \
        -compose difference -composite -crop "${w}x${h}+$((x - ${BAR%% *}))+$((y - $(echo "$BAR" | cut -d' ' -f2)))" \
        +repage -threshold 8% -format '%[fx:int(1000*mean)]' info: 2>/dev/null)
    [ "${changed:-0}" -gt 20 ]
}

# At login the application starts seconds before the shell.
start_app
wait_for 20 overlay_up || fail "the application did not come up"
sleep 2
started=$SECONDS
session_start_shell "$SHELL_NAME" || { fail "$SHELL_NAME did not start"; session_finish; }
session_log "$SHELL_NAME up in $((SECONDS - started)) s"
if wait_for 20 item_registered; then pass "registered with the shell that started later"; else fail "never registered with $SHELL_NAME"; fi
# A shell that has just come up on a loaded machine draws the new icon a few seconds late.
sleep 6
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
    session_finish
fi

# More logins: a new application, then a new shell, each time; the icon must show every time.
shown=1
for start in $(seq 2 "$LOGIN_STARTS"); do
    kill -TERM "$SHELL_PID" 2>/dev/null
    wait "$SHELL_PID" 2>/dev/null
    start_app
    wait_for 20 overlay_up || fail "start $start: the application did not come up"
    session_start_shell "$SHELL_NAME" || { fail "start $start: $SHELL_NAME did not start"; continue; }
    if wait_for 20 item_registered && wait_for 10 icon_lit; then
        shown=$((shown + 1))
    else
        fail "start $start: no icon"
        shot "login-$start"
    fi
    stop_app
    wait_for 10 item_gone
done
if [ "$LOGIN_STARTS" -gt 1 ]; then
    session_log "the icon showed in $shown of $LOGIN_STARTS login starts"
    # A run of many logins is about them alone; the clicks have a run of their own.
    session_finish
fi

# The rest with the shell up and the application started in it; Plasma may give the icon
# another place in its tray than at login. The bar without it again: the clock has moved on.
bar_shot "$SESSION_DIR/bar-without.png"
start_app
wait_for 20 item_registered || fail "the application did not register with the running shell"
# A loaded machine may take the shell a while to draw the new icon.
icon_drawn() {
    bar_shot "$SESSION_DIR/bar-with.png"
    find_icon "$SESSION_DIR/bar-with.png" "$SESSION_DIR/bar-without.png"
}
sleep 2
wait_for 15 icon_drawn || fail "no icon after starting the application in the running shell"
click_icon() {
    local x y w h
    read -r x y w h <<<"$ICON"
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click "$1"
}
# The menu the shell draws for the item: where the screen differs from before it opened, away
# from the bar, "X Y W H".
MENU=""
menu_open() {
    session_screenshot "$SESSION_DIR/menu.png" || return 1
    local region
    case "$SHELL_NAME" in
        gnome) region="${WIDTH}x$((HEIGHT - 140))+0+40" ;;
        kde) region="${WIDTH}x$((HEIGHT - 60))+0+0" ;;
    esac
    local box w h x y
    box=$(convert "$SESSION_DIR/menu.png" "$SESSION_DIR/desk.png" -compose difference -composite \
        -crop "$region" +repage -threshold 8% -trim -format '%w %h %X %Y' info: 2>/dev/null)
    read -r w h x y <<<"$box"
    [ -n "${y:-}" ] && [ "$w" -ge 100 ] && [ "$h" -ge 100 ] || return 1
    local ox oy
    ox=${region#*+}; oy=${ox#*+}; ox=${ox%+*}
    MENU="$((ox + ${x#+})) $((oy + ${y#+})) $w $h"
}
# The menu's lines, top to bottom: "Y H" for each band of text (the thin rules left out), in
# screen coordinates.
menu_rows() {
    local x y w h
    read -r x y w h <<<"$MENU"
    # Inside the menu's frame; a row is a line where anything differs from the menu's own
    # background, taken at its left inner edge.
    local inner="$((w - 24))x$((h - 8))+$((x + 12))+$((y + 4))"
    local bg
    bg=$(convert "$SESSION_DIR/menu.png" -crop "1x1+$((x + 10))+$((y + h / 2))" +repage \
        -format '%[pixel:p{0,0}]' info: 2>/dev/null)
    convert "$SESSION_DIR/menu.png" -crop "$inner" +repage \
        \( +clone -fill "$bg" -colorize 100 \) -compose difference -composite \
        -colorspace Gray -threshold 12% -scale "1x$((h - 8))!" -depth 8 txt:- 2>/dev/null |
        awk -v top=$((y + 4)) -F'[,: ]+' '
            NR > 1 { row = $2; lit = ($0 !~ /#000000/) }
            NR > 1 && lit && start < 0 { start = row }
            NR > 1 && !lit && start >= 0 { if (row - start >= 6) print top + start, row - start; start = -1 }
            BEGIN { start = -1 }'
}
# The screen's pixels of menu row $1 (1 for the first), saved as $2.
save_row() {
    local ry rh x y w h
    read -r ry rh <<<"$(menu_rows | sed -n "${1}p")"
    read -r x y w h <<<"$MENU"
    [ -n "${rh:-}" ] || return 1
    convert "$SESSION_DIR/menu.png" -crop "$((w - 24))x$((rh + 6))+$((x + 12))+$((ry - 3))" +repage "$2"
}
click_row() {
    local ry rh x y w h
    read -r ry rh <<<"$(menu_rows | sed -n "${1}p")"
    read -r x y w h <<<"$MENU"
    [ -n "${rh:-}" ] || return 1
    xdotool mousemove $((x + w / 2)) $((ry + rh / 2)) click 1
}
same_picture() {
    [ "$(compare -metric AE -fuzz 8% "$1" "$2" null: 2>&1)" = 0 ]
}
# Opens the item's menu the way the desktop's users do: a left click on GNOME, a right click on
# Plasma.
open_menu() {
    xdotool mousemove 5 $((HEIGHT / 2))
    sleep 0.5
    session_screenshot "$SESSION_DIR/desk.png"
    case "$SHELL_NAME" in
        gnome) click_icon 1 ;;
        kde) click_icon 3 ;;
    esac
    wait_for 5 menu_open
}
# A click on the bare desktop closes a menu or the panel. No key: a key would light the strip
# and change the screen where the menu is looked for.
click_away() {
    xdotool mousemove 200 $((HEIGHT / 2)) click 1
    sleep 0.5
}

# The lines: Open, Test, Keyboard Access, Pause, Launch at Login, Copy, Share, Quit.
ROW_OPEN=1
ROW_PAUSE=4
ROW_LOGIN=5
if open_menu; then
    shot menu
    rows=$(menu_rows | wc -l)
    # Plasma sets some lines so close that two may read as one band.
    [ "$rows" -eq 8 ] || { [ "$SHELL_NAME" = kde ] && [ "$rows" -eq 7 ]; } &&
        pass "the menu shows its lines" || fail "the menu shows $rows lines"
    save_row $ROW_PAUSE "$SESSION_DIR/pause-before.png"
    save_row $ROW_LOGIN "$SESSION_DIR/login-before.png"
    if [ "$SHELL_NAME" = gnome ]; then
        # One left click on the icon, then the first line: the panel, at the icon.
        click_row $ROW_OPEN
        if wait_for 5 panel_shown; then
            read -r px py pw ph <<<"$(panel_geometry)"
            read -r ix iy iw ih <<<"$ICON"
            shot panel
            [ "$py" -le 80 ] && [ "$px" -le $((ix + iw)) ] && [ $((px + pw)) -ge "$ix" ] &&
                pass "the menu's first line opened the panel at the icon ($px,$py)" ||
                fail "panel at $px,$py ${pw}x$ph, icon at $ix,$iy"
            click_away
            wait_for 5 panel_hidden || fail "a click away left the panel open"
        else
            fail "the menu's first line opened no panel"
        fi
    else
        click_away
    fi
else
    fail "no menu on a click on the icon"
fi

# Reopened unchanged, the lines look the same; after Pause the pause line does not.
click_away
open_menu && save_row $ROW_PAUSE "$SESSION_DIR/pause-again.png"
same_picture "$SESSION_DIR/pause-before.png" "$SESSION_DIR/pause-again.png" ||
    fail "the pause line changed with nothing changed"
click_row $ROW_PAUSE
paused() { [ "$(stored_value clackwave.isPaused)" = true ]; }
wait_for 5 paused && pass "the menu's pause line paused" || fail "the menu's pause line did nothing"
sleep 1
open_menu && save_row $ROW_PAUSE "$SESSION_DIR/pause-after.png"
shot menu-paused
same_picture "$SESSION_DIR/pause-before.png" "$SESSION_DIR/pause-after.png" &&
    fail "the menu still shows the pause line as before" || pass "the menu shows the resume line"
click_row $ROW_LOGIN
autostart() { [ -f "$XDG_CONFIG_HOME/autostart/clackwave.desktop" ]; }
wait_for 5 autostart && pass "Launch at Login turned on" || fail "Launch at Login did nothing"
sleep 1
open_menu && save_row $ROW_LOGIN "$SESSION_DIR/login-after.png"
shot menu-login
same_picture "$SESSION_DIR/login-before.png" "$SESSION_DIR/login-after.png" &&
    fail "Launch at Login shows no check mark" || pass "Launch at Login shows its check mark"
click_away
[ -n "$SHOTS" ] && cp "$SESSION_DIR"/{pause,login}-*.png "$SHOTS/" 2>/dev/null
session_finish
