#!/bin/bash
# End-to-end: where the settings panel stands when no click says where the icon is. On openbox
# with lxqt-panel along the bottom (a dock with a strut, hosting items over D-Bus): the panel
# opened at start stands on the bar at its right end, where the tray is; an Activate from the
# host with a point on no panel of the desktop (waybar sends one inside the icon) puts it there
# too; a point on the bar puts it over that point. Escape closes it.
# Usage: panel_placement_test.sh /path/to/clackwave [shots-dir]
set -u
APP=${1:?usage: panel_placement_test.sh /path/to/clackwave [shots-dir]}
SHOTS=${2:-}
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=session.sh
source "$HERE/session.sh"

WIDTH=1600
HEIGHT=900
trap 'session_stop' EXIT
trap 'exit 130' INT TERM

export SESSION_TRAY=none
session_start "$WIDTH" "$HEIGHT" || { session_log "could not start the session"; exit 1; }
session_start_bus || { session_log "no session bus"; exit 1; }
session_log "session on $DISPLAY"
export ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}"
cat >"$(defaults_file)" <<JSON
{
  "clackwave.didShowIntro": true,
  "clackwave.showPanelOnLaunch": true
}
JSON

mkdir -p "$XDG_CONFIG_HOME/lxqt"
printf '%s\n' '[General]' 'panels=panel1' '[panel1]' 'plugins=statusnotifier' \
    'position=Bottom' 'desktop=0' '[statusnotifier]' 'type=statusnotifier' \
    >"$XDG_CONFIG_HOME/lxqt/panel.conf"
lxqt-panel >>"$SESSION_DIR/panel.log" 2>&1 &
session_track $!
bar_geometry() {
    xwininfo -root -tree 2>/dev/null | awk '/"LXQt Panel"/ {
        split($(NF-1), size, /[x+]/); split($NF, pos, /\+/);
        if (size[1] > 200) { print pos[2], pos[3], size[1], size[2]; exit }
    }'
}
bar_up() { [ -n "$(bar_geometry)" ]; }
wait_for 15 bar_up || fail "lxqt-panel did not come up"
read -r bx by bw bh <<<"$(bar_geometry)"
session_log "bar at $bx $by ${bw}x$bh"

shot() { [ -n "$SHOTS" ] && mkdir -p "$SHOTS" && session_screenshot "$SHOTS/placement-$1.png"; }

"$APP" >"$SESSION_DIR/app.log" 2>&1 &
APP_PID=$!
session_track "$APP_PID"

# Standing on the bar: the panel's lower edge is the bar's upper edge.
check_panel() {
    local what=$1 expect_x=$2 px py pw ph
    if ! wait_for 10 panel_shown; then
        fail "$what: no panel"
        return
    fi
    read -r px py pw ph <<<"$(panel_geometry)"
    shot "$(echo "$what" | tr ' ' '-')"
    [ $((py + ph)) -eq "$by" ] && pass "$what: the panel stands on the bar" ||
        fail "$what: the panel's lower edge is at $((py + ph)), the bar's top at $by"
    [ "$px" -eq "$expect_x" ] && pass "$what: the panel's left edge at $px" ||
        fail "$what: the panel's left edge at $px, not $expect_x"
}
close_by_escape() {
    xdotool key Escape
    wait_for 5 panel_hidden && pass "$1: Escape closes the panel" || fail "$1: Escape left it open"
}

TRAY_END_X=$((WIDTH - 480))
check_panel "opened at start" "$TRAY_END_X"
close_by_escape "opened at start"

item() {
    gdbus call --session --dest org.kde.StatusNotifierWatcher \
        --object-path /StatusNotifierWatcher --method org.freedesktop.DBus.Properties.Get \
        org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems 2>/dev/null |
        grep -o "org.kde.StatusNotifierItem-$APP_PID-[0-9]*" | head -n 1
}
item_known() { [ -n "$(item)" ]; }
wait_for 15 item_known
ITEM=$(item)
[ -n "$ITEM" ] || fail "the item never registered"
# A second Activate within the double-click time counts as the same click, so each one here
# comes after that time has passed.
activate() {
    sleep 0.5
    gdbus call --session --dest "$ITEM" --object-path /StatusNotifierItem \
        --method org.kde.StatusNotifierItem.Activate "$1" "$2" >/dev/null 2>&1
}

activate 10 13
check_panel "activated at a point inside the icon" "$TRAY_END_X"
close_by_escape "activated inside the icon"

activate $((WIDTH / 2)) $((by + bh / 2))
check_panel "activated at a point on the bar" $((WIDTH / 2 - 240))
close_by_escape "activated on the bar"

session_finish
