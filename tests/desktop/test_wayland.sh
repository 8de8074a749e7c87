#!/usr/bin/env bash
# Both programs in a Wayland session (headless sway with XWayland, see
# wayland_session.sh): started without QT_QPA_PLATFORM they take XWayland by themselves,
# a plugin the user chose is kept, and the browser works there: a thumbnail placed from
# the keyboard, the full-screen view, Exit with the settings written.
#   test_wayland.sh PATH_TO_VISTARO PATH_TO_SNAPRILL
set -euo pipefail
source "$(dirname "$0")/lib.sh"

session_work

# --- snaprill: XWayland by itself; the Wayland plugin when the user asks for it.
program_copy capture "$2"
in_session "$work/capture/snaprill" &
pids+=($!)
wait_for 20 shows "SNAPRILL W95 and NT" xwayland ||
    fail "snaprill did not take XWayland by itself: $(shell_of "SNAPRILL W95 and NT")"
pkill -u "$SESSION_USER" -x snaprill
gone() { [[ -z "$(shell_of "$1")" ]]; }
wait_for 10 gone "SNAPRILL W95 and NT" || fail "snaprill's window stayed"
in_session QT_QPA_PLATFORM=wayland "$work/capture/snaprill" &
pids+=($!)
wait_for 20 shows "SNAPRILL W95 and NT" xdg_shell ||
    fail "the user's QT_QPA_PLATFORM=wayland was not kept: $(shell_of "SNAPRILL W95 and NT")"
pkill -u "$SESSION_USER" -x snaprill

# --- vistaro on XWayland: place a thumbnail, view it full screen, Exit.
program_copy browser "$1"
pics="$work/pics"
mkdir "$pics"
convert -size 120x80 xc:blue "BMP3:$pics/blue.bmp"
convert -size 120x80 xc:lime "BMP3:$pics/lime.bmp"
chown -R "$SESSION_USER" "$pics"
printf '1 , 12,1,"%s",0\r\n' "$pics" >"$work/browser/vistaro.INI"
chown "$SESSION_USER" "$work/browser/vistaro.INI"
in_session "$work/browser/vistaro" &
pid=$!
pids+=($pid)
wait_for 20 shows "$vistaro_title" xwayland || fail "vistaro did not take XWayland by itself"
win=$(in_session xdotool search --name "$vistaro_title" | head -n1)
# The one visible window with the browser's title: the main window, or the view.
shown_window() { in_session xdotool search --onlyvisible --name "$vistaro_title" 2>/dev/null; }
view_shown() { [[ -n "$(shown_window)" && "$(shown_window)" != "$win" ]]; }
main_shown() { [[ "$(shown_window)" == "$win" ]]; }
# Tab Tab: the file list; Left places its first file; Enter shows it full screen.
in_session xdotool key Tab Tab Left Return
wait_for 10 view_shown || fail "Enter on the file list showed no full-screen view"
in_session import -window "$(shown_window)" "$work/view.png"
colour=$(pixel "$work/view.png" 640 512)
[[ "$colour" == "0,0,255" ]] || fail "the full-screen view does not show blue.bmp in its centre: $colour"
in_session xdotool key Escape
wait_for 10 main_shown || fail "Escape did not bring the browser back"
in_session xdotool key alt+e
vistaro_ended() { ! pgrep -u "$SESSION_USER" -x vistaro >/dev/null; }
wait_for 10 vistaro_ended || fail "Exit did not end vistaro"
[[ "$(cat "$work/browser/vistaro.INI")" == "1,12,1,\"$pics\",0"$'\r' ]] ||
    fail "Exit did not write the settings: $(cat -A "$work/browser/vistaro.INI")"

echo "desktop wayland: passed"
