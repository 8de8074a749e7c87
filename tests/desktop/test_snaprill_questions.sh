#!/usr/bin/env bash
# The real snaprill in a real X session: a question that a capture raises while the user
# types in another program comes up above that program without taking its keys, whether
# snaprill's window is open or minimised. A typed "n" and a space stay with the other
# program, snaprill keeps running with the question open and its main window takes no
# command, and once the user turns to the question its letters answer it.
#   test_snaprill_questions.sh PATH_TO_SNAPRILL
set -euo pipefail
source "$(dirname "$0")/lib.sh"

snaprill_run "$1"
shots=$(mktemp -d /tmp/snaprill-questions.XXXXXX)
other_pid=
trap 'snaprill_run_ends; [[ -n "$other_pid" ]] && kill "$other_pid" 2>/dev/null || true' EXIT

active_is() { [[ "$(xdotool getactivewindow 2>/dev/null)" == "$1" ]]; }
above() { xprop -id "$box" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }

# question_while_typing_elsewhere normal|minimised
question_while_typing_elsewhere() {
    # Another program, where the user types: a message without buttons, which no key
    # closes.
    xmessage -buttons "" -title "Other program" "The user types here" &
    other_pid=$!
    wait_for 10 has_window "Other program" || fail "$1: the other program's window did not appear"
    other=$(window_named "Other program")
    await_managed "$other"

    # Text capture on, into a folder that does not exist: the first copied text fails.
    printf '%s\r\n%s\r\n0,1,0,0,1\r\n' "$dir/screen" "$dir/missing/notes.TXT" >"$dir/snaprill.INI"
    (cd "$dir" && exec ./snaprill) &
    pid=$!
    wait_for 10 has_window "$snaprill_title" || fail "$1: the main window did not appear"
    win=$(window_named "$snaprill_title")
    await_managed "$win"
    [[ $1 == minimised ]] && xdotool windowminimize --sync "$win"
    xdotool windowactivate --sync "$other"
    wait_for 5 active_is "$other" || fail "$1: the other program did not get the focus"

    printf 'copied elsewhere (%s)' "$1" | xclip -selection clipboard
    wait_for 10 has_box "$snaprill_title" || fail "$1: no question came up for the failed text"
    box=$(newest_box "$snaprill_title")
    await_managed "$box"
    screenshot "$shots/$1-question-up.png"
    wait_for 5 above || fail "$1: the question is not kept above other windows"
    active_is "$other" || fail "$1: the question took the focus from the other program"

    # Keys typed in the other program: "n" would end snaprill, a space would answer Yes.
    xdotool key n space
    sleep 1
    kill -0 "$pid" 2>/dev/null || fail "$1: a key typed in another program ended snaprill"
    [[ "$(newest_box "$snaprill_title")" == "$box" ]] ||
        fail "$1: a key typed in another program answered the question"
    has_window "Save As" && fail "$1: a space typed in another program answered Yes"
    active_is "$other" || fail "$1: the other program lost the focus"

    # The question still holds the program: its main window, turned to, takes no
    # command (Alt+X would end the program) until the question is answered.
    xdotool windowactivate --sync "$win"
    wait_for 5 active_is "$win" || fail "$1: the main window could not be activated"
    xdotool key alt+x
    xdotool key alt+u
    sleep 1
    kill -0 "$pid" 2>/dev/null || fail "$1: the main window took a command while the question was open"
    [[ "$(newest_box "$snaprill_title")" == "$box" ]] ||
        fail "$1: the question closed or another window came up"

    # The user turns to the question: now its letter answers it, and No ends the program.
    xdotool windowactivate --sync "$box"
    wait_for 5 active_is "$box" || fail "$1: the question could not be activated"
    xdotool key n
    wait_for 10 ended || fail "$1: \"n\" typed into the question did not end snaprill"
    [[ ! -e "$dir/missing" ]] || fail "$1: the failed text left a folder behind"
    kill -0 "$other_pid" 2>/dev/null || fail "$1: the other program ended"
    kill "$other_pid"
    wait "$other_pid" 2>/dev/null || true
    other_pid=
}

question_while_typing_elsewhere normal
question_while_typing_elsewhere minimised
rm -rf "$shots"
echo "PASS: a capture's question leaves the keyboard to the program in use"
