#!/usr/bin/env bash
# The browser's keys in a real X session, pressed through the X server as a user's
# keyboard sends them: a held arrow key, the setup dialog's keys and its place in front,
# Enter and Escape, and F7 after a rename.
#   test_vistaro_keys.sh PATH_TO_VISTARO
set -euo pipefail
source "$(dirname "$0")/lib.sh"
exe=$1
shots=$(mktemp -d /tmp/vistaro-keys-XXXX)
dir=$(program_folder "$exe")
pics="$dir/forty pictures"
mkdir "$pics"
# Shades of blue and green, never the background's red.
for n in $(seq 1 40); do
    convert -size 60x40 "xc:rgb(0,$((n * 6)),$((255 - n * 3)))" "BMP3:$pics/p$(printf %02d "$n").bmp"
done
red="255,0,0"
cell_empty() { # cell_empty I SCREENSHOT
    local x y
    read -r x y < <(cell_point "$1")
    [[ "$(pixel "$2" "$x" "$y")" == "$red" ]]
}
main_hidden() { ! xwininfo -id "$win" | grep -q IsViewable; }
main_shown() { xwininfo -id "$win" | grep -q IsViewable; }
no_window() { ! has_window "$1"; }
cell_filled() {
    screenshot "$shots/poll.png"
    ! cell_empty "$1" "$shots/poll.png"
}

# --- A held Right key moves through the list and places only the file it stops on. The
# X server repeats the key about 25 times a second after a short delay; each repeat used
# to place a thumbnail when the program was busy.
start_on_folder "$dir" "$pics"
place_first_file "0,6,252"
xdotool keydown Right
sleep 2 # the user holds the key
xdotool keyup Right
wait_for 5 cell_filled 1 || fail "the released Right key placed nothing in cell 1"
screenshot "$shots/held-right.png"
cell_empty 2 "$shots/held-right.png" && cell_empty 3 "$shots/held-right.png" ||
    fail "a held Right key placed a thumbnail for files it passed (see held-right.png)"

# --- Enter on the file list opens the current file full screen; Escape leaves it.
xdotool key Return
wait_for 5 screen_shows 10 500 "$red" || fail "Enter on the file list did not open the full-screen view"
wait_for 5 main_hidden || fail "the browser stayed visible behind the view"
xdotool key Escape
wait_for 5 main_shown || fail "Escape did not leave the full-screen view"

# --- The setup dialog stays above the browser, comes back to the front when asked for
# again, closes with Escape, and saves with Enter.
setup_dialog() { newest_box; }
xdotool windowactivate --sync "$win" key --clearmodifiers alt+s
wait_for 10 has_box || fail "Setup opened no dialog"
dialog=$(setup_dialog)
click_at 1200 1000 # on the browser, beside the dialog
above_browser() {
    local order
    order=$(xprop -root _NET_CLIENT_LIST_STACKING | tr -d ',' | tr ' ' '\n' | grep '^0x')
    local main_at dialog_at
    main_at=$(grep -n -i -x "$(printf '0x%x' "$win")" <<<"$order" | cut -d: -f1)
    dialog_at=$(grep -n -i -x "$(printf '0x%x' "$dialog")" <<<"$order" | cut -d: -f1)
    [[ -n "$main_at" && -n "$dialog_at" && $dialog_at -gt $main_at ]]
}
wait_for 5 above_browser || fail "a click on the browser buried the setup dialog"
xdotool windowactivate --sync "$win"
xdotool key --clearmodifiers alt+s
dialog_active() { [[ "$(xdotool getactivewindow)" == "$dialog" ]]; }
wait_for 5 dialog_active || fail "Setup did not bring the open dialog to the front"
screenshot "$shots/setup-again.png"
xdotool key Escape
wait_for 5 no_box || fail "Escape did not close the setup dialog"
xdotool windowactivate --sync "$win" key --clearmodifiers alt+s
wait_for 10 has_box || fail "Setup opened no dialog the second time"
xdotool windowactivate --sync "$(setup_dialog)" key Return
wait_for 5 no_box || fail "Enter did not close the setup dialog"
canonical() { [[ "$(cat "$dir/vistaro.INI")" == "1,12,1,\"$pics\",0"$'\r' ]]; }
wait_for 5 canonical || fail "Enter did not save: $(cat -A "$dir/vistaro.INI")"

# --- Escape closes the help window and the about box.
xdotool windowactivate --sync "$win" key F1
wait_for 10 has_window "Vistaro Help" || fail "F1 opened no help window"
xdotool windowactivate --sync "$(window_named "Vistaro Help")" key Escape
wait_for 5 eval '! has_window "Vistaro Help"' || fail "Escape did not close the help window"
xdotool windowactivate --sync "$win" key --clearmodifiers alt+h Down Return
wait_for 10 has_window "^About$" || fail "Help, About opened no about box"
xdotool windowactivate --sync "$(window_named "^About$")" key Escape
wait_for 5 eval '! has_window "^About$"' || fail "Escape did not close the about box"

xdotool windowactivate --sync "$win" key --clearmodifiers F4
wait_for 10 ended || fail "F4 did not end the program"

# --- After a rename the path label shows the new path, and F7 answers again.
three="$dir/three"
mkdir "$three"
for c in blue green red; do convert -size 120x80 "xc:$c" "BMP3:$three/$c.bmp"; done
start_on_folder "$dir" "$three"
xdotool windowactivate --sync "$win"
xdotool key Tab Tab Left
sleep 0.6 # the pause that once lost the label
xdotool key F7
save_as "new name.bmp" F7
renamed() { [[ -f "$three/new name.bmp" && ! -e "$three/blue.bmp" ]]; }
wait_for 10 renamed || fail "F7 did not rename blue.bmp: $(ls "$three")"
wait_for 5 no_window "Save As" || fail "the save-as dialog stayed"
xdotool windowactivate --sync "$win" key F7
wait_for 10 has_window "Save As" || fail "F7 after the rename opened no save-as dialog"
preset() {
    forget_selection
    xdotool windowactivate --sync "$(window_named "Save As")" key ctrl+a
    [[ "$(primary_selection)" == "new name.bmp" ]]
}
wait_for 5 preset || fail "the path label did not show the new name: preset \"$(primary_selection)\""
xdotool key Escape
wait_for 5 no_window "Save As" || fail "Escape did not cancel the save-as dialog"
xdotool windowactivate --sync "$win" key Tab Tab Left
xdotool key F7
answered() { has_window "Save As" || has_box; }
wait_for 10 answered || fail "F7 opened neither the save-as dialog nor a message"
screenshot "$shots/f7-again.png"
xdotool key Escape
xdotool windowactivate --sync "$win" key --clearmodifiers F4
wait_for 10 ended || fail "F4 did not end the program"

rm -rf "$dir" "$shots"
echo "desktop vistaro keys: passed"
