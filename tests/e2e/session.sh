# A private desktop session for end-to-end runs: Xvfb on a free display, a compositor, a window
# manager, a system tray and a PulseAudio null sink, each started here and stopped by PID.
# Sourced by the e2e scripts; they call session_start and get session_stop on every exit path.

SESSION_PIDS=()
SESSION_DIR=""

session_log() { echo "e2e: $*" >&2; }

session_stop() {
    local i pid
    for (( i=${#SESSION_PIDS[@]}-1; i>=0; i-- )); do
        pid=${SESSION_PIDS[$i]}
        if kill -0 "$pid" 2>/dev/null; then
            kill -TERM "$pid" 2>/dev/null
            for _ in $(seq 1 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
            kill -KILL "$pid" 2>/dev/null
        fi
        wait "$pid" 2>/dev/null
    done
    SESSION_PIDS=()
    if [ -n "$SESSION_DIR" ] && [ -d "$SESSION_DIR" ]; then
        rm -rf "$SESSION_DIR"
    fi
}

# Remembers a PID so that session_stop ends it.
session_track() { SESSION_PIDS+=("$1"); }

# CLACKWAVE_TEST_DISPLAYS=FIRST-LAST keeps the sessions to those displays on a shared machine.
session_free_display() {
    local n first=91 last=199
    if [ -n "${CLACKWAVE_TEST_DISPLAYS:-}" ]; then
        first=${CLACKWAVE_TEST_DISPLAYS%-*}
        last=${CLACKWAVE_TEST_DISPLAYS#*-}
    fi
    for n in $(seq "$first" "$last"); do
        if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
            echo "$n"
            return 0
        fi
    done
    return 1
}

# session_start WIDTH HEIGHT
session_start() {
    local width=$1 height=$2 display
    SESSION_DIR=$(mktemp -d /tmp/clackwave-e2e.XXXXXX)
    chmod 700 "$SESSION_DIR"
    mkdir -m 700 "$SESSION_DIR/run" "$SESSION_DIR/config" "$SESSION_DIR/xdg" "$SESSION_DIR/home"
    export XDG_RUNTIME_DIR="$SESSION_DIR/run"
    export XDG_CONFIG_HOME="$SESSION_DIR/xdg"
    export CLACKWAVE_CONFIG_DIR="$SESSION_DIR/config"
    export CLACKWAVE_CACHE_DIR="$SESSION_DIR/cache"
    export HOME="$SESSION_DIR/home"
    # No session bus: nothing may reach the user's real one, or start a new one behind our back.
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$SESSION_DIR/no-session-bus"
    export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$SESSION_DIR/no-system-bus"
    export PULSE_RUNTIME_PATH="$XDG_RUNTIME_DIR/pulse"
    export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
    unset WAYLAND_DISPLAY QT_QPA_PLATFORM

    for _ in 1 2 3; do
        display=$(session_free_display) || { session_log "no free display number"; return 1; }
        Xvfb ":$display" -screen 0 "${width}x${height}x24" -nolisten tcp -noreset \
            >"$SESSION_DIR/xvfb.log" 2>&1 &
        session_track $!
        export DISPLAY=":$display"
        for _ in $(seq 1 50); do
            xdpyinfo >/dev/null 2>&1 && break
            sleep 0.1
        done
        xdpyinfo >/dev/null 2>&1 && break
        session_log "Xvfb on :$display did not come up; trying another number"
    done
    xdpyinfo >/dev/null 2>&1 || return 1

    # SESSION_WM=none leaves the window manager and compositor to the test (a whole desktop).
    [ "${SESSION_WM:-openbox}" = none ] && return 0
    xcompmgr >"$SESSION_DIR/xcompmgr.log" 2>&1 &
    session_track $!
    # SESSION_WM picks the window manager: openbox (the default) or icewm, both reparenting.
    case "${SESSION_WM:-openbox}" in
        icewm)
            # icewm's own task bar stays off: trayer is the tray in every session.
            mkdir -p "$HOME/.icewm"
            printf 'ShowTaskBar=0\n' >"$HOME/.icewm/preferences"
            icewm >"$SESSION_DIR/icewm.log" 2>&1 &
            ;;
        *)
            openbox --sm-disable >"$SESSION_DIR/openbox.log" 2>&1 &
            ;;
    esac
    session_track $!
    # SESSION_TRAY=none leaves the tray to the test (a panel of its own choosing).
    if [ "${SESSION_TRAY:-trayer}" = trayer ]; then
        trayer --edge top --align right --widthtype pixel --width 200 --height 32 \
            --transparent true --alpha 0 --tint "${SESSION_TRAY_TINT:-0x202020}" --SetDockType true >"$SESSION_DIR/trayer.log" 2>&1 &
        session_track $!
    fi
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
        --system=no \
        --load="module-null-sink sink_name=auto_null" \
        --load="module-native-protocol-unix" >"$SESSION_DIR/pulse.log" 2>&1 &
    session_track $!
    # The window manager and the tray must be up before the application looks for them.
    for _ in $(seq 1 50); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window &&
            { [ "${SESSION_TRAY:-trayer}" != trayer ] ||
              xwininfo -root -tree 2>/dev/null | grep -qi '"panel"'; } && break
        sleep 0.1
    done
    return 0
}

# A session bus of the session's own, for desktop panels that host items over D-Bus.
session_start_bus() {
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
    dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" \
        >"$SESSION_DIR/dbus.log" 2>&1 &
    session_track $!
    wait_for 5 test -S "$XDG_RUNTIME_DIR/bus"
}

# A system bus of the session's own: GNOME Shell and Plasma ask it for seats and sessions.
session_start_system_bus() {
    [ -S "$XDG_RUNTIME_DIR/sysbus" ] && return 0  # one per session, for every shell started
    cat >"$SESSION_DIR/sysbus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>system</type><listen>unix:path=$XDG_RUNTIME_DIR/sysbus</listen>
<auth>EXTERNAL</auth><policy context="default"><allow send_destination="*"/>
<allow receive_sender="*"/><allow own="*"/>
</policy></busconfig>
CONF
    dbus-daemon --config-file="$SESSION_DIR/sysbus.conf" --nofork --nopidfile \
        >"$SESSION_DIR/sysbus.log" 2>&1 &
    session_track $!
    export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/sysbus"
    wait_for 5 test -S "$XDG_RUNTIME_DIR/sysbus"
}

# Whether a name is owned on the session bus.
session_bus_has() {
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null | grep -q true
}

# The names of the items the tray's watcher lists.
session_registered_items() {
    gdbus call --session --dest org.kde.StatusNotifierWatcher \
        --object-path /StatusNotifierWatcher --method org.freedesktop.DBus.Properties.Get \
        org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems 2>/dev/null
}

session_gnome_overview() {
    gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive 2>/dev/null
}
session_gnome_in_overview() { session_gnome_overview | grep -q true; }
session_gnome_leave_overview() {
    gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.freedesktop.DBus.Properties.Set org.gnome.Shell OverviewActive '<false>' \
        >/dev/null 2>&1
    sleep 0.3
    session_gnome_overview | grep -q false
}

# The desktop's shell on a session started with SESSION_WM=none and a session bus:
# session_start_shell gnome|kde. GNOME Shell 43 (its own window manager and compositor) with the
# AppIndicator extension, or Plasma 5.27: kwin_x11, kded5 (which holds the tray's watcher) and
# plasmashell. Returns once the watcher is on the bus and the shell is drawn; SHELL_PID is the
# process the tray lives in.
session_start_shell() {
    local shell=$1
    session_start_system_bus || return 1
    case "$shell" in
        gnome)
            export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=x11 XDG_SESSION_DESKTOP=gnome
            gsettings set org.gnome.shell disable-user-extensions false
            gsettings set org.gnome.shell enabled-extensions "['ubuntu-appindicators@ubuntu.com']"
            gsettings set org.gnome.shell welcome-dialog-last-shown-version '99'
            # No banner (as root, it tells of a privileged session) over the bar.
            gsettings set org.gnome.desktop.notifications show-banners false
            gnome-shell --x11 --replace >>"$SESSION_DIR/shell.log" 2>&1 &
            SHELL_PID=$!
            session_track "$SHELL_PID"
            wait_for 60 session_bus_has org.kde.StatusNotifierWatcher || return 1
            # It starts in the overview; a user at the desktop sees the bar over the windows.
            wait_for 30 session_bus_has org.gnome.Shell || return 1
            wait_for 5 session_gnome_in_overview
            wait_for 10 session_gnome_leave_overview || return 1
            ;;
        kde)
            export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5 \
                XDG_SESSION_TYPE=x11 XDG_SESSION_DESKTOP=KDE DESKTOP_SESSION=plasma
            unset QT_QPA_PLATFORMTHEME
            kwin_x11 >>"$SESSION_DIR/kwin.log" 2>&1 &
            session_track $!
            wait_for 30 session_bus_has org.kde.KWin || return 1
            kded5 >>"$SESSION_DIR/kded.log" 2>&1 &
            session_track $!
            wait_for 30 session_bus_has org.kde.StatusNotifierWatcher || return 1
            plasmashell >>"$SESSION_DIR/shell.log" 2>&1 &
            SHELL_PID=$!
            session_track "$SHELL_PID"
            wait_for 60 session_bus_has org.kde.plasmashell || return 1
            ;;
        *) session_log "unknown shell $shell"; return 2 ;;
    esac
    # The bar's host registers with the watcher once it is drawn.
    local host
    for _ in $(seq 1 300); do
        host=$(gdbus call --session --dest org.kde.StatusNotifierWatcher \
            --object-path /StatusNotifierWatcher --method org.freedesktop.DBus.Properties.Get \
            org.kde.StatusNotifierWatcher IsStatusNotifierHostRegistered 2>/dev/null)
        case "$host" in *true*) return 0 ;; esac
        sleep 0.1
    done
    return 1
}

# Brightest channel value (0-255) in a rectangle of a screenshot.
session_max_brightness() {
    local shot=$1 x=$2 y=$3 w=$4 h=$5
    convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage -colorspace Gray -depth 8 \
        -format "%[fx:int(255*maxima)]" info: 2>/dev/null
}

session_screenshot() {
    import -window root "$1" 2>/dev/null
}

# --- checks shared by the e2e scripts ------------------------------------------------------

FAILURES=0
fail() { session_log "FAIL: $*"; FAILURES=$((FAILURES + 1)); }
pass() { session_log "ok: $*"; }

# Ends the script: its exit status says whether every check passed; the app's log helps if not.
session_finish() {
    if [ "$FAILURES" -ne 0 ]; then
        session_log "$FAILURES check(s) failed; application log:"
        tail -n 40 "$SESSION_DIR/app.log" >&2
        exit 1
    fi
    session_log "all checks passed"
    exit 0
}

defaults_file() { echo "$CLACKWAVE_CONFIG_DIR/defaults.json"; }

# The stored value of a key, flattened: bool true/false, strings and numbers as text.
stored_value() {
    local key=$1
    [ -f "$(defaults_file)" ] || return 0
    tr -d ' \n' <"$(defaults_file)" |
        sed -n "s/.*\"$key\":\"\{0,1\}\([^\",}]*\)\"\{0,1\}[,}].*/\1/p"
}

# The presses stored so far, all days together: a session starts with none, and one that runs
# across midnight stores them under two days.
stored_count() {
    [ -f "$(defaults_file)" ] || { echo 0; return; }
    tr -d ' \n' <"$(defaults_file)" |
        grep -o '"[0-9]\{4\}-[0-9]\{2\}-[0-9]\{2\}":[0-9]*' |
        awk -F: '{ total += $2 } END { print total + 0 }'
}

# Waits up to $1 seconds for the command in the remaining arguments to succeed.
wait_for() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    while [ $SECONDS -le $deadline ]; do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# Absolute position and size of the tray icon: "X Y W H", found as a small Clackwave window
# embedded in the tray.
tray_icon_geometry() {
    xwininfo -root -tree 2>/dev/null | awk '
        /"Clackwave": \("clackwave" "Clackwave"\)/ {
            split($(NF-1), size, /[x+]/); split($NF, pos, /\+/);
            if (size[1] <= 64 && size[2] <= 64 && size[1] > 1) { print pos[2], pos[3], size[1], size[2]; exit }
        }'
}
tray_icon_present() { [ -n "$(tray_icon_geometry)" ]; }

# The app's panel window: "X Y W H" of the 480-wide Clackwave window, when shown.
panel_geometry() {
    xwininfo -root -tree 2>/dev/null | awk '
        /"Clackwave": \("clackwave" "Clackwave"\)/ {
            split($(NF-1), size, /[x+]/); split($NF, pos, /\+/);
            if (size[1] == 480) { print pos[2], pos[3], size[1], size[2]; exit }
        }'
}
panel_shown() { [ -n "$(panel_geometry)" ]; }
panel_hidden() { [ -z "$(panel_geometry)" ]; }

# The stored count once the presses so far are on disk: the same across more than the save
# delay (2 s), which a loaded machine may stretch.
settled_count() {
    local last now tries=0
    last=$(stored_count)
    while sleep 2.2; now=$(stored_count); [ "$now" != "$last" ] && [ $tries -lt 10 ]; do
        last=$now
        tries=$((tries + 1))
    done
    echo "$now"
}

# The stored count has reached at least $1.
count_at_least() { [ "$(stored_count)" -ge "$1" ]; }

# The stored value of key $1 is $2.
stored_is() { [ "$(stored_value "$1")" = "$2" ]; }

# The status menu is open: a mapped top-level Clackwave window that is neither the tray icon
# nor the 480-wide panel.
status_menu_shown() {
    local id
    for id in $(xwininfo -root -tree 2>/dev/null | awk '
        /"Clackwave": \("clackwave" "Clackwave"\)/ {
            split($(NF-1), size, /[x+]/);
            if (size[1] > 64 && size[1] != 480 && size[2] > 64) print $1
        }'); do
        xwininfo -id "$id" 2>/dev/null | grep -q IsViewable && return 0
    done
    return 1
}

click_tray_icon() {
    local x y w h
    read -r x y w h <<<"$(tray_icon_geometry)"
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click "${1:-1}"
}

# A returning user: the intro has been seen and the panel does not open at launch, so the
# screen stays still until the test acts. SESSION_SETTINGS may add lines of stored values.
session_returning_user() {
    cat >"$(defaults_file)" <<JSON
{
  ${SESSION_SETTINGS:-}
  "clackwave.didShowIntro": true,
  "clackwave.showPanelOnLaunch": false
}
JSON
}

# A session at WIDTH × HEIGHT with a returning user's settings and the application running in
# it; APP_PID holds its PID.
session_start_with_app() {
    local app=$1 width=$2 height=$3
    session_start "$width" "$height" || { session_log "could not start the session"; return 1; }
    session_log "session on $DISPLAY"
    export ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}"
    session_returning_user
    "$app" >"$SESSION_DIR/app.log" 2>&1 &
    APP_PID=$!
    session_track "$APP_PID"
}
