#!/bin/bash
# The command line as a user meets it: --version and --help answer without a display and without
# reaching a running copy, a wrong option is one line and exit 2, and without an X display the
# program says so in one line instead of aborting.
APP=$1
WORK=$(mktemp -d /tmp/clackwave-cli.XXXXXX)
LISTENER=""
failures=0
pass() { echo "ok: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
cleanup() {
    [ -n "$LISTENER" ] && kill "$LISTENER" 2>/dev/null && wait "$LISTENER" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR="$WORK/run" CLACKWAVE_CONFIG_DIR="$WORK/config" HOME="$WORK/home"
mkdir -m 700 "$XDG_RUNTIME_DIR" "$HOME"
unset QT_QPA_PLATFORM XDG_SESSION_TYPE

# A "running copy": anything that connects to its socket is written down.
python3 - "$XDG_RUNTIME_DIR/clackwave.socket" "$WORK/contacted" <<'PY' &
import socket, sys
server = socket.socket(socket.AF_UNIX)
server.bind(sys.argv[1])
server.listen(4)
while True:
    connection, _ = server.accept()
    open(sys.argv[2], "a").write("contacted\n")
    connection.close()
PY
LISTENER=$!
for _ in $(seq 1 50); do [ -S "$XDG_RUNTIME_DIR/clackwave.socket" ] && break; sleep 0.1; done

# run NAME ARGS...: the program with no display at all; sets OUT, ERR, STATUS.
run() {
    local name=$1
    shift
    env -u DISPLAY -u WAYLAND_DISPLAY "$APP" "$@" >"$WORK/$name.out" 2>"$WORK/$name.err"
    STATUS=$?
    OUT=$(cat "$WORK/$name.out")
    ERR=$(cat "$WORK/$name.err")
}
lines() { [ -z "$1" ] && echo 0 || printf '%s\n' "$1" | wc -l; }

run version --version
[ "$STATUS" -eq 0 ] && pass "--version exits 0" || fail "--version exits $STATUS"
[[ "$OUT" =~ ^Clackwave\ [0-9]+\.[0-9]+\.[0-9]+ ]] && pass "--version prints '$OUT'" \
    || fail "--version prints '$OUT'"
[ -z "$ERR" ] && pass "--version is quiet on stderr" || fail "--version stderr: $ERR"

run help --help
[ "$STATUS" -eq 0 ] && pass "--help exits 0" || fail "--help exits $STATUS"
[[ "$OUT" == "Usage: clackwave [options]"* ]] && grep -q -- "--version" "$WORK/help.out" \
    && pass "--help shows the usage and the options" || fail "--help prints '$OUT'"
[ -z "$ERR" ] && pass "--help is quiet on stderr" || fail "--help stderr: $ERR"

for wrong in --frobnicate -q extra; do
    run wrong "$wrong"
    [ "$STATUS" -eq 2 ] && pass "$wrong exits 2" || fail "$wrong exits $STATUS"
    # One line that names the word as it was typed, dashes and all.
    [ "$(lines "$ERR")" -eq 1 ] && [[ "$ERR" == clackwave:* ]] && [[ "$ERR" == *"'$wrong'"* ]] \
        && pass "$wrong: '$ERR'" || fail "$wrong stderr: '$ERR'"
    [ -z "$OUT" ] || fail "$wrong printed '$OUT' on stdout"
done

[ ! -e "$WORK/contacted" ] && pass "the running copy was never contacted" \
    || fail "the running copy was contacted"

# No X display: one plain line and a non-zero exit, never Qt's abort.
silent=""
for n in $(seq 149 -1 100); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then silent=":$n"; break; fi
done
check_no_display() {
    local label=$1 expected=$2
    shift 2
    env -u DISPLAY -u WAYLAND_DISPLAY "$@" "$APP" >"$WORK/nodisplay.out" 2>"$WORK/nodisplay.err"
    STATUS=$?
    ERR=$(cat "$WORK/nodisplay.err")
    [ "$STATUS" -ne 0 ] && [ "$STATUS" -lt 128 ] && pass "$label: exit $STATUS" \
        || fail "$label: exit $STATUS"
    [ "$(lines "$ERR")" -eq 1 ] && [[ "$ERR" == *"$expected"* ]] && pass "$label: '$ERR'" \
        || fail "$label: stderr '$ERR'"
}
check_no_display "Wayland without XWayland" "no XWayland" WAYLAND_DISPLAY=wayland-0
check_no_display "Wayland with a silent DISPLAY" "does not answer" WAYLAND_DISPLAY=wayland-0 \
    DISPLAY="$silent"
check_no_display "a silent DISPLAY" "does not answer" DISPLAY="$silent"
check_no_display "no display at all" "no display found"
[ ! -e "$WORK/contacted" ] || fail "a copy without a display contacted the running one"

[ "$failures" -eq 0 ] && echo "command line: all passed" || echo "command line: $failures failed"
exit $((failures > 0))
