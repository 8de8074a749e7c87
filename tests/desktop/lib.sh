# Helpers for the desktop tests: polling instead of sleeping, windows, screenshots.
# Sourced by each test script; DISPLAY is set by x_session.sh.

fail() {
    echo "FAIL: $*" >&2
    [[ -n "${shots:-}" ]] && echo "screenshots in $shots" >&2
    exit 1
}

# wait_for SECONDS COMMAND...: polls every 50 ms until COMMAND succeeds.
wait_for() {
    local limit=$1
    shift
    local end=$((SECONDS + limit))
    until "$@"; do
        ((SECONDS < end)) || return 1
        sleep 0.05
    done
}

# within_ms LIMIT COMMAND...: polls every 20 ms until COMMAND succeeds or LIMIT passed.
within_ms() {
    local limit=$1
    shift
    local end=$(($(date +%s%3N) + limit))
    until "$@"; do
        (($(date +%s%3N) < end)) || return 1
        sleep 0.02
    done
}

# A private runtime folder for snaprill's instance lock, so that a copy the user runs
# elsewhere cannot stop the one under test. Removed by the caller's cleanup.
private_runtime_folder() {
    XDG_RUNTIME_DIR=$(mktemp -d)
    chmod 700 "$XDG_RUNTIME_DIR"
    export XDG_RUNTIME_DIR
}

# One snaprill run: sets dir (a fresh program folder with a copy of the executable),
# work (a scratch folder) and a private runtime folder; at exit the process in $pid is
# ended and all three are removed.
snaprill_run() {
    dir=$(program_folder "$1")
    work=$(mktemp -d)
    private_runtime_folder
    pid=
    trap 'snaprill_run_ends' EXIT
}
snaprill_run_ends() {
    [[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true
    rm -rf "$dir" "$work" "$XDG_RUNTIME_DIR"
}

# The id of the first visible window whose title matches.
window_named() {
    xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1
}

has_window() {
    [[ -n "$(window_named "$1")" ]]
}

# screenshot FILE [WINDOW]: the whole screen, or one window, as PNG.
screenshot() {
    import -window "${2:-root}" "$1"
}

# A fresh folder holding a copy of the executable, since settings live beside it.
program_folder() {
    local dir
    dir=$(mktemp -d)
    cp "$1" "$dir/"
    echo "$dir"
}
