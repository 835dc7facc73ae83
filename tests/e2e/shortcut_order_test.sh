#!/bin/bash
# The application beside a window manager's own key grabs (run under icewm and openbox): a
# shortcut works whichever of its modifiers is pressed first, or the shortcut editor shows it
# as taken; the share window offers only moving and closing; a full-screen window that names no
# process still hides the overlay.
APP=$1
FIXTURE=$2
export SESSION_WM=${3:-icewm}
SHOTS=${4:-}
WIDTH=1280
HEIGHT=800
source "$(dirname "$0")/session.sh"
trap session_stop EXIT

export SESSION_SETTINGS='"clackwave.hideInFullScreen": true,'
session_start_with_app "$APP" $WIDTH $HEIGHT || exit 1
session_log "window manager: $SESSION_WM"
wait_for 20 tray_icon_present || { fail "no tray icon"; session_finish; }

shot() { [ -n "$SHOTS" ] && mkdir -p "$SHOTS" && session_screenshot "$SHOTS/$SESSION_WM-$1.png"; }

# --- a full-screen window that names no process hides the overlay ------------------------------
overlay_window() { xwininfo -root -tree 2>/dev/null | awk '/"Clackwave Overlay"/ { print $1; exit }'; }
overlay_state() {
    local id
    id=$(overlay_window)
    [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | awk -F': *' '/Map State/ { print $2 }'
}
overlay_shown() { [ "$(overlay_state)" = "IsViewable" ]; }
overlay_hidden() { [ "$(overlay_state)" = "IsUnMapped" ]; }
printed() { grep -q "$2" "$1" 2>/dev/null; }

wait_for 10 overlay_shown || fail "overlay not shown at start"
fifo="$SESSION_DIR/fixture-fifo"
mkfifo "$fifo"
"$FIXTURE" window 100 100 400 300 fullscreen nopid <"$fifo" >"$SESSION_DIR/nopid.txt" 2>&1 &
session_track $!
exec 7>"$fifo"
wait_for 5 printed "$SESSION_DIR/nopid.txt" mapped || fail "fixture window not mapped"
if wait_for 5 overlay_hidden; then
    pass "overlay hidden over a full-screen window without _NET_WM_PID"
else
    fail "overlay shown over a full-screen window without _NET_WM_PID"
fi
exec 7>&-
if wait_for 5 overlay_shown; then pass "overlay back after it closed"; else fail "overlay still hidden"; fi

# --- each modifier order of a shortcut does the same ------------------------------------------
# The shortcut page's rows and conflict line, where a taken shortcut shows in orange.
orange_on_shortcut_page() {
    local x y w h
    read -r x y w h <<<"$(panel_geometry)"
    xdotool mousemove $((x + 296)) $((y + 80)) click 1
    sleep 0.5
    session_screenshot "$SESSION_DIR/shortcuts.png"
    cp "$SESSION_DIR/shortcuts.png" "$SESSION_DIR/shortcuts-$1.png"
    convert "$SESSION_DIR/shortcuts.png" -crop "$w"x200+"$x"+$((y + 150)) +repage \
        -fx '(r>0.75 && g>0.35 && g<0.75 && b<0.35) ? 1 : 0' -format '%[fx:int(mean*w*h)]' info:
}
close_panel() { panel_shown && xdotool key Escape; wait_for 3 panel_hidden; }

opens_panel() {
    close_panel
    xdotool key "$1"
    wait_for 3 panel_shown
}
style() { stored_value clackwave.animationStyle; }
style_is_not() { [ "$(style)" != "$1" ]; }
changes_style() {
    local before
    before=$(style)
    xdotool key "$1"
    wait_for 3 style_is_not "$before"
}

check_orders() {
    local name=$1 probe=$2 first=$3 second=$4 a=no b=no
    "$probe" "$first" && a=yes
    close_panel
    "$probe" "$second" && b=yes
    close_panel
    if [ "$a" = yes ] && [ "$b" = yes ]; then
        pass "$name works as $first and as $second"
    elif [ "$a" = no ] && [ "$b" = no ]; then
        click_tray_icon
        wait_for 5 panel_shown || fail "$name: the panel did not open from the tray"
        local orange
        orange=$(orange_on_shortcut_page "$name")
        if [ "${orange:-0}" -gt 50 ]; then
            pass "$name works in neither order and the editor shows it as taken ($orange orange pixels)"
        else
            fail "$name works in neither order, yet the editor shows no conflict"
        fi
        shot shortcuts
        close_panel
    else
        fail "$name: $first gave $a, $second gave $b"
    fi
}
wait_for 5 panel_hidden || close_panel
check_orders "Show panel" opens_panel alt+super+h super+alt+h
check_orders "Next animation style" changes_style alt+super+j super+alt+j

# --- the share window: titled, closable, fixed in size -----------------------------------------
share_window() { xdotool search --name "Share Today's Typing" 2>/dev/null | head -1; }
share_window_shown() { [ -n "$(share_window)" ]; }
click_tray_icon 3
sleep 0.8
# The last item is Quit; the one above it, past the separator, is Share.
xdotool key Up Up Return
if wait_for 5 share_window_shown; then
    sleep 0.5
    shot share
    id=$(share_window)
    motif=$(xprop -id "$id" _MOTIF_WM_HINTS | sed 's/.*= //')
    # flags, functions (move 0x4 | close 0x20), decorations (border | title | menu)
    [ "$motif" = "0x3, 0x24, 0x1a, 0x0, 0x0" ] && pass "Motif hints: move and close only" \
        || fail "Motif hints: $motif"
    actions=$(xprop -id "$id" _NET_WM_ALLOWED_ACTIONS)
    for action in RESIZE MAXIMIZE_HORZ MAXIMIZE_VERT; do
        [[ "$actions" != *"_NET_WM_ACTION_$action"* ]] && pass "$SESSION_WM allows no $action" \
            || fail "$SESSION_WM allows $action: $actions"
    done
    # openbox keeps its minimise button whatever a window asks; icewm follows the hints.
    if [ "$SESSION_WM" = icewm ]; then
        for action in MINIMIZE; do
            [[ "$actions" != *"_NET_WM_ACTION_$action"* ]] && pass "icewm allows no $action" \
                || fail "icewm allows $action: $actions"
        done
    fi
    hints=$(xprop -id "$id" WM_NORMAL_HINTS)
    min=$(sed -n 's/.*minimum size: //p' <<<"$hints")
    max=$(sed -n 's/.*maximum size: //p' <<<"$hints")
    [ -n "$min" ] && [ "$min" = "$max" ] && pass "fixed size $min" \
        || fail "size not fixed: min '$min', max '$max'"
else
    fail "no share window from the menu"
fi

session_finish
