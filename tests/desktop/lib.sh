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

# pixel FILE X Y: the colour at a point of a screenshot, as "r,g,b".
pixel() {
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

# A point of the maximised browser window's client area given in design twips (9600 x 6630
# inner size); CLIENT_TOP is the first screen row below the menu bar.
point() {
    echo "$((1280 * $1 / 9600)) $((CLIENT_TOP + (1024 - CLIENT_TOP) * $2 / 6630))"
}

# client_top SCREENSHOT COLOUR: the first row, down the left edge, in the background colour.
client_top() {
    convert "$1" -crop "1x120+4+0" txt:- | awk -F'[,:]' -v c="$2" '$0 ~ c && !found {print $2; found = 1}'
}
