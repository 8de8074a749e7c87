#!/usr/bin/env bash
# The Debian package: made by cpack, free of lintian errors, installed with apt-get;
# both programs, started through the Exec line of their desktop entries, keep their
# settings and captures in the user's data folder and find their help where the
# package put it. The package is removed again at the end.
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

start_entry vistaro
wait_for 10 has_window "VISTARO W95&NT" || fail "vistaro from its desktop entry showed no window"
wait_for 5 test -s "$XDG_DATA_HOME/vistaro/vistaro.INI" ||
    fail "vistaro did not write its settings into $XDG_DATA_HOME/vistaro"
grep -q "\"$XDG_DATA_HOME/vistaro\"" "$XDG_DATA_HOME/vistaro/vistaro.INI" ||
    fail "vistaro's first settings do not start in its data folder: $(cat "$XDG_DATA_HOME/vistaro/vistaro.INI")"

start_entry snaprill
wait_for 10 has_window "SNAPRILL W95 and NT" ||
    fail "snaprill from its desktop entry showed no window"
wait_for 5 test -s "$XDG_DATA_HOME/snaprill/snaprill.INI" ||
    fail "snaprill did not write its settings into $XDG_DATA_HOME/snaprill"
[[ $(head -n1 "$XDG_DATA_HOME/snaprill/snaprill.INI") == "$XDG_DATA_HOME/snaprill/screen"$'\r' ]] ||
    fail "snaprill's bitmap base is not in its data folder: $(head -n1 "$XDG_DATA_HOME/snaprill/snaprill.INI")"
convert -size 16x8 xc:'#3060c0' "PNG24:$work/pic.png"
xclip -selection clipboard -t image/png -i "$work/pic.png"
wait_for 5 test -s "$XDG_DATA_HOME/snaprill/screen1.BMP" ||
    fail "a captured picture did not reach the data folder"

ls /usr/bin/*.INI /usr/bin/screen* 2>/dev/null && fail "a program wrote into /usr/bin"
remove_package || fail "dpkg -r failed"
[[ ! -e /usr/bin/vistaro ]] || fail "removing the package left /usr/bin/vistaro"
echo "package: built, lintian clean, installed, both programs ran from their entries, removed"
