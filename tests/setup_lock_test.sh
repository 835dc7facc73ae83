#!/bin/bash
# scripts/setup against stand-ins for apt-get and dpkg-query: it waits while another job holds
# the package lock (an flock, and an fcntl lock as apt and dpkg take), and `run` asks for the
# building-and-running packages only while `test` asks for those and the test tools.
SETUP=$1
WORK=$(mktemp -d /tmp/clackwave-setup.XXXXXX)
HOLDER=""
failures=0
pass() { echo "ok: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
cleanup() {
    [ -n "$HOLDER" ] && kill "$HOLDER" 2>/dev/null && wait "$HOLDER" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

# wait_for SECONDS COMMAND...: polls until the command succeeds.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.1
    done
}

cat >"$WORK/apt-get" <<'FAKE'
#!/bin/sh
echo "$*" >>"$SETUP_TEST_LOG"
FAKE
cat >"$WORK/dpkg-query" <<'FAKE'
#!/bin/sh
exit 1
FAKE
chmod +x "$WORK/apt-get" "$WORK/dpkg-query"
touch "$WORK/lock-frontend" "$WORK/lists-lock"
export SETUP_APT_GET="$WORK/apt-get" SETUP_DPKG_QUERY="$WORK/dpkg-query" SETUP_SUDO=""
export SETUP_APT_LOCKS="$WORK/lock-frontend $WORK/lists-lock" SETUP_TEST_LOG="$WORK/apt.log"

# --- what each purpose installs ---------------------------------------------------------------
"$SETUP" run >/dev/null 2>&1 || fail "setup run failed"
run_install=$(grep ' install ' "$WORK/apt.log")
rm -f "$WORK/apt.log"
"$SETUP" test >/dev/null 2>&1 || fail "setup test failed"
test_install=$(grep ' install ' "$WORK/apt.log")
rm -f "$WORK/apt.log"
has() { [[ " $1 " == *" $2 "* ]]; }
for package in qt6-base-dev libpulse-dev fonts-noto-cjk fonts-dejavu-core \
        fonts-material-design-icons-iconfont fonts-noto-color-emoji; do
    has "$run_install" "$package" && has "$test_install" "$package" \
        && pass "$package for running and testing" || fail "$package missing from run or test"
done
for package in xvfb icewm openbox clang linux-perf libgtest-dev libbenchmark-dev xdotool; do
    ! has "$run_install" "$package" && has "$test_install" "$package" \
        && pass "$package for testing only" || fail "$package: run '$run_install'"
done
"$SETUP" other >/dev/null 2>&1
[ $? -eq 2 ] && pass "an unknown purpose is a usage error" || fail "an unknown purpose ran"

# --- waiting for a held lock ------------------------------------------------------------------
# hold KIND FILE: keeps a lock on FILE until killed; KIND flock or fcntl.
hold() {
    if [ "$1" = flock ]; then
        # The subshell becomes the sleep, so ending it ends the lock.
        (exec 9>"$2" && flock -x 9 && exec sleep 600) &
    else
        python3 -c 'import fcntl, sys, time
f = open(sys.argv[1], "w"); fcntl.lockf(f, fcntl.LOCK_EX); time.sleep(600)' "$2" &
    fi
    HOLDER=$!
}
for kind in flock fcntl; do
    for lock in lock-frontend lists-lock; do
        rm -f "$WORK/apt.log" "$WORK/setup.err"
        hold "$kind" "$WORK/$lock"
        # The holder has the lock once flock/lockf returned; until then setup could slip in.
        inode=$(stat -c %i "$WORK/$lock")
        wait_for 5 grep -q ":$inode " /proc/locks || fail "$kind holder never locked $lock"
        "$SETUP" run >/dev/null 2>"$WORK/setup.err" &
        setup_pid=$!
        if wait_for 10 grep -q "waiting" "$WORK/setup.err"; then
            pass "$kind on $lock: setup says it waits"
        else
            fail "$kind on $lock: no word of waiting: $(cat "$WORK/setup.err")"
        fi
        [ ! -e "$WORK/apt.log" ] && pass "$kind on $lock: apt-get not started while held" \
            || fail "$kind on $lock: apt-get ran while the lock was held"
        kill "$HOLDER"
        wait "$HOLDER" 2>/dev/null
        HOLDER=""
        if wait_for 20 bash -c "! kill -0 $setup_pid 2>/dev/null"; then
            wait "$setup_pid"
            status=$?
            [ "$status" -eq 0 ] && grep -q ' install ' "$WORK/apt.log" \
                && pass "$kind on $lock: installed once the lock was free" \
                || fail "$kind on $lock: exit $status, apt-get: $(cat "$WORK/apt.log" 2>/dev/null)"
        else
            kill "$setup_pid"
            fail "$kind on $lock: setup still waiting after the lock was freed"
        fi
    done
done

# A lock nobody lets go of ends the wait with a message, not a hang.
hold flock "$WORK/lock-frontend"
inode=$(stat -c %i "$WORK/lock-frontend")
wait_for 5 grep -q ":$inode " /proc/locks
rm -f "$WORK/apt.log"
SETUP_LOCK_TIMEOUT=2 "$SETUP" run >/dev/null 2>"$WORK/setup.err"
status=$?
[ "$status" -ne 0 ] && grep -q "still held" "$WORK/setup.err" && [ ! -e "$WORK/apt.log" ] \
    && pass "a lock held past the time-out ends setup with a message" \
    || fail "time-out: exit $status, $(cat "$WORK/setup.err")"

[ "$failures" -eq 0 ] && echo "setup: all passed" || echo "setup: $failures failed"
exit $((failures > 0))
