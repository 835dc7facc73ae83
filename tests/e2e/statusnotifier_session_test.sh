#!/bin/bash
# End-to-end: the status item on a desktop panel that hosts items over D-Bus (lxqt-panel or
# xfce4-panel on a session bus of its own). The application starts before the panel, as at
# login, and must show up once the panel is there; a left click opens the panel standing on the
# bar at the icon, a second click or Escape closes it; a right click shows the menu the panel
# draws, and its Pause line pauses; after a panel restart the item is back.
# Usage: statusnotifier_session_test.sh /path/to/clackwave lxqt|xfce [shots-dir]
set -u
APP=${1:?usage: statusnotifier_session_test.sh /path/to/clackwave lxqt|xfce [shots-dir]}
PANEL=${2:?usage: statusnotifier_session_test.sh /path/to/clackwave lxqt|xfce [shots-dir]}
SHOTS=${3:-}
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=session.sh
source "$HERE/session.sh"

WIDTH=1600
HEIGHT=900
trap 'session_stop' EXIT
trap 'exit 130' INT TERM

export SESSION_TRAY=none
export SESSION_SETTINGS='"clackwave.showStatsInMenuBar": true,'
session_start "$WIDTH" "$HEIGHT" || { session_log "could not start the session"; exit 1; }
session_start_bus || { session_log "no session bus"; exit 1; }
session_log "session on $DISPLAY with $PANEL"
export ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}"
session_returning_user

# Each panel reads a configuration with just its item area, at the bottom of the screen.
write_panel_config() {
    case "$PANEL" in
        lxqt)
            mkdir -p "$XDG_CONFIG_HOME/lxqt"
            printf '%s\n' '[General]' 'panels=panel1' '[panel1]' 'plugins=statusnotifier' \
                'position=Bottom' 'desktop=0' '[statusnotifier]' 'type=statusnotifier' \
                >"$XDG_CONFIG_HOME/lxqt/panel.conf"
            ;;
        xfce)
            local dir="$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
            mkdir -p "$dir"
            cat >"$dir/xfce4-panel.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=8;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="plugin-ids" type="array"><value type="int" value="1"/></property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
XML
            ;;
        *) session_log "unknown panel $PANEL"; exit 2 ;;
    esac
}

PANEL_PID=""
start_panel() {
    case "$PANEL" in
        lxqt) lxqt-panel >>"$SESSION_DIR/panel.log" 2>&1 & ;;
        xfce) xfce4-panel --disable-wm-check >>"$SESSION_DIR/panel.log" 2>&1 & ;;
    esac
    PANEL_PID=$!
    session_track "$PANEL_PID"
}
stop_panel() {
    kill -TERM "$PANEL_PID" 2>/dev/null
    wait "$PANEL_PID" 2>/dev/null
}

registered_items() {
    gdbus call --session --dest org.kde.StatusNotifierWatcher \
        --object-path /StatusNotifierWatcher --method org.freedesktop.DBus.Properties.Get \
        org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems 2>/dev/null
}
item_registered() { registered_items | grep -q "StatusNotifierItem-$APP_PID-"; }
watcher_gone() { ! registered_items >/dev/null; }

# The panel's bar: "X Y W H" of its widest top-level window.
bar_geometry() {
    xwininfo -root -tree 2>/dev/null | awk -v name="$PANEL" '
        (name == "lxqt" && /"LXQt Panel"/) || (name == "xfce" && /"xfce4-panel": \("xfce4-panel"/) {
            split($(NF-1), size, /[x+]/); split($NF, pos, /\+/);
            if (size[1] > 200) { print pos[2], pos[3], size[1], size[2]; exit }
        }'
}

# The icon: what differs from the bar's own colour in a screenshot of the bar, "X Y W H".
ICON=""
find_icon() {
    local bx by bw bh
    read -r bx by bw bh <<<"$(bar_geometry)"
    [ -n "${bh:-}" ] || return 1
    session_screenshot "$SESSION_DIR/bar.png" || return 1
    local box
    # Inside the bar's border lines, which some panels draw.
    box=$(convert "$SESSION_DIR/bar.png" -crop "$((bw - 6))x$((bh - 6))+$((bx + 3))+$((by + 3))" \
        +repage -fuzz 12% -trim -format '%w %h %X %Y' info: 2>/dev/null)
    local w h x y
    read -r w h x y <<<"$box"
    [ -n "${y:-}" ] && [ "$w" -ge 8 ] && [ "$w" -lt 64 ] && [ "$h" -ge 8 ] && [ "$h" -lt 64 ] || return 1
    ICON="$((bx + 3 + ${x#+})) $((by + 3 + ${y#+})) $w $h"
}
click_icon() {
    local x y w h
    read -r x y w h <<<"$ICON"
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click "$1"
}
shot() { [ -n "$SHOTS" ] && mkdir -p "$SHOTS" && session_screenshot "$SHOTS/$PANEL-$1.png"; }

write_panel_config
"$APP" >"$SESSION_DIR/app.log" 2>&1 &
APP_PID=$!
session_track "$APP_PID"
overlay_up() { xwininfo -root -tree 2>/dev/null | grep -q '"Clackwave Overlay"'; }
wait_for 15 overlay_up || fail "the application did not come up"
# At login the application often starts seconds before the panel.
sleep 6
start_panel
if wait_for 20 item_registered; then pass "registered with the panel that started 6 s later"; else fail "never registered with the late panel"; fi
wait_for 10 find_icon && pass "icon at $ICON" || fail "no icon in the panel"
shot icon

read -r bx by bw bh <<<"$(bar_geometry)"
read -r ix iy iw ih <<<"$ICON"
click_icon 1
if wait_for 5 panel_shown; then
    read -r px py pw ph <<<"$(panel_geometry)"
    shot panel
    # Standing on the bar (a bottom bar: the panel's lower edge is the bar's upper edge) and
    # over the icon horizontally.
    [ $((py + ph)) -eq "$by" ] && pass "the panel stands on the bar" ||
        fail "panel at y $py+$ph, bar at $by"
    [ "$px" -le $((ix + iw / 2)) ] && [ $((ix + iw / 2)) -le $((px + pw)) ] &&
        pass "the panel is over the icon" || fail "panel x $px..$((px + pw)), icon at $ix"
else
    fail "a left click opened no panel"
fi
click_icon 1
wait_for 5 panel_hidden && pass "a second click closed the panel" || fail "a second click left the panel open"
click_icon 1
wait_for 5 panel_shown || fail "the panel did not open again"
xdotool key Escape
wait_for 5 panel_hidden && pass "Escape closed the panel" || fail "Escape left the panel open"

# The menu the panel draws: Pause is the third line that can be chosen, after the line that
# opens the panel and Test Animation.
click_icon 3
sleep 1
shot menu
xdotool key Down Down Down Return
paused() { [ "$(stored_value clackwave.isPaused)" = true ]; }
wait_for 5 paused && pass "Pause from the panel's menu paused" || fail "the menu's Pause did nothing"

stop_panel
wait_for 10 watcher_gone || fail "the panel's watcher stayed"
start_panel
wait_for 20 item_registered && pass "registered again after a panel restart" ||
    fail "not registered after a panel restart"
wait_for 10 find_icon && pass "icon back at $ICON" || fail "no icon after the panel restart"
shot restarted
session_finish
