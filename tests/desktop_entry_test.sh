#!/bin/bash
# The launcher entry written at install time, for install folders with spaces and characters
# that mean something to a shell or to the Exec key (CMake itself takes no backslash in a
# prefix): it validates, and its Exec line starts exactly the installed executable.
# Usage: desktop_entry_test.sh /path/to/InstallDesktopEntry.cmake
set -u
SCRIPT=${1:?usage: desktop_entry_test.sh /path/to/InstallDesktopEntry.cmake}
WORK=$(mktemp -d /tmp/clackwave-entry.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
failures=0

prefixes=(
    "/home/user/.local/opt"
    "/home/a b/apps"
    '/tmp/$(touch pwned)/x'
    '/tmp/q"uote/x'
    '/tmp/100%/`tick`'
)
for prefix in "${prefixes[@]}"; do
    rm -rf "$WORK/dest"
    DESTDIR="$WORK/dest" cmake -DCMAKE_INSTALL_PREFIX="$prefix" -P "$SCRIPT" || { echo "FAIL: cmake for $prefix"; failures=$((failures + 1)); continue; }
    entry="$WORK/dest$prefix/Clackwave.app/share/applications/clackwave.desktop"
    if ! out=$(desktop-file-validate "$entry" 2>&1) || [ -n "$out" ]; then
        echo "FAIL: $prefix: $out"; failures=$((failures + 1))
    fi
    # Undo the string escapes, then split as a launcher does (the rules are the shell's
    # double quotes).
    value=$(sed -n 's/^Exec=//p' "$entry")
    value=${value//\\\\/\\}
    value=${value//%%/%}
    (cd "$WORK" && eval "args=($value)" && [ "${#args[@]}" -eq 1 ] &&
        [ "${args[0]}" = "$prefix/Clackwave.app/bin/clackwave" ]) ||
        { echo "FAIL: $prefix: Exec=$(sed -n 's/^Exec=//p' "$entry")"; failures=$((failures + 1)); }
    [ ! -e "$WORK/pwned" ] || { echo "FAIL: $prefix: Exec ran a command"; failures=$((failures + 1)); }
    tryexec=$(sed -n 's/^TryExec=//p' "$entry")
    [ "${tryexec//\\\\/\\}" = "$prefix/Clackwave.app/bin/clackwave" ] || { echo "FAIL: $prefix: TryExec=$tryexec"; failures=$((failures + 1)); }
done
echo "$((${#prefixes[@]} * 4 - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
