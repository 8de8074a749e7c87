#!/usr/bin/env bash
# snaprill as a user meets it: installed from the Debian package and started through
# its desktop entry, it captures three pictures and three texts that another program
# copies, shows them in its viewers, takes a new bitmap base through its own dialog,
# deletes a numbered group, and after Exit and a new start comes back with the options,
# the bitmap base and the text file it left. The package is removed again at the end.
#   test_full_run_snaprill.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/package.sh"

package_session "$1"
shots=$(mktemp -d)
fresh_user
data="$XDG_DATA_HOME/snaprill"
captures="$HOME/Pictures/snaprill"
shot_folder="$HOME/my shots"
mkdir "$shot_folder"

# Points of the main window's client area, given in twips at 96 dots per inch.
client_point() {
    echo "$(($1 / 15)) $((menu_height + $2 / 15))"
}
click_main() {
    local x y
    read -r x y < <(client_point "$1" "$2")
    xdotool windowactivate --sync "$main"
    xdotool mousemove --window "$main" "$x" "$y" click 1
}
# What one of the main window's name boxes shows: all of it selected and read back.
name_box_shows() {
    forget_selection
    click_main 2000 "$1"
    xdotool key ctrl+a
    sleep 0.2
    primary_selection
}
text5_shows() { name_box_shows 2400; }
text3_shows() { name_box_shows 4260; }
# The option buttons and the check box as drawn, with the focus on a name box so that
# no focus frame or hover is part of the picture.
options_picture() {
    local x y
    text5_shows >/dev/null
    screenshot "$shots/$1.png"
    read -r x y < <(xwininfo -id "$main" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x, y}')
    convert "$shots/$1.png" -crop "130x98+$((x + 16))+$((y + menu_height + 24))" +repage \
        "$work/$1-options.png"
    convert "$shots/$1.png" -crop "178x34+$((x + 16))+$((y + menu_height + 204))" +repage \
        "$work/$1-check.png"
}
same_options() {
    same_picture "$work/$1-options.png" "$work/$2-options.png" &&
        same_picture "$work/$1-check.png" "$work/$2-check.png"
}
settings_are() {
    [[ "$(cat "$data/snaprill.INI")" == "$(printf '%s\r\n' "$@")" ]]
}
# The message box now shown beside the main window.
message_box() {
    wait_for 10 windows_titled "$snaprill_title" 2 || fail "$1 was not shown"
    xdotool search --onlyvisible --name "^$snaprill_title\$" | grep -vx "$main"
}
start_snaprill() {
    start_entry snaprill
    snaprill_pid=${pids[-1]}
    wait_for 10 has_window "$snaprill_title" || fail "snaprill from its desktop entry showed no window"
    main=$(window_named "$snaprill_title")
    menu_height=$(($(xdotool getwindowgeometry --shell "$main" | sed -n 's/^HEIGHT=//p') - 4665 / 15))
}
# copy_picture NAME COLOUR: another program puts a 48 x 32 picture on the clipboard.
copy_picture() {
    convert -size 48x32 xc:"$2" "PNG24:$work/$1.png"
    xclip -selection clipboard -t image/png -i "$work/$1.png"
}

# First start: the settings in the user's data folder, the default captures in a folder of
# their own in the pictures folder, made for them.
start_snaprill
wait_for 5 settings_are "$captures/screen" "$captures/screen.TXT" "0,1,0,0,1" ||
    fail "the first settings are not the defaults in $captures: $(cat -A "$data/snaprill.INI")"
[[ -d "$captures" ]] || fail "snaprill did not make $captures"
options_picture first-start

# Three pictures become screen1.BMP to screen3.BMP with their own pixels.
colours=('#c03020' '#20a060' '#3050d0')
for i in 1 2 3; do
    copy_picture "picture$i" "${colours[i - 1]}"
    wait_for 5 same_picture "$work/picture$i.png" "$captures/screen$i.BMP" ||
        fail "screen$i.BMP is not picture $i"
done
[[ "$(text5_shows)" == "$captures/screen3.BMP" ]] || fail "the saved name shown is $(text5_shows)"

# Three texts are appended to screen.TXT in order, each followed by CR LF.
texts=('Notes: "budget", plan, dates' $'Zweite Zeile: Grüße\r\nline two' $'\ttabbed,  and blanks  ')
: >"$work/expected.TXT"
for text in "${texts[@]}"; do
    printf '%s' "$text" | xclip -selection clipboard -i
    printf '%s\r\n' "$text" >>"$work/expected.TXT"
    wait_for 5 cmp -s "$captures/screen.TXT" "$work/expected.TXT" ||
        fail "screen.TXT is not as expected: $(od -c "$captures/screen.TXT" | head)"
done
[[ "$(text3_shows)" == "$captures/screen.TXT" ]] || fail "the text file shown is $(text3_shows)"
screenshot "$shots/captured.png"

# ViewText, reached with the Tab key from the saved name: the texts, one per line.
text5_shows >/dev/null
xdotool key Tab Tab space
wait_for 10 windows_titled "$snaprill_title" 2 || fail "ViewText showed no window"
viewer=$(xdotool search --onlyvisible --name "^$snaprill_title\$" | grep -vx "$main")
screenshot "$shots/text-viewer.png"
xdotool windowactivate --sync "$viewer" mousemove --window "$viewer" 60 40 click 1 key ctrl+a
printf '%s\n' "${texts[@]}" | sed 's/\r$//' >"$work/expected-view"
wait_for 2 bash -c "xclip -o -selection primary | cmp -s - '$work/expected-view'" ||
    fail "the text viewer shows: $(primary_selection | od -c | head)"
xdotool key alt+F4
wait_for 5 windows_titled "$snaprill_title" 1 || fail "the text viewer did not close"

# View Bitmap: the last picture, centred on a window that covers the screen; a double
# click brings the main window back.
text5_shows >/dev/null
xdotool key Tab Tab Tab Return
wait_for 5 has_window '^ $' || fail "View Bitmap showed no window"
shown_centred() {
    screenshot "$shots/bitmap-viewer.png"
    convert "$shots/bitmap-viewer.png" -crop "48x32+616+496" +repage "$work/centre.png"
    same_picture "$work/picture3.png" "$work/centre.png"
}
wait_for 5 shown_centred || fail "the bitmap viewer does not show picture 3 in the middle"
xdotool mousemove 40 40 click --repeat 2 --delay 80 1
wait_for 5 bash -c '! xdotool search --onlyvisible --name "^ \$" | grep -q .' ||
    fail "a double click did not close the bitmap viewer"
wait_for 5 has_window "$snaprill_title" || fail "the main window did not come back"

# A new bitmap base through the program's own dialog; the next picture goes there.
snaprill_utility 3
box=$(message_box "the naming rule")
rule="Bitmap file name should have 6 characters maximum, ending with an alpha character.  SNAPRILL W3.1, W95 and NT will automatically append  1 to 99 to the file name as files are saved."
[[ "$(message_text "$box")" == "$rule" ]] || fail "the naming rule reads: $(primary_selection)"
xdotool key Return
type_file_name "Save As" "$shot_folder/SHOT.bmp"
wait_for 5 settings_are "$shot_folder/SHOT" "$captures/screen.TXT" "0,1,0,0,1" ||
    fail "the new base is not saved: $(cat -A "$data/snaprill.INI")"
copy_picture picture4 '#e0c010'
wait_for 5 same_picture "$work/picture4.png" "$shot_folder/SHOT1.BMP" ||
    fail "SHOT1.BMP in the new base is not picture 4"

# Pictures stay on the clipboard and texts are no longer captured: set by hand, kept
# by Exit.
click_main 400 1650
click_main 400 3300
options_picture before-exit
same_options first-start before-exit && fail "the changed options look like the first ones"

# The group of the first three pictures is deleted after the question; nothing else.
snaprill_utility 4
type_file_name "Delete All Bitmap Files in The Group" "$captures/screen.bmp"
box=$(message_box "the question")
question="Are you sure you want to delete all the bitmap files from ${captures}/screen1.BMP to ${captures}/screen99.BMP ? ? ?"
[[ "$(message_text "$box")" == "$question" ]] || fail "the question reads: $(primary_selection)"
screenshot "$shots/delete-question.png"
xdotool key Return
wait_for 5 bash -c "! ls '$captures' | grep -q '^screen[0-9]'" ||
    fail "the group is still there: $(ls "$captures")"
[[ -f "$shot_folder/SHOT1.BMP" ]] || fail "SHOT1.BMP of another group went too"
cmp -s "$captures/screen.TXT" "$work/expected.TXT" || fail "screen.TXT changed"

# Exit, from the menu bar's own key, writes the settings and ends the program.
xdotool windowactivate --sync "$main" key alt+x
wait_for 5 bash -c "! kill -0 $snaprill_pid 2>/dev/null" || fail "Exit did not end the program"
settings_are "$shot_folder/SHOT" "$captures/screen.TXT" "0,0,0,1,0" ||
    fail "Exit saved: $(cat -A "$data/snaprill.INI")"

# A new start through the desktop entry: the same options on screen ...
start_snaprill
restored_options_shown() {
    options_picture restarted
    same_options before-exit restarted
}
wait_for 5 restored_options_shown || fail "the options shown after the new start differ"
# ... and at work: a picture stays on the clipboard, a text is not captured. Three
# ticks must pass to show that nothing happens.
printf 'not captured' | xclip -selection clipboard -i
copy_picture picture5 '#8020a0'
sleep 1
xclip -selection clipboard -o -t TARGETS | grep -q '^image/png$' ||
    fail "the picture left the clipboard although Clipboard was chosen"
[[ ! -e "$shot_folder/SHOT2.BMP" ]] || fail "a picture was saved although Clipboard was chosen"
cmp -s "$captures/screen.TXT" "$work/expected.TXT" || fail "a text was captured although text capture is off"

# The restored base: with Save to a file chosen again, the next picture meets SHOT1.BMP
# of the last run; No moves on to SHOT2.BMP.
click_main 400 840
copy_picture picture6 '#10c0c0'
box=$(message_box "the overwrite question")
overwrite="Do you want to overwrite to this $shot_folder/SHOT1.BMP files?"
[[ "$(message_text "$box")" == "$overwrite" ]] || fail "the overwrite question reads: $(primary_selection)"
screenshot "$shots/overwrite-question.png"
xdotool key alt+n
wait_for 5 same_picture "$work/picture6.png" "$shot_folder/SHOT2.BMP" ||
    fail "picture 6 did not become SHOT2.BMP"
same_picture "$work/picture4.png" "$shot_folder/SHOT1.BMP" || fail "No overwrote SHOT1.BMP"
[[ "$(text5_shows)" == "$shot_folder/SHOT2.BMP" ]] || fail "the saved name shown is $(text5_shows)"

# The restored text file: with text capture on again, the next text is appended to it.
click_main 400 3300
printf 'after the new start' | xclip -selection clipboard -i
printf 'after the new start\r\n' >>"$work/expected.TXT"
wait_for 5 cmp -s "$captures/screen.TXT" "$work/expected.TXT" ||
    fail "the text after the new start: $(od -c "$captures/screen.TXT" | tail -n 3)"
[[ "$(text3_shows)" == "$captures/screen.TXT" ]] || fail "the text file shown is $(text3_shows)"
screenshot "$shots/after-new-start.png"

rm -rf "$shots"
shots=
echo "PASS"
