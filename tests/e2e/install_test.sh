#!/bin/bash
# End-to-end: installed for one user as the README says, found by the launcher, started through
# its desktop entry, opened again through it, updated in place and removed again.
# Usage: install_test.sh /path/to/install-user /path/to/build-dir
set -u
INSTALLER=${1:?usage: install_test.sh /path/to/install-user /path/to/build-dir}
BUILD_DIR=${2:?usage: install_test.sh /path/to/install-user /path/to/build-dir}
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=session.sh
source "$HERE/session.sh"

trap 'session_stop' EXIT
trap 'exit 130' INT TERM

session_start 1280 800 || { session_log "could not start the session"; exit 1; }
export ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}"
# Everything lives under the temporary HOME, at the places a desktop looks.
unset PREFIX
export XDG_DATA_HOME="$HOME/.local/share"
export CLACKWAVE_CONFIG_DIR="$XDG_CONFIG_HOME/clackwave"
mkdir -p "$CLACKWAVE_CONFIG_DIR"
session_returning_user
# The installed copy finds its settings where any copy would, without the test's override.
unset CLACKWAVE_CONFIG_DIR
CONFIG="$XDG_CONFIG_HOME/clackwave"

BUNDLE="$HOME/.local/opt/Clackwave.app"
ENTRY="$XDG_DATA_HOME/applications/clackwave.desktop"
ICON="$XDG_DATA_HOME/icons/hicolor/scalable/apps/clackwave.svg"
COMMAND="$HOME/.local/bin/clackwave"
BUILT="$BUILD_DIR/src/app/clackwave"
built_digest=$(sha256sum "$BUILT")

config_digest() { (cd "$CONFIG" && find . -type f -exec sha256sum {} + | sort); }

# --- install ----------------------------------------------------------------------------------
if "$INSTALLER" install "$BUILD_DIR" >"$SESSION_DIR/install.log" 2>&1; then
    pass "installed"
else
    fail "install failed: $(cat "$SESSION_DIR/install.log")"
    exit 1
fi
[ -x "$BUNDLE/bin/clackwave" ] && pass "bundle executable in place" || fail "no $BUNDLE/bin/clackwave"
[ -f "$BUNDLE/Info.json" ] && pass "bundle carries its version" || fail "no Info.json"
[ -f "$ENTRY" ] && pass "launcher entry in $ENTRY" || fail "no launcher entry"
[ -s "$ICON" ] && grep -q "<svg" "$ICON" && pass "icon in the hicolor theme" || fail "no icon at $ICON"
if out=$(desktop-file-validate "$ENTRY" 2>&1) && [ -z "$out" ]; then
    pass "desktop-file-validate is content"
else
    fail "desktop-file-validate: $out"
fi
grep -qx "Icon=clackwave" "$ENTRY" && pass "entry names the icon" || fail "entry has no Icon=clackwave"

# Installed stripped, the build tree's copy left as it was.
if readelf -S "$BUNDLE/bin/clackwave" | grep -qE '\.(symtab|debug_info)'; then
    fail "the installed executable carries symbols or debug information"
else
    pass "the installed executable is stripped ($(du -k "$BUNDLE/bin/clackwave" | cut -f1) KiB)"
fi
[ "$(sha256sum "$BUILT")" = "$built_digest" ] && pass "the build's executable is untouched" \
    || fail "installing changed $BUILT"

# The command a terminal finds: a link into the bundle, answering --version from the PATH.
[ "$(readlink "$COMMAND")" = "$BUNDLE/bin/clackwave" ] && pass "$COMMAND links into the bundle" \
    || fail "$COMMAND is $(ls -l "$COMMAND" 2>&1)"
version=$(env PATH="$HOME/.local/bin:/usr/bin:/bin" clackwave --version 2>&1)
[[ "$version" == "Clackwave "* ]] && pass "clackwave --version from the PATH: $version" \
    || fail "clackwave --version from the PATH: $version"

# The command the launcher runs: the Exec value with the entry's escapes undone, as a launcher
# splits it.
exec_command() {
    local value
    value=$(sed -n 's/^Exec=//p' "$ENTRY")
    value=${value//\\\\/\\}
    eval "EXEC_ARGS=($value)"
}
exec_command
if [ "${EXEC_ARGS[0]}" = "$BUNDLE/bin/clackwave" ]; then pass "Exec starts the installed bundle"; else fail "Exec starts ${EXEC_ARGS[*]}"; fi

# --- started through the entry ----------------------------------------------------------------
"${EXEC_ARGS[@]}" >"$SESSION_DIR/app.log" 2>&1 &
APP_PID=$!
session_track "$APP_PID"
if wait_for 15 tray_icon_present; then pass "started through the entry"; else fail "no tray icon after launching the entry"; fi
sleep 1.5
panel_hidden || fail "panel open at launch for a returning user"

# Launching it again opens the running copy's panel, and the second copy leaves at once.
"${EXEC_ARGS[@]}" >"$SESSION_DIR/second.log" 2>&1 &
SECOND_PID=$!
if wait_for 8 panel_shown; then pass "a second launch opened the running copy's panel"; else fail "a second launch opened no panel"; fi
if wait_for 8 bash -c "! kill -0 $SECOND_PID 2>/dev/null"; then pass "the second copy left"; else fail "a second copy keeps running"; kill -TERM "$SECOND_PID"; fi
kill -0 "$APP_PID" 2>/dev/null && pass "the first copy runs on" || fail "the first copy is gone"

panel_window() {
    xwininfo -root -tree 2>/dev/null |
        awk '/"Clackwave": \("clackwave" "Clackwave"\)/ { split($(NF-1), s, /[x+]/); if (s[1] == 480) { print $1; exit } }'
}
if xprop -id "$(panel_window)" _NET_WM_ICON 2>/dev/null | grep -q "Icon ("; then
    pass "the panel window carries the application icon"
else
    fail "the panel window has no icon"
fi

# --- an update replaces the bundle as the updater does: moved aside, the new one copied in -----
mv "$BUNDLE" "$BUNDLE.old-test"
cp -a "$BUNDLE.old-test" "$BUNDLE"
rm -rf "$BUNDLE.old-test"
tryexec=$(sed -n 's/^TryExec=//p' "$ENTRY")
[ -x "$tryexec" ] && pass "after an update the entry still finds the executable" || fail "TryExec $tryexec is gone after an update"
[ -s "$ICON" ] && pass "after an update the icon still resolves" || fail "the icon is gone after an update"

kill -TERM "$APP_PID"
wait_for 8 bash -c "! kill -0 $APP_PID 2>/dev/null" || fail "did not quit on SIGTERM"

# --- uninstall --------------------------------------------------------------------------------
before=$(config_digest)
[ -n "$before" ] || fail "no settings were written"
if "$INSTALLER" uninstall >"$SESSION_DIR/uninstall.log" 2>&1; then pass "uninstalled"; else fail "uninstall failed: $(cat "$SESSION_DIR/uninstall.log")"; fi
[ ! -e "$BUNDLE" ] && pass "bundle removed" || fail "bundle left behind"
[ ! -e "$ENTRY" ] && pass "launcher entry removed" || fail "launcher entry left behind"
[ ! -e "$ICON" ] && [ ! -L "$ICON" ] && pass "icon removed" || fail "icon left behind"
[ ! -e "$COMMAND" ] && [ ! -L "$COMMAND" ] && pass "command link removed" || fail "command link left behind"

# A command of the user's own under that name is neither replaced nor removed.
printf '#!/bin/sh\necho mine\n' >"$COMMAND"
chmod +x "$COMMAND"
"$INSTALLER" install "$BUILD_DIR" >"$SESSION_DIR/install-again.log" 2>&1 || fail "a second install failed"
"$INSTALLER" uninstall >>"$SESSION_DIR/install-again.log" 2>&1 || fail "a second uninstall failed"
[ "$("$COMMAND")" = "mine" ] && pass "the user's own clackwave command is left alone" \
    || fail "the user's own $COMMAND was changed"
if [ "$(config_digest)" = "$before" ]; then pass "settings and counts untouched"; else fail "the config folder changed"; fi

session_finish
