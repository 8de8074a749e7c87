#!/usr/bin/env bash
# End-to-end printing: vistaro prints on the default printer of a private CUPS server, a
# PDF printer, from its Print menu and from the full-screen view; each job must arrive as
# one page that shows the window. Skips (exit 77) when CUPS cannot run here.
#   test_printing.sh PATH_TO_VISTARO
set -euo pipefail
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/private_cups.sh"
exe=$1

if ! start_private_cups; then
    echo "SKIP: no private CUPS server with a PDF printer can run here"
    exit 77
fi
shots=$(mktemp -d /tmp/vistaro-printing-XXXX)
dir=$(program_folder "$exe")
printed=()
cleanup() {
    if [[ -n "${pid:-}" ]]; then kill "$pid" 2>/dev/null || true; fi
    rm -f "${printed[@]}"
    stop_private_cups
    rm -rf "$dir"
}
trap cleanup EXIT

# print_and_check NAME COMMAND...: prints one page with the command and checks that it
# shows the window's red.
print_and_check() {
    local red
    print_one_page "$@"
    red=$(per_mille "$shots/$1.png" "rgb(255,0,0)")
    ((red >= 150)) || fail "$1: the page does not show the window's background ($red per mille)"
}

# page_shows NAME R,G,B: the printed page NAME shows some of the picture in that colour.
page_shows() {
    (($(per_mille "$shots/$1.png" "rgb($2)") >= 2))
}

mkdir "$dir/pics"
convert -size 120x80 xc:blue "BMP3:$dir/pics/blue.bmp"
convert -size 120x80 xc:lime "BMP3:$dir/pics/lime.bmp"
start_on_folder "$dir" "$dir/pics"
place_first_file

# --- The Print menu prints the main window.
print_and_check menu xdotool windowactivate --sync "$win" key --clearmodifiers alt+p
page_shows menu "0,0,255" || fail "menu: the page does not show the thumbnail"
! has_window "^Vistaro$" || fail "the Print menu reported a failure"

# --- A click on the file name in the running full-screen view prints it and holds the show.
xdotool mousemove --sync "$tx" "$ty" click 1
wait_for 5 screen_shows 640 200 "255,0,0" || fail "no full-screen view"
# The browser hides itself: the only window with the title is now the view.
xdotool windowactivate --sync "$(window_named "$vistaro_title")" key Up
wait_for 10 screen_shows 640 512 "0,255,0" || fail "the show does not run"
print_and_check view xdotool mousemove --sync 4 4 click 1
screenshot "$shots/view-after-print.png"
shown=$(pixel "$shots/view-after-print.png" 640 512)
page_shows view "$shown" || fail "view: the page does not show the picture ($shown)"
# Held: with a one-second interval, the next picture would have come by now.
for _ in $(seq 25); do
    screen_shows 640 512 "$shown" || fail "the show runs on after printing"
    sleep 0.1
done

# --- A printer that accepts the job and then fails it: the Print menu says so.
xdotool mousemove --sync 640 512 click 1
wait_for 5 screen_shows "$tx" "$ty" "0,0,255" || fail "the view did not return to the browser"
add_failing_printer Broken || fail "the failing printer could not be set up"
xdotool windowactivate --sync "$win" key --clearmodifiers alt+p
wait_for 10 has_window "^Vistaro$" || fail "a job the printer failed was not reported ($(lpstat -W all -o 2>&1 | tail -n2))"
screenshot "$shots/failed-job.png"
xdotool key Return
wait_for 5 eval '! has_window "^Vistaro$"' || fail "the message did not close"

# --- With the printer gone, the Print menu says so and the browser carries on.
stop_private_cups
xdotool windowactivate --sync "$win" key --clearmodifiers alt+p
wait_for 10 has_window "^Vistaro$" || fail "no message when no printer can be used"
screenshot "$shots/no-printer.png"
xdotool key Return
wait_for 5 eval '! has_window "^Vistaro$"' || fail "the message did not close"
kill -0 "$pid" || fail "the browser ended"
xdotool windowactivate --sync "$win" key --clearmodifiers alt+e
wait_for 10 ended || fail "Exit did not end the program"

rm -rf "$shots"
echo "desktop printing: passed"
