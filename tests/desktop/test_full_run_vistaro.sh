#!/usr/bin/env bash
# vistaro's whole story as a user lives it, on the installed Debian package: started from
# its desktop entry by a user of its own, it browses to a folder of pictures through its
# folder list, places four thumbnails, saves a new interval, colour and file-name choice
# in the setup dialog, runs a slide show, changes the background with F2, renames and
# deletes a file through its menus, prints, and after Exit and a new start from the
# desktop entry shows the folder and the settings it was left with.
# Skips (exit 77) where the package cannot be installed; where CUPS cannot run, only the
# printing step is skipped.
#   test_full_run_vistaro.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/package.sh"
source "$(dirname "$0")/private_cups.sh"

# step NAME: says in the log which step begins, and when, for a look at slow machines.
step() {
    echo "[${SECONDS} s] $1"
}
step "package"
package_session "$1"
# Screenshots stay for a look when the test fails.
shots=$(mktemp -d /tmp/vistaro-full-run-XXXX)
printed=()
cleanup() {
    rm -f "${printed[@]}"
    stop_private_cups
    package_session_ends
}
trap cleanup EXIT
cups=""
if start_private_cups 2>"$work/cups.log"; then cups=1; fi
fresh_user
data="$XDG_DATA_HOME/vistaro"
settings="$data/vistaro.INI"
pics="$HOME/Pictures"

# --- Pictures of the test's own: bitmaps, an icon and a metafile, each of one colour.
blue="0,0,255" lime="0,255,0" orange="255,128,0" red="255,0,0" pink="255,128,192"
teal="0,128,128" maroon="128,0,0" purple="128,0,128" olive="128,128,0" silver="192,192,192"

# words N...: the numbers as little-endian 16-bit words, escaped for printf.
words() {
    local w
    for w; do printf '\\x%02x\\x%02x' $((w & 255)) $(((w >> 8) & 255)); done
}
# record FUNCTION PARAM...: one metafile record (size in words, function, parameters).
record() {
    words $((2 + $#)) 0 "$@"
}
# make_wmf FILE R,G,B: a placeable metafile, an inch by two thirds, filled with the colour
# by a rectangle without an outline.
make_wmf() {
    local r g b key_low=0xCDD7 key_high=0x9AC6 body
    IFS=, read -r r g b <<<"$2"
    # Window origin and extent; a null pen and a solid brush, selected; the rectangle; the end.
    body=$(record 0x020B 0 0)$(record 0x020C 960 1440)
    body+=$(record 0x02FA 5 0 0 0 0)$(record 0x012D 0)
    body+=$(record 0x02FC 0 $(((g << 8) | r)) "$b" 0)$(record 0x012D 1)
    body+=$(record 0x041B 960 1440 0 0)$(record 0x0000)
    # The placeable header (with the checksum of its first ten words), then the plain one.
    printf '%b' "$(words $key_low $key_high 0 0 0 1440 960 1440 0 0 \
        $((key_low ^ key_high ^ 1440 ^ 960 ^ 1440)))$(words 1 9 0x300 52 0 2 8 0 0)$body" >"$1"
}
mkdir -p "$pics"
convert -size 120x80 "xc:rgb($blue)" "BMP3:$pics/a-blue.bmp"
convert -size 120x80 "xc:rgb($lime)" "BMP3:$pics/b-lime.bmp"
convert -size 32x32 "xc:rgb($orange)" "ICO:$pics/c-orange.ico"
make_wmf "$pics/d-red.wmf" "$red"
convert -size 120x80 "xc:rgb($pink)" "BMP3:$pics/e-pink.bmp"

crlf() { printf '%s\r\n' "$1"; }
settings_are() {
    [[ "$(cat "$settings")" == "$(crlf "$1")" ]] || fail "$2: the settings file holds $(cat -A "$settings")"
}
# start_from_menu: runs the Exec line of the desktop entry and waits for the main window.
start_from_menu() {
    start_entry vistaro
    pid=${pids[-1]}
    wait_for 10 has_window "$vistaro_title" || fail "vistaro from its desktop entry showed no window"
    win=$(window_named "$vistaro_title")
}
cell_shows() {
    local x y
    read -r x y < <(cell_point "$1")
    wait_for 5 screen_shows "$x" "$y" "$2" || fail "cell $1 does not show $2 ($3)"
}
menu() {
    xdotool windowactivate --sync "$win" key --clearmodifiers "$1"
}
# client_area WINDOW: X, Y, WIDTH and HEIGHT of the window's client area on the screen (the
# frame that the window manager adds left out).
client_area() {
    local info
    info=$(xwininfo -id "$1")
    X=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$info")
    Y=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$info")
    WIDTH=$(awk '/Width:/ {print $NF}' <<<"$info")
    HEIGHT=$(awk '/Height:/ {print $NF}' <<<"$info")
}

# --- First start: settings in the user's data folder, palette colour 3, and the lists
# on the user's pictures folder.
step "first start"
start_from_menu
wait_for 5 test -s "$settings" || fail "no settings file in $data"
settings_are "3,3,1,\"$pics\",0" "first start"
await_maximised "$teal" first-start

# --- Browsing: a click on the top of the folder list and the keys go up to the home
# folder, open it, and open its last subfolder, Pictures.
step "browsing"
read -r dx dy < <(point 600 1200)
xdotool windowactivate --sync "$win"
click_at "$dx" "$((dy + 6))"
depth=$(tr -cd / <<<"$HOME" | wc -c)
for _ in $(seq "$depth"); do xdotool key Down; done
xdotool key Return
sleep 0.3
screenshot "$shots/home-folder.png"
xdotool key End Return

# --- Four thumbnails: a click on the first file, then the right arrow three times.
step "four thumbnails"
place_first_file "$blue"
for cell in 1 2 3; do
    xdotool key Right
    case $cell in 1) colour=$lime ;; 2) colour=$orange ;; 3) colour=$red ;; esac
    cell_shows "$cell" "$colour" "the file list's file $((cell + 1))"
done
screenshot "$shots/four-thumbnails.png"

# --- Setup: a one-second interval, the swatch three colours on, the file name hidden; Save.
step "setup"
menu alt+s
wait_for 10 has_box || fail "Setup showed no dialog"
dialog=$(newest_box)
client_area "$dialog"
# dialog_point TWIPS_X TWIPS_Y: a point of the dialog's client area (3495 x 4350 twips).
dialog_point() {
    echo "$((X + $1 * WIDTH / 3495)) $((Y + $2 * HEIGHT / 4350))"
}
dialog_click() {
    local x y
    read -r x y < <(dialog_point "$1" "$2")
    click_at "$x" "$y"
}
dialog_click 2887 337
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "1"
read -r sx sy < <(dialog_point 2677 2467)
for colour in "$maroon" "$purple" "$olive"; do
    dialog_click 2677 2467
    wait_for 5 screen_shows "$sx" "$sy" "$colour" || fail "the swatch does not turn $colour"
    sleep 0.3 # clicks in a row would be taken for a double click
done
dialog_click 300 1927
sleep 0.3
screenshot "$shots/setup.png"
dialog_click 1057 3157
wait_for 10 no_box || fail "Save did not close the setup dialog"
wait_for 5 screen_shows 1270 1010 "$olive" || fail "Save did not paint the window in the new colour"
settings_are "1,6,1,\"$pics\",1" "Save"
screenshot "$shots/saved.png"

# --- The slide show: Loop shows the folder from its first file, a picture a second, the
# file name hidden as saved.
step "slide show"
read -r tx ty < <(cell_point 0)
# The first file stays for two intervals, each later one for one: the polls look for
# any later picture, so that a slow screenshot cannot miss the one it waits for.
menu alt+l
wait_for 10 screen_shows 640 512 "$blue" || fail "Loop did not show the folder's first file"
cp "$shots/poll.png" "$shots/show-first.png"
[[ "$(pixel "$shots/show-first.png" "$tx" "$ty")" == "$olive" ]] ||
    fail "the show is not full-screen in the saved colour"
[[ "$(pixel "$shots/show-first.png" 4 4)" == "$olive" ]] || fail "the file name shows though the setup hid it"
later_picture() {
    screenshot "$shots/poll.png"
    [[ " $lime $orange $red $pink " == *" $(pixel "$shots/poll.png" 640 512) "* ]]
}
wait_for 10 later_picture || fail "the show did not move on from the first file"
cp "$shots/poll.png" "$shots/show-later.png"

# F2 paints the view, and the browser under it, in the next colour and stores it.
xdotool windowactivate --sync "$(newest_box)" key F2
wait_for 5 screen_shows "$tx" "$ty" "$silver" || fail "F2 did not change the background"
screenshot "$shots/show-f2.png"
settings_are "1,7,1,\"$pics\",1" "F2 (which stores the folder the settings were read with)"
click_at 640 100
wait_for 5 no_box || fail "a click on the background did not leave the view"
wait_for 5 screen_shows "$tx" "$ty" "$blue" || fail "the browser did not come back"
wait_for 5 screen_shows 1270 1010 "$silver" || fail "the browser is not in the colour F2 chose"

# --- Rename through the menu: the file chosen through name box 0 gets a new name.
step "rename"
read -r nx ny < <(point 2947 1402)
click_at "$nx" "$ny"
menu alt+n
save_as "z blue, renamed.bmp" Rename
renamed() { [[ -f "$pics/z blue, renamed.bmp" && ! -e "$pics/a-blue.bmp" ]]; }
wait_for 10 renamed || fail "Rename did not rename a-blue.bmp: $(ls "$pics")"
# The list is read again: its first file is now the lime one, placed in cell 0.
place_first_file "$lime"
screenshot "$shots/renamed.png"

# --- Delete through the menu: the lime file goes, from the disk and from both its cells.
step "delete"
menu alt+d
answer_box alt+y
deleted() { [[ ! -e "$pics/b-lime.bmp" ]]; }
wait_for 10 deleted || fail "Delete did not delete b-lime.bmp"
cell_shows 0 "$silver" "emptied by Delete"
cell_shows 1 "$silver" "emptied by Delete"
[[ "$(ls "$pics")" == $'c-orange.ico\nd-red.wmf\ne-pink.bmp\nz blue, renamed.bmp' ]] ||
    fail "the folder holds other files than it should: $(ls "$pics")"
click_first_file
cell_shows 1 "$orange" "the first file of the list read again"
screenshot "$shots/deleted.png"

# --- Print: one page on the PDF printer, showing the window.
step "print"
if [[ -n "$cups" ]]; then
    print_one_page print menu alt+p
    background=$(per_mille "$shots/print.png" "rgb($silver)")
    ((background >= 150)) || fail "the printed page does not show the window ($background per mille)"
    ! has_window "^Vistaro$" || fail "the Print menu reported a failure"
else
    echo "SKIP (printing step only): no private CUPS server with a PDF printer: $(cat "$work/cups.log")"
fi

# --- Exit stores the folder shown; a new start from the menu shows it all again.
step "exit and restart"
menu alt+e
wait_for 10 ended || fail "Exit did not end the program"
settings_are "1,7,1,\"$pics\",1" "Exit"

start_from_menu
await_maximised "$silver" restarted
place_first_file "$orange"
screenshot "$shots/restarted.png"
menu alt+s
wait_for 10 has_box || fail "Setup showed no dialog after the new start"
dialog=$(newest_box)
client_area "$dialog"
read -r sx sy < <(dialog_point 2677 2467)
wait_for 5 screen_shows "$sx" "$sy" "$silver" || fail "the setup dialog's swatch is not the stored colour"
forget_selection
dialog_click 2887 337
xdotool key --clearmodifiers ctrl+a
interval_shown() { [[ "$(primary_selection)" == 1 ]]; }
wait_for 5 interval_shown || fail "the setup dialog shows the interval \"$(primary_selection)\", not 1"
screenshot "$shots/restarted-setup.png"
dialog_click 2497 3157
wait_for 10 no_box || fail "Cancel did not close the setup dialog"

# The file name stays hidden in the full-screen view.
click_at "$tx" "$ty"
wait_for 5 screen_shows 640 512 "$orange" || fail "a click on cell 0 showed no full-screen view"
screenshot "$shots/restarted-view.png"
[[ "$(pixel "$shots/restarted-view.png" 4 4)" == "$silver" ]] ||
    fail "the file name shows though the stored settings hide it"
click_at 640 512
wait_for 5 screen_shows "$tx" "$ty" "$orange" || fail "the view did not return to the browser"
menu alt+e
wait_for 10 ended || fail "Exit did not end the program"
settings_are "1,7,1,\"$pics\",1" "the second Exit"

[[ -n "${KEEP_SHOTS:-}" ]] && echo "screenshots in $shots" || rm -rf "$shots"
echo "full run of vistaro: browsed, four thumbnails, setup saved, slide show, F2, renamed," \
    "deleted, ${cups:+printed, }exited and restored"
