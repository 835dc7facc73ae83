#!/bin/bash
# End-to-end: a signal that would end the process (a `kill`, the session going, a resource
# limit) saves what was counted first, then the application ends; SIGPIPE is ignored. Each
# signal goes to a fresh copy a moment after some typing, well inside the 2 s a save waits for.
# Usage: quit_signals_test.sh /path/to/clackwave
set -u
APP=${1:?usage: quit_signals_test.sh /path/to/clackwave}
HERE=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=session.sh
source "$HERE/session.sh"

APP_PID=""
trap 'session_stop' EXIT
trap 'exit 130' INT TERM

session_start 800 600 || { session_log "could not start the session"; exit 1; }
session_log "session on $DISPLAY"
export ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}"
# The key source says when it reads keys: typing before that would count nothing.
export QT_LOGGING_RULES="clackwave.x11.debug=true"

app_running() { kill -0 "$APP_PID" 2>/dev/null; }

# A returning user's copy with nothing counted yet, reading keys.
start_app() {
    rm -f "$(defaults_file)"
    session_returning_user
    # Every signal as a desktop's launcher leaves it: a shell without job control would have
    # its background jobs ignore SIGINT and SIGQUIT, and an ignored signal stays ignored.
    env --default-signal "$APP" >"$SESSION_DIR/app.log" 2>&1 &
    APP_PID=$!
    session_track "$APP_PID"
    wait_for 30 grep -q "reading raw keys" "$SESSION_DIR/app.log" || return 1
    sleep 0.5  # its events are asked for just after the line
}

# N presses, then a moment for the application to take them, still short of the save delay.
type_keys() {
    xdotool type --delay 30 "$(printf 'abcdefghijklmnopqrstuvwxyz' | head -c "$1")"
    sleep 0.8
}

# Ends the copy with signal $1 and checks that it went with every press saved.
check_ends_and_saves() {
    local signal=$1 typed=$2 status
    kill -s "$signal" "$APP_PID"
    if ! wait_for 30 bash -c "! kill -0 $APP_PID 2>/dev/null"; then
        fail "SIG$signal: still running"
        kill -KILL "$APP_PID" 2>/dev/null
        return
    fi
    wait "$APP_PID"
    status=$?
    [ "$status" -eq 0 ] && pass "SIG$signal: quit (exit 0)" || fail "SIG$signal: exit $status"
    [ "$(stored_count)" -eq "$typed" ] && pass "SIG$signal: $typed of $typed presses saved" \
        || fail "SIG$signal: $(stored_count) of $typed presses saved"
}

for signal in HUP INT TERM QUIT USR1 USR2 ALRM VTALRM PROF XCPU XFSZ IO PWR STKFLT RTMIN RTMAX; do
    if ! start_app; then
        fail "SIG$signal: the application did not start"
        kill -KILL "$APP_PID" 2>/dev/null
        continue
    fi
    type_keys 12
    check_ends_and_saves "$signal" 12
done

# SIGPIPE leaves it running; it is still counting and saves at the end.
if start_app; then
    type_keys 5
    kill -s PIPE "$APP_PID"
    sleep 1
    app_running && pass "SIGPIPE: still running" || fail "SIGPIPE ended the application"
    if app_running; then
        type_keys 7
        check_ends_and_saves TERM 12
    fi
else
    fail "SIGPIPE: the application did not start"
fi

session_finish
