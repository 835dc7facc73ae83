#!/bin/bash
# End-to-end: the status icon's glyph stands out from the panel it sits on, as seen on screen:
# at least 3:1 between the glyph and the panel's own pixels around it, in each look of the
# desktop. On trayer (an X11 tray advertising no colours) the glyph is also light on the dark
# tray and dark on the light one. D-Bus hosts do not say where the icon is: it is found as what
# changes on the screen when the app is paused through its menu, and what changes back.
# Usage: tray_legibility_test.sh /path/to/clackwave trayer|gnome|kde|xfce|lxqt [shots-dir]
# Exits 77 (skipped) when the desktop is not installed.
set -u
USAGE="usage: tray_legibility_test.sh /path/to/clackwave trayer|gnome|kde|xfce|lxqt [shots-dir]"
APP=${1:?$USAGE}
DESKTOP=${2:?$USAGE}
SHOTS=${3:-}
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=session.sh
source "$HERE/session.sh"
# shellcheck source=screen_contrast.sh
source "$HERE/screen_contrast.sh"
trap 'session_stop' EXIT
trap 'exit 130' INT TERM

MIN_CONTRAST=3
WIDTH=1280
HEIGHT=800

case $DESKTOP in
    trayer) LOOKS="dark light"; NEEDS=trayer ;;
    gnome) LOOKS="default"; NEEDS=gnome-shell ;;  # its top bar is dark in every look
    kde) LOOKS="light dark"; NEEDS=plasmashell ;;
    xfce) LOOKS="dark light"; NEEDS=xfce4-panel ;;  # dark is its default
    lxqt) LOOKS="light dark"; NEEDS=lxqt-panel ;;
    *) echo "$USAGE" >&2; exit 2 ;;
esac
command -v "$NEEDS" >/dev/null || { session_log "$NEEDS is not installed: skipped"; exit 77; }

# Darkest channel value (0-255) in a rectangle of a screenshot.
min_brightness() {
    convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -colorspace Gray -depth 8 \
        -format "%[fx:int(255*minima)]" info: 2>/dev/null
}

icon_brightness() {
    local which=$1 x y w h
    read -r x y w h <<<"$(tray_icon_geometry)"
    [ -n "${h:-}" ] || return 1
    session_screenshot "$SESSION_DIR/tray.png" || return 1
    if [ "$which" = max ]; then
        session_max_brightness "$SESSION_DIR/tray.png" "$x" "$y" "$w" "$h"
    else
        min_brightness "$SESSION_DIR/tray.png" "$x" "$y" "$w" "$h"
    fi
}
light_glyph() { local v; v=$(icon_brightness max) && [ "${v:-0}" -ge 200 ]; }
dark_glyph() { local v; v=$(icon_brightness min) && [ "${v:-255}" -le 80 ]; }

# The session of one look, with the app started in it.
start_look() {
    local look=$1
    case $DESKTOP in
        trayer)
            if [ "$look" = dark ]; then export SESSION_TRAY_TINT=0x202020; else export SESSION_TRAY_TINT=0xe0e0e0; fi
            session_start_with_app "$APP" "$WIDTH" "$HEIGHT"
            return
            ;;
        gnome | kde | xfce) export SESSION_WM=none SESSION_TRAY=none ;;
        lxqt) export SESSION_WM=openbox SESSION_TRAY=none ;;
    esac
    session_start "$WIDTH" "$HEIGHT" || return 1
    session_start_bus || return 1
    session_returning_user
    case $DESKTOP in
        gnome) session_start_shell gnome || return 1 ;;
        kde)
            if [ "$look" = dark ]; then
                printf '[General]\nColorScheme=BreezeDark\n[KDE]\nLookAndFeelPackage=org.kde.breezedark.desktop\n' \
                    >"$XDG_CONFIG_HOME/kdeglobals"
                printf '[Theme]\nname=breeze-dark\n' >"$XDG_CONFIG_HOME/plasmarc"
            fi
            session_start_shell kde || return 1
            ;;
        xfce)
            export XDG_CURRENT_DESKTOP=XFCE
            xfwm4 --compositor=on >"$SESSION_DIR/xfwm4.log" 2>&1 &
            session_track $!
            xfce4-panel >"$SESSION_DIR/panel.log" 2>&1 &
            session_track $!
            wait_for 30 session_bus_has org.kde.StatusNotifierWatcher || return 1
            # The panel's own switch, on by default, which it follows at once.
            [ "$look" = light ] && xfconf-query -c xfce4-panel -p /panels/dark-mode -n -t bool -s false
            ;;
        lxqt)
            export XDG_CURRENT_DESKTOP=LXQt XDG_CONFIG_DIRS=/etc/xdg:/usr/share
            mkdir -p "$XDG_CONFIG_HOME/lxqt"
            [ "$look" = dark ] && printf '[General]\ntheme=dark\n' >"$XDG_CONFIG_HOME/lxqt/lxqt.conf"
            lxqt-panel >"$SESSION_DIR/panel.log" 2>&1 &
            session_track $!
            wait_for 30 session_bus_has org.kde.StatusNotifierWatcher || return 1
            ;;
    esac
    sleep 2  # the panel drawn before the app looks at it
    export ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}"
    "$APP" >"$SESSION_DIR/app.log" 2>&1 &
    APP_PID=$!
    session_track "$APP_PID"
}

item_service() {
    session_registered_items | grep -o "org.kde.StatusNotifierItem-$APP_PID-[0-9]*" | head -n 1
}

item_registered() { [ -n "$(item_service)" ]; }

# Clicks the menu's pause or resume line as a host would.
toggle_pause() {
    local service id
    service=$(item_service)
    [ -n "$service" ] || return 1
    id=$(gdbus call --session --dest "$service" --object-path /MenuBar \
        --method com.canonical.dbusmenu.GetLayout -- 0 -1 "[]" 2>/dev/null |
        grep -o "<([0-9]*, {[^}]*'label': <'[^']*\(Pause\|Resume\) Animation" |
        head -n 1 | sed 's/^<(\([0-9]*\),.*/\1/')
    [ -n "$id" ] || return 1
    gdbus call --session --dest "$service" --object-path /MenuBar \
        --method com.canonical.dbusmenu.Event -- "$id" clicked "<0>" 0 >/dev/null
}

# The icon's box "X Y W H" on a D-Bus host: what pausing changes on screen and resuming changes
# back, the same small box both ways (a clock turning over in between is tried again).
ICON=""
find_icon_by_pausing() {
    local before="$SESSION_DIR/running-a.png" paused="$SESSION_DIR/paused.png"
    local after="$SESSION_DIR/running.png" one two w h
    session_screenshot "$before" || return 1
    toggle_pause || return 1
    sleep 1.5
    session_screenshot "$paused"
    toggle_pause || return 1
    sleep 1.5
    session_screenshot "$after"
    one=$(changed_box "$before" "$paused") || return 1
    two=$(changed_box "$paused" "$after") || return 1
    read -r _ _ w h <<<"$one"
    [ "$one" = "$two" ] && [ "$w" -le 64 ] && [ "$h" -le 64 ] || return 1
    ICON=$one
}

# A close-up of the icon and the panel around it, three times its size, for a person to look at.
close_up() {
    local shot=$1 name=$2 x y w h
    [ -n "$SHOTS" ] || return 0
    mkdir -p "$SHOTS"
    read -r x y w h <<<"$ICON"
    convert "$shot" -crop "$((w + 160))x$((h + 24))+$((x - 80))+$((y - 12))" +repage \
        -scale 300% "$SHOTS/tray-$name.png" 2>/dev/null
}

for look in $LOOKS; do
    name=$DESKTOP-$look
    start_look "$look" || { fail "$name: could not start the desktop"; session_stop; continue; }
    if [ "$DESKTOP" = trayer ]; then
        wait_for 15 tray_icon_present || fail "no tray icon on the $look tray"
        if [ "$look" = dark ]; then
            wait_for 5 light_glyph && pass "light glyph on the dark tray" ||
                fail "glyph not light on the dark tray (brightest $(icon_brightness max))"
        else
            wait_for 5 dark_glyph && pass "dark glyph on the light tray" ||
                fail "glyph not dark on the light tray (darkest $(icon_brightness min))"
        fi
        read -r x y w h <<<"$(tray_icon_geometry)"
        ICON="$x $y $w $h"
        session_screenshot "$SESSION_DIR/running.png"
        [ -n "$SHOTS" ] && mkdir -p "$SHOTS" && cp "$SESSION_DIR/running.png" "$SHOTS/trayer-$look.png"
    else
        wait_for 40 item_registered || fail "$name: the item never registered"
        wait_for 60 find_icon_by_pausing || fail "$name: no icon found on screen"
    fi
    if [ -n "$ICON" ]; then
        read -r ratio panel glyph <<<"$(contrast_in "$SESSION_DIR/running.png" $ICON)"
        session_log "$name: icon at $ICON, glyph $glyph on panel $panel: ${ratio}:1"
        at_least "${ratio:-0}" "$MIN_CONTRAST" && pass "$name: glyph contrast ${ratio}:1" ||
            fail "$name: glyph contrast ${ratio:-none}:1 below ${MIN_CONTRAST}:1 ($glyph on $panel)"
        close_up "$SESSION_DIR/running.png" "$name"
        if [ -f "$SESSION_DIR/paused.png" ]; then
            read -r ratio panel glyph <<<"$(contrast_in "$SESSION_DIR/paused.png" $ICON)"
            session_log "$name: paused, $glyph on $panel: ${ratio}:1"
            close_up "$SESSION_DIR/paused.png" "$name-paused"
        fi
    fi
    ICON=""
    # The app's log of a failing look, before its session goes.
    [ "$FAILURES" -eq 0 ] || tail -n 20 "$SESSION_DIR/app.log" >&2
    session_stop
done
# Each look's session is gone by now, and its log was shown where it failed.
[ "$FAILURES" -eq 0 ] || { session_log "$FAILURES check(s) failed"; exit 1; }
session_log "all checks passed"
