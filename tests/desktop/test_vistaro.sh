#!/usr/bin/env bash
# End-to-end: the real vistaro in a real X session.
#   test_vistaro.sh PATH_TO_VISTARO
set -euo pipefail
source "$(dirname "$0")/lib.sh"
exe=$1
# Screenshots stay for a look when the test fails.
shots=$(mktemp -d /tmp/vistaro-desktop-XXXX)

crlf() { printf '%s\r\n' "$1"; }

# --- First start: the default record; the close box writes nothing.
dir=$(program_folder "$exe")
start_vistaro "$dir"
[[ "$(cat "$dir/vistaro.INI")" == "$(crlf "3,3,1,\"$dir\",0")" ]] || fail "default record: $(cat -A "$dir/vistaro.INI")"
wait_for 10 screen_shows 1270 1010 "0,128,128" || fail "no maximised window in palette colour 3"
screenshot "$shots/first-start.png"
printf '2.50 , 3,1,"%s",0\r\n' "$dir" >"$dir/vistaro.INI"
before=$(md5sum <"$dir/vistaro.INI")
xdotool windowactivate --sync "$win" key --clearmodifiers alt+F4
wait_for 10 ended || fail "close box did not end the program"
[[ "$(md5sum <"$dir/vistaro.INI")" == "$before" ]] || fail "the close box wrote the settings"

# --- A stored folder is shown; Exit rewrites the record.
mkdir "$dir/pics, too"
for c in blue green red; do convert -size 120x80 "xc:$c" "BMP3:$dir/pics, too/$c.bmp"; done
start_on_folder "$dir" "$dir/pics, too"
place_first_file
screenshot "$shots/thumbnail.png"

# A click on the cell opens the full-screen view, the picture centred.
xdotool mousemove --sync "$tx" "$ty" click 1
wait_for 5 screen_shows 640 200 "255,0,0" || fail "full-screen background is not colour 12"
screenshot "$shots/full-screen.png"
for p in "640 512" "590 480" "690 545"; do
    [[ "$(pixel "$shots/full-screen.png" $p)" == "0,0,255" ]] || fail "full-screen view does not show the picture centred at $p"
done
[[ "$(pixel "$shots/full-screen.png" 570 512)" == "255,0,0" ]] || fail "the picture is not at its natural size"

# Up runs the show with a one-second interval: the colours change.
xdotool key Up
seen=""
for _ in $(seq 40); do
    screenshot "$shots/show.png"
    c=$(pixel "$shots/show.png" 640 512)
    [[ "$seen" == *"$c"* ]] || seen="$seen $c"
    sleep 0.1
done
[[ $(wc -w <<<"$seen") -ge 2 ]] || fail "the slide show did not change pictures: $seen"

# A click on the picture leaves the view; Exit writes the canonical record.
xdotool mousemove --sync 640 512 click 1
sleep 0.5
win=$(window_named "$vistaro_title")

# Clear empties the cells and puts them back where the maximised window first laid
# them out: cell 0's left edge is at its proportional place, 2220 of 9600.
xdotool windowactivate --sync "$win" key --clearmodifiers alt+c
wait_for 5 screen_shows "$tx" "$ty" "255,0,0" || fail "Clear did not empty cell 0"
screenshot "$shots/cleared.png"
read -r edge ey < <(point 2220 697)
[[ "$(pixel "$shots/cleared.png" "$edge" "$ey")" != "255,0,0" ]] || fail "cell 0's frame is not at its home place"
[[ "$(pixel "$shots/cleared.png" $((edge - 2)) "$ey")" == "255,0,0" ]] || fail "cell 0 reaches left of its home place"

xdotool windowactivate --sync "$win" key --clearmodifiers alt+e
wait_for 10 ended || fail "Exit did not end the program"
[[ "$(cat "$dir/vistaro.INI")" == "$(crlf "1,12,1,\"$dir/pics, too\",0")" ]] || fail "Exit record: $(cat -A "$dir/vistaro.INI")"

# --- Rename and delete through the real dialogs; F4 then ends at once, writing nothing.
pics="$dir/pics, too"
start_on_folder "$dir" "$pics"
place_first_file

xdotool windowactivate --sync "$win" key --clearmodifiers shift+F7
save_as "sky, blue.bmp" F7
renamed() { [[ -f "$pics/sky, blue.bmp" && ! -e "$pics/blue.bmp" ]]; }
wait_for 10 renamed || fail "the save-as dialog did not rename blue.bmp: $(ls "$pics")"
screenshot "$shots/renamed.png"

xdotool windowactivate --sync "$win" key --clearmodifiers Delete
answer_box alt+n
[[ -f "$pics/sky, blue.bmp" ]] || fail "No deleted the file"
xdotool windowactivate --sync "$win" key --clearmodifiers Delete
answer_box alt+y
deleted() { [[ ! -e "$pics/sky, blue.bmp" ]]; }
wait_for 10 deleted || fail "Yes did not delete the renamed file"
wait_for 5 screen_shows "$tx" "$ty" "255,0,0" || fail "the deleted file's cell is not empty"
[[ -f "$pics/green.bmp" && -f "$pics/red.bmp" ]] || fail "another file went: $(ls "$pics")"

before=$(md5sum <"$dir/vistaro.INI")
xdotool windowactivate --sync "$win" key --clearmodifiers F4
wait_for 10 ended || fail "F4 did not end the program"
[[ "$(md5sum <"$dir/vistaro.INI")" == "$before" ]] || fail "F4 wrote the settings"

rm -rf "$dir" "$shots"
echo "desktop vistaro: passed"
