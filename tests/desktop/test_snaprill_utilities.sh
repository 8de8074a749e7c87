#!/usr/bin/env bash
# The Utilities menu of the real snaprill through its real dialogs, as a user works
# them: a new bitmap base typed into the save dialog, then a whole numbered group
# deleted through the open dialog.
#   test_snaprill_utilities.sh PATH_TO_SNAPRILL
set -euo pipefail
source "$(dirname "$0")/lib.sh"

snaprill_run "$1"
mkdir "$dir/cap"
shots=$(mktemp -d)

settings_line() {
    sed -n "${1}p" "$dir/snaprill.INI" | tr -d '\r'
}

"$dir/snaprill" &
pid=$!
wait_for 10 has_window "$snaprill_title" || fail "the main window did not appear"
wait_for 5 test -s "$dir/snaprill.INI" || fail "no settings file"

# Change .BMP Default Name and Directory: the naming rule, then the save dialog.
snaprill_utility 3
wait_for 10 windows_titled "$snaprill_title" 2 || fail "the naming rule was not shown"
xdotool key Return
type_file_name "Save As" "$dir/cap/SHOT.bmp"
wait_for 5 bash -c "[[ \$(sed -n 1p '$dir/snaprill.INI' | tr -d '\r') == '$dir/cap/SHOT' ]]" ||
    fail "line 1 of the settings file is $(settings_line 1)"

# A picture now goes to the new base, numbered from 1.
convert -size 8x6 xc:'#20a0e0' "PNG24:$work/pic.png"
xclip -selection clipboard -t image/png -i "$work/pic.png"
wait_for 5 test -s "$dir/cap/SHOT1.BMP" || fail "the picture did not go to the new base"

# Delete All Files XXXX1.BMP to XXXX99.BMP: the group of the name typed, after Yes.
for name in SHOT2.BMP SHOT40.BMP SHOT.BMP SHOTS1.BMP OTHER1.BMP; do
    echo bytes >"$dir/cap/$name"
done
snaprill_utility 4
type_file_name "Delete All Bitmap Files in The Group" "$dir/cap/SHOT.bmp"
wait_for 10 windows_titled "$snaprill_title" 2 || fail "the question was not asked"
screenshot "$shots/question.png"
xdotool key Return
wait_for 5 bash -c "[[ ! -e '$dir/cap/SHOT40.BMP' ]]" || fail "the group was not deleted"
left=$(cd "$dir/cap" && ls | sort | tr '\n' ' ')
[[ "$left" == "OTHER1.BMP SHOT.BMP SHOTS1.BMP " ]] || fail "left in the folder: $left"
kill -0 "$pid" || fail "the program ended"
rm -rf "$shots"
shots=
echo "PASS"
