#!/usr/bin/env bash
# End-to-end: vistaro's help window and about box in a real X session.
#   test_help.sh PATH_TO_VISTARO
set -euo pipefail
source "$(dirname "$0")/lib.sh"
exe=$1
shots=$(mktemp -d /tmp/vistaro-help-XXXX)
help_title="Vistaro Help"

dir=$(program_folder "$exe")
pid=
# A program that hung on its help file must not outlive the test.
trap 'if [[ -n "$pid" ]]; then kill "$pid" 2>/dev/null || true; fi; rm -rf "$dir"' EXIT
cp "$(dirname "$exe")/vistaro.hlp" "$dir/" || fail "the build did not put vistaro.hlp beside the program"
mkdir "$dir/pics"
convert -size 120x80 xc:blue "BMP3:$dir/pics/blue.bmp"
start_on_folder "$dir" "$dir/pics"

# --- Help, Contents: the help window opens beside the browser, which stays usable.
xdotool windowactivate --sync "$win" key --clearmodifiers alt+h
sleep 0.3
xdotool key Return
wait_for 10 has_window "$help_title" || fail "Contents opened no help window"
help=$(window_named "$help_title")
sleep 0.5
screenshot "$shots/help.png"
screenshot "$shots/help-window.png" "$help"
place_first_file

# --- Help, About: one box, above the browser; OK closes it.
for _ in 1 2; do
    xdotool windowactivate --sync "$win" key --clearmodifiers alt+h
    sleep 0.3
    xdotool key Down Return
    wait_for 5 has_window "^About$" || fail "About showed no box"
done
[[ $(xdotool search --onlyvisible --name "^About$" | wc -l) -eq 1 ]] || fail "About opened a second box"
about=$(window_named "^About$")
sleep 0.5
screenshot "$shots/about.png"
screenshot "$shots/about-window.png" "$about"
eval "$(xdotool getwindowgeometry --shell "$about")"
[[ $((X + WIDTH / 2 - 640)) -ge -8 && $((X + WIDTH / 2 - 640)) -le 8 ]] || fail "the about box is not centred ($X, $WIDTH)"
xdotool mousemove --sync --window "$about" 36 76 click 1
wait_for 5 eval '! has_window "^About$"' || fail "OK did not close the about box"

# --- F1 in the full-screen view with the help file gone: said in the help window.
xdotool windowactivate --sync "$help" key --clearmodifiers alt+F4
wait_for 5 eval '! has_window "$help_title"' || fail "the help window did not close"
rm "$dir/vistaro.hlp"
xdotool mousemove --sync "$tx" "$ty" click 1
wait_for 5 screen_shows 640 200 "255,0,0" || fail "no full-screen view"
xdotool key F1
wait_for 10 has_window "$help_title" || fail "F1 in the view opened no help window"
sleep 0.5
screenshot "$shots/help-missing.png" "$(window_named "$help_title")"
kill -0 "$pid" || fail "the browser ended"
xdotool windowactivate --sync "$(window_named "$help_title")" key --clearmodifiers alt+F4
wait_for 5 eval '! has_window "$help_title"' || fail "the help window did not close"
xdotool mousemove --sync 640 512 click 1
wait_for 5 screen_shows "$tx" "$ty" "0,0,255" || fail "the view did not return to the browser"

# --- A help file that names a FIFO or /dev/zero as its style sheet and a picture: the
# help window shows the file and opens neither, so the program stays small and answers.
mkfifo "$dir/endless"
for target in /dev/zero "$dir/endless"; do
    printf '<html><head><link rel="stylesheet" type="text/css" href="%s"></head><body>
<h1><a name="contents"></a>Contents</h1><p>This help names %s.</p><img src="%s">
<p>And file://%s too: <img src="file://%s"></p></body></html>\n' \
        "$target" "$target" "$target" "$target" "$target" >"$dir/vistaro.hlp"
    xdotool windowactivate --sync "$win" key --clearmodifiers F1
    wait_for 10 has_window "$help_title" || fail "F1 opened no help window for a file naming $target"
    help=$(window_named "$help_title")
    await_managed "$help"
    screenshot "$shots/help-naming-$(basename "$target").png" "$help"
    # Escape closes the window only if the program went back to its events.
    timeout 10 xdotool windowactivate --sync "$help" key --clearmodifiers Escape ||
        fail "the help window naming $target could not be activated"
    wait_for 10 eval '! has_window "$help_title"' ||
        fail "the program no longer answers after showing a help file naming $target"
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
    ((rss < 300 * 1024)) || fail "the program grew to $rss kB showing a help file naming $target"
done

xdotool windowactivate --sync "$win" key --clearmodifiers alt+e
wait_for 10 ended || fail "Exit did not end the program"

[[ -n "${KEEP_SHOTS:-}" ]] && echo "screenshots in $shots" || rm -rf "$shots"
echo "desktop help: passed"
