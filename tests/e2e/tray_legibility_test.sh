#!/bin/bash
# End-to-end: on an X11 tray that advertises no colours (trayer), the status icon's glyph is
# light on a dark tray and dark on a light one, as seen on screen.
# Usage: tray_legibility_test.sh /path/to/clackwave [shots-dir]
set -u
APP=${1:?usage: tray_legibility_test.sh /path/to/clackwave [shots-dir]}
SHOTS=${2:-}
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=session.sh
source "$HERE/session.sh"
trap 'session_stop' EXIT
trap 'exit 130' INT TERM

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

for tray in dark light; do
    if [ "$tray" = dark ]; then export SESSION_TRAY_TINT=0x202020; else export SESSION_TRAY_TINT=0xe0e0e0; fi
    session_start_with_app "$APP" 1280 800 || exit 1
    wait_for 15 tray_icon_present || fail "no tray icon on the $tray tray"
    if [ "$tray" = dark ]; then
        wait_for 5 light_glyph && pass "light glyph on the dark tray" ||
            fail "glyph not light on the dark tray (brightest $(icon_brightness max))"
    else
        wait_for 5 dark_glyph && pass "dark glyph on the light tray" ||
            fail "glyph not dark on the light tray (darkest $(icon_brightness min))"
    fi
    [ -n "$SHOTS" ] && mkdir -p "$SHOTS" && cp "$SESSION_DIR/tray.png" "$SHOTS/trayer-$tray.png"
    [ "$FAILURES" -eq 0 ] || session_finish
    session_stop
done
session_finish
