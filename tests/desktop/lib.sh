# Helpers for the desktop tests: polling instead of sleeping, windows, screenshots.
# Sourced by each test script; DISPLAY is set by x_session.sh.

fail() {
    echo "FAIL: $*" >&2
    if [[ -n "${shots:-}" ]]; then
        screenshot "$shots/failure.png" 2>/dev/null || true
        echo "the screen at the failure: $shots/failure.png (the other screenshots beside it)" >&2
    fi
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

# screen_shows X Y COLOUR: takes a screenshot and tells whether that point has the colour.
screen_shows() {
    screenshot "$shots/poll.png"
    [[ "$(pixel "$shots/poll.png" "$1" "$2")" == "$3" ]]
}

ended() { ! kill -0 "$pid" 2>/dev/null; }

# pixel FILE X Y: the colour at a point of a screenshot, as "r,g,b".
pixel() {
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

# A point of the maximised window's client area given in design twips (9600 x 6630
# inner size); CLIENT_TOP is the first screen row below the menu bar.
point() {
    echo "$((1280 * $1 / 9600)) $((CLIENT_TOP + (1024 - CLIENT_TOP) * $2 / 6630))"
}

# client_top SCREENSHOT COLOUR: the first row, down the left edge, in the background colour.
client_top() {
    convert "$1" -crop "1x120+4+0" txt:- | awk -F'[,:]' -v c="$2" '$0 ~ c && !found {print $2; found = 1}'
}

# windows_titled TITLE COUNT: exactly COUNT visible windows carry this very title.
windows_titled() {
    [[ $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l) -eq $2 ]]
}

# same_picture A B: B exists and has the size and every pixel of A.
same_picture() {
    [[ -s "$2" && "$(compare -metric AE "$1" "$2" null: 2>&1)" == "0" ]]
}

# primary_selection: the text last selected in any window (X's primary selection).
primary_selection() {
    xclip -o -selection primary 2>/dev/null || true
}
# forget_selection: an empty primary selection, so that a selection of nothing cannot
# read back an older one.
forget_selection() {
    xclip -selection primary -i /dev/null
}

# message_text WINDOW: the text of a message box, selected with a triple click on its
# first line.
message_text() {
    forget_selection
    xdotool windowactivate --sync "$1"
    xdotool mousemove --window "$1" 80 24 click --repeat 3 --delay 60 1
    sleep 0.2
    primary_selection
}

vistaro_title="VISTARO W95&NT"
snaprill_title="SNAPRILL W95 and NT"

# snaprill_utility N: opens snaprill's Utilities menu with a click and chooses its item
# number N (1 = first).
snaprill_utility() {
    local main
    main=$(window_named "$snaprill_title")
    xdotool windowactivate --sync "$main"
    xdotool mousemove --window "$main" 30 10 click 1
    sleep 0.3
    xdotool key --repeat "$1" --delay 50 Down
    xdotool key Return
}

# type_file_name TITLE NAME: types a file name into the file dialog called TITLE and
# accepts it; the filled dialog is kept as a screenshot in $shots.
type_file_name() {
    wait_for 10 has_window "$1" || fail "no dialog \"$1\""
    xdotool windowactivate --sync "$(window_named "$1")"
    sleep 0.3
    xdotool key ctrl+a
    xdotool type --delay 20 "$2"
    sleep 0.3
    screenshot "$shots/$(echo "$1" | tr ' ' _).png"
    xdotool key Return
}

# managed WINDOW: the window manager has framed the window (and so placed and sized it).
managed() {
    xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='
}

# await_managed WINDOW: waits until the window manager has taken the window, and says
# whether the window manager is still there when it does not.
await_managed() {
    wait_for 10 managed "$1" || fail "the window manager did not take the window $1 (openbox $(
        kill -0 "${X_SESSION_WM_PID:-0}" 2>/dev/null && echo running || echo gone))"
}

# start_vistaro FOLDER: starts the copy of vistaro in FOLDER and waits for its main
# window, framed by the window manager; pid and win name the process and the window.
start_vistaro() {
    (cd "$1" && exec ./vistaro) &
    pid=$!
    wait_for 10 has_window "$vistaro_title" || fail "no main window"
    win=$(window_named "$vistaro_title")
    await_managed "$win"
}

# start_on_folder PROGRAM_FOLDER PICTURE_FOLDER: starts vistaro with a settings record that
# shows the picture folder on palette colour 12 (red), waits for the maximised window and
# finds its client area (CLIENT_TOP).
start_on_folder() {
    printf '1 , 12,1,"%s",0\r\n' "$2" >"$1/vistaro.INI"
    start_vistaro "$1"
    await_maximised "255,0,0" stored-folder
}

# await_maximised R,G,B NAME: waits for vistaro's main window, maximised in that background
# colour, finds its client area (CLIENT_TOP) and leaves a screenshot as $shots/NAME.png.
await_maximised() {
    local hex
    wait_for 10 screen_shows 1270 1010 "$1" || fail "no maximised window in the colour $1"
    sleep 0.3
    screenshot "$shots/$2.png"
    hex=$(IFS=, && printf '#%02X%02X%02X' $1)
    CLIENT_TOP=$(client_top "$shots/$2.png" "$hex")
    [[ -n "$CLIENT_TOP" ]] || fail "could not find the client area"
}

# cell_point I: the centre of picture cell I (0 to 3, the top row), where its thumbnail
# shows whatever its proportions.
cell_point() {
    point $((2947 + 1440 * $1)) 697
}

# click_at X Y: a left click at that point of the screen. xdotool's --sync waits many
# seconds for a move when the pointer is there already, so the pointer moves only when
# it is elsewhere.
click_at() {
    if [[ "$(xdotool getmouselocation | awk '{print $1, $2}')" == "x:$1 y:$2" ]]; then
        xdotool click 1
    else
        xdotool mousemove --sync "$1" "$2" click 1
    fi
}

# click_first_file: a click on the first file of the main window's list.
click_first_file() {
    read -r fx fy < <(point 600 2400)
    xdotool windowactivate --sync "$win"
    click_at "$fx" "$((fy + 8))"
}

# place_first_file [COLOUR]: a click on the first file of the list places it in the next
# cell; cell 0 must then show its picture in COLOUR (blue unless given); tx and ty name a
# point inside cell 0.
place_first_file() {
    click_first_file
    read -r tx ty < <(cell_point 0)
    wait_for 5 screen_shows "$tx" "$ty" "${1:-0,0,255}" || fail "cell 0 does not show the ${1:-blue} thumbnail"
}

# A program's dialogs, viewers and message boxes carry its title too: the newest such
# window other than the main window $win is the box. The title is vistaro's unless given.
newest_box() {
    xdotool search --onlyvisible --name "${1:-$vistaro_title}" 2>/dev/null | grep -vx "$win" | tail -n1
}
has_box() { [[ -n "$(newest_box "$@")" ]]; }
no_box() { [[ -z "$(newest_box "$@")" ]]; }
# save_as NAME COMMAND: waits for the save-as dialog that COMMAND opened, replaces the
# name in it with NAME and accepts it.
save_as() {
    wait_for 10 has_window "Save As" || fail "$2 opened no save-as dialog"
    xdotool windowactivate --sync "$(window_named "Save As")" key --clearmodifiers ctrl+a
    xdotool type --delay 20 "$1"
    xdotool key --clearmodifiers Return
}
# answer_box KEYS: waits for the box, answers it with KEYS and waits until it has gone.
answer_box() {
    wait_for 10 has_box || fail "no message box"
    xdotool windowactivate --sync "$(newest_box)" key --clearmodifiers "$1"
    wait_for 10 no_box || fail "the message box stayed"
}

# In a session of wayland_session.sh:
# in_session COMMAND...: runs a command as the session's user, in the session.
in_session() {
    runuser -u "$SESSION_USER" -- env -i HOME="/home/$SESSION_USER" PATH=/usr/bin:/bin \
        XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" WAYLAND_DISPLAY="$WAYLAND_DISPLAY" DISPLAY="$DISPLAY" \
        SWAYSOCK="$SWAYSOCK" "$@"
}
sway_tree() { in_session swaymsg -t get_tree; }
# shell_of TITLE: the shell (xwayland or xdg_shell) of the window with this title.
shell_of() {
    sway_tree |
        jq -r --arg t "$1" '.. | objects | select(.name? == $t and .shell? != null) | .shell' |
        head -n1
}
shows() { [[ "$(shell_of "$1")" == "$2" ]]; }
# session_work: a folder $work the session's user can use, and pids=() of programs
# started, both gone when the test ends.
session_work() {
    work=$(mktemp -d)
    chown "$SESSION_USER" "$work"
    pids=()
    trap 'session_work_ends' EXIT
}
session_work_ends() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
# program_copy NAME EXE: a copy of the program in a folder of its own, the user's.
program_copy() {
    mkdir "$work/$1"
    cp "$2" "$work/$1/"
    chown -R "$SESSION_USER" "$work/$1"
}
