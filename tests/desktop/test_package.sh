#!/usr/bin/env bash
# The Debian package: made by cpack, free of lintian errors, installed with apt-get;
# both programs, started through the Exec line of their desktop entries, keep their
# settings in the user's data folder and find their help where the package put it;
# snaprill's captures go to the user's pictures folder, where vistaro's first start
# finds them. The package is removed again at the end.
#   test_package.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/package.sh"

if ! command -v lintian >/dev/null; then
    echo "SKIP: lintian is not installed (scripts/install-deps --test)"
    exit 77
fi
package_session "$1"
lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 ||
    fail "lintian found errors: $(grep -v '^running with root' "$work/lintian.log")"
for file in /usr/bin/vistaro /usr/bin/snaprill \
    /usr/share/vistaro/vistaro.hlp /usr/share/snaprill/snaprill.hlp \
    /usr/share/applications/vistaro.desktop /usr/share/applications/snaprill.desktop \
    /usr/share/icons/hicolor/scalable/apps/vistaro.svg \
    /usr/share/icons/hicolor/32x32/apps/snaprill.png \
    /usr/share/icons/hicolor/64x64/apps/vistaro.png; do
    [[ -f "$file" ]] || fail "the package did not install $file"
done

fresh_user
shots=$(mktemp -d)
pictures="$HOME/Pictures"
captures="$pictures/snaprill"

# snaprill first, for a user without a pictures folder yet: its settings go to its data
# folder, its captures to a folder of their own in the pictures folder, made for them.
start_entry snaprill
wait_for 10 has_window "$snaprill_title" ||
    fail "snaprill from its desktop entry showed no window"
ini="$XDG_DATA_HOME/snaprill/snaprill.INI"
wait_for 5 test -s "$ini" || fail "snaprill did not write its settings into $XDG_DATA_HOME/snaprill"
[[ "$(cat "$ini")" == "$(printf '%s\r\n' "$captures/screen" "$captures/screen.TXT" 0,1,0,0,1)" ]] ||
    fail "snaprill's first settings do not name $captures: $(cat -A "$ini")"
[[ -d "$captures" ]] || fail "snaprill did not make $captures"
convert -size 16x8 xc:'#3060c0' "PNG24:$work/pic.png"
xclip -selection clipboard -t image/png -i "$work/pic.png"
wait_for 5 same_picture "$work/pic.png" "$captures/screen1.BMP" ||
    fail "a captured picture did not reach $captures"
printf 'a note' | xclip -selection clipboard -i
printf 'a note\r\n' >"$work/note.TXT"
wait_for 5 cmp -s "$captures/screen.TXT" "$work/note.TXT" ||
    fail "a captured text did not reach $captures"
[[ "$(ls -A "$XDG_DATA_HOME/snaprill")" == snaprill.INI ]] ||
    fail "snaprill wrote more than its settings into its data folder: $(ls -A "$XDG_DATA_HOME/snaprill")"

# vistaro's first start shows the pictures folder, where the folder list holds snaprill:
# opened from the list (a click on its top, End, Return), its first file is the capture.
start_entry vistaro
wait_for 10 has_window "$vistaro_title" || fail "vistaro from its desktop entry showed no window"
win=$(window_named "$vistaro_title")
wait_for 5 test -s "$XDG_DATA_HOME/vistaro/vistaro.INI" ||
    fail "vistaro did not write its settings into $XDG_DATA_HOME/vistaro"
grep -q "\"$pictures\"" "$XDG_DATA_HOME/vistaro/vistaro.INI" ||
    fail "vistaro's first settings do not start in the pictures folder: $(cat "$XDG_DATA_HOME/vistaro/vistaro.INI")"
await_maximised "0,128,128" vistaro-first-start
read -r dx dy < <(point 600 1200)
xdotool windowactivate --sync "$win"
click_at "$dx" "$((dy + 6))"
xdotool key End Return
place_first_file "48,96,192"
screenshot "$shots/vistaro-capture.png"

ls /usr/bin/*.INI /usr/bin/screen* 2>/dev/null && fail "a program wrote into /usr/bin"
remove_package || fail "dpkg -r failed"
[[ ! -e /usr/bin/vistaro ]] || fail "removing the package left /usr/bin/vistaro"
rm -rf "$shots"
shots=
echo "package: built, lintian clean, installed, both programs ran from their entries, snaprill's capture shown by vistaro, removed"
