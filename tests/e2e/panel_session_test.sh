#!/bin/bash
# End-to-end: the settings panel of the running application, opened as a user opens it, each
# page looked at, and a style picked in it changing what the next key press draws.
# Usage: panel_session_test.sh /path/to/clackwave [folder for the page screenshots]
set -u
APP=${1:?usage: panel_session_test.sh /path/to/clackwave [shots folder]}
SHOTS=${2:-}
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=session.sh
source "$HERE/session.sh"

WIDTH=1280
HEIGHT=800
# Where the tabs and the second style card sit inside the 480-wide panel, in panel pixels.
TAB_Y=79
TAB_X=(60 180 300 420)
PAGES=(look sound shortcuts settings)
RIPPLE_CARD_X=235
RIPPLE_CARD_Y=413
# The Share button at the right end of the statistics card's header, on the Look page.
SHARE_X=425
SHARE_Y=121

trap 'session_stop' EXIT
trap 'exit 130' INT TERM

[ -n "$SHOTS" ] && mkdir -p "$SHOTS"

# The panel's own pixels from a full screenshot.
crop_panel() {
    local shot=$1 out=$2 x y w h
    read -r x y w h <<<"$(panel_geometry)"
    convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage "$out"
}

# Pixels that differ between two images of one size.
differing_pixels() {
    compare -metric AE -fuzz 8% "$1" "$2" null: 2>&1 | cut -d' ' -f1
}

mean_brightness() {
    convert "$1" -colorspace Gray -format "%[fx:int(255*mean)]" info: 2>/dev/null
}

click_in_panel() {
    local px=$1 py=$2 x y w h
    read -r x y w h <<<"$(panel_geometry)"
    xdotool mousemove $((x + px)) $((y + py)) click 1
}

# The bottom strip under the first 600 pixels, where q (at 0.1685 of the width) lights up.
overlay_strip() {
    convert "$1" -crop "600x70+0+$((HEIGHT - 70))" +repage "$2"
}

session_start_with_app "$APP" $WIDTH $HEIGHT || exit 1
wait_for 15 tray_icon_present || { fail "no tray icon"; exit 1; }
sleep 1.5
if panel_hidden; then pass "no panel at launch for a returning user"; else fail "panel open at launch"; fi

# --- what the default style draws for q, to compare with later --------------------------------
session_screenshot "$SESSION_DIR/base.png"
xdotool key q
sleep 0.25
session_screenshot "$SESSION_DIR/equalizer.png"
overlay_strip "$SESSION_DIR/base.png" "$SESSION_DIR/base-strip.png"
overlay_strip "$SESSION_DIR/equalizer.png" "$SESSION_DIR/equalizer-strip.png"
sleep 4

# --- a tray click opens the panel; each tab shows its own page --------------------------------
click_tray_icon
if wait_for 5 panel_shown; then pass "tray click opened the panel at $(panel_geometry)"; else fail "tray click opened no panel"; fi
sleep 0.8
previous=""
for i in 0 1 2 3; do
    page=${PAGES[$i]}
    [ "$i" -gt 0 ] && click_in_panel "${TAB_X[$i]}" "$TAB_Y" && sleep 0.8
    session_screenshot "$SESSION_DIR/full-$page.png"
    crop_panel "$SESSION_DIR/full-$page.png" "$SESSION_DIR/page-$page.png"
    [ -n "$SHOTS" ] && cp "$SESSION_DIR/page-$page.png" "$SHOTS/panel-$page.png"
    brightness=$(mean_brightness "$SESSION_DIR/page-$page.png")
    if [ "${brightness:-255}" -lt 70 ]; then pass "$page page is dark (mean $brightness)"; else fail "$page page not dark (mean $brightness)"; fi
    if [ -n "$previous" ]; then
        changed=$(differing_pixels "$previous" "$SESSION_DIR/page-$page.png")
        if [ "${changed:-0}" -gt 5000 ]; then pass "$page page shown ($changed pixels changed)"; else fail "$page tab changed nothing ($changed)"; fi
    fi
    previous="$SESSION_DIR/page-$page.png"
done

# --- a tray click while it is open closes it, and the same click does not reopen it ----------
click_tray_icon
sleep 1.2
if panel_hidden; then pass "tray click closed the panel"; else fail "panel still open after a tray click"; fi

# --- the panel shortcut opens and closes it ---------------------------------------------------
xdotool key alt+super+h
if wait_for 5 panel_shown; then pass "alt+super+h opened the panel"; else fail "alt+super+h opened nothing"; fi
sleep 0.8
session_screenshot "$SESSION_DIR/reopened.png"
crop_panel "$SESSION_DIR/reopened.png" "$SESSION_DIR/reopened-page.png"
changed=$(differing_pixels "$SESSION_DIR/page-look.png" "$SESSION_DIR/reopened-page.png")
if [ "${changed:-99999}" -lt 3000 ]; then pass "a new panel starts on the look page"; else fail "reopened panel not on the look page ($changed)"; fi

# --- picking a style card changes what the next key press draws -------------------------------
click_in_panel $RIPPLE_CARD_X $RIPPLE_CARD_Y
style_is_ripple() { [ "$(stored_value clackwave.animationStyle)" = "波纹" ]; }
if wait_for 3 style_is_ripple; then pass "ripple card saved"; else fail "style card not saved ($(stored_value clackwave.animationStyle))"; fi
xdotool key alt+super+h
if wait_for 5 panel_hidden; then pass "alt+super+h closed the panel"; else fail "alt+super+h did not close the panel"; fi
sleep 4   # the keys that reached the panel have faded
xdotool key q
sleep 0.25
session_screenshot "$SESSION_DIR/ripple.png"
overlay_strip "$SESSION_DIR/ripple.png" "$SESSION_DIR/ripple-strip.png"
lit=$(differing_pixels "$SESSION_DIR/base-strip.png" "$SESSION_DIR/ripple-strip.png")
unlike=$(differing_pixels "$SESSION_DIR/equalizer-strip.png" "$SESSION_DIR/ripple-strip.png")
if [ "${lit:-0}" -gt 40 ] && [ "${unlike:-0}" -gt 1000 ]; then
    pass "the next press drew the new style ($lit lit, $unlike unlike the equalizer)"
else
    fail "the next press did not draw a new style (lit=$lit unlike=$unlike)"
fi

# --- with the panel open (it holds the keyboard), typing still counts and the shortcut closes it
click_tray_icon
wait_for 5 panel_shown || fail "tray click opened no panel the second time"
sleep 2.5
before=$(stored_count)
xdotool type --delay 60 "abcde"
wait_for 5 count_at_least $((before + 5))
after=$(stored_count)
if [ "$after" -ge $((before + 5)) ]; then pass "keys typed into the open panel counted ($before -> $after)"; else fail "typing into the panel counted $before -> $after"; fi
xdotool key alt+super+h
if wait_for 5 panel_hidden; then pass "alt+super+h closed a panel opened by the tray"; else fail "alt+super+h did not close the panel"; fi

# --- Share on the statistics card closes the panel and opens the share window ----------------
share_window_shown() { xwininfo -root -tree 2>/dev/null | grep -q "\"Share Today's Typing\""; }
click_tray_icon
wait_for 5 panel_shown || fail "tray click opened no panel for sharing"
sleep 1
click_in_panel $SHARE_X $SHARE_Y
if wait_for 10 share_window_shown; then pass "Share on the statistics card opened the share window"; else fail "no share window after Share"; fi
sleep 1.5
if kill -0 "$APP_PID" 2>/dev/null; then pass "the app lives on after Share"; else fail "the app died on Share"; fi
if panel_hidden; then pass "Share closed the panel"; else fail "panel still open after Share"; fi
if [ -n "$SHOTS" ]; then session_screenshot "$SHOTS/share-window.png"; fi

kill -TERM "$APP_PID"
wait_for 8 bash -c "! kill -0 $APP_PID 2>/dev/null" || fail "did not quit on SIGTERM"

session_finish
