# A private CUPS server for a printing test: its own configuration, spool and state in a
# fresh folder, listening only on a socket in that folder (no network port), with one
# PDF printer (cups-pdf) as its default. Sourced by a test script running as root.
#   start_private_cups   sets CUPS_SERVER for the programs started afterwards, and
#                        PDF_OUT, the folder the printer writes its PDF files into;
#                        returns 1 (with the reason on stderr) when CUPS cannot run
#   stop_private_cups    ends the server and removes what it made
#   print_one_page NAME COMMAND...
#                        runs the command, which prints, and checks that one page arrived

cups_missing() {
    local tool
    for tool in /usr/sbin/cupsd /usr/sbin/lpadmin /usr/bin/lpstat /usr/lib/cups/backend/cups-pdf; do
        [[ -x "$tool" ]] || { echo "$tool is not installed"; return 0; }
    done
    ls /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd >/dev/null 2>&1 || { echo "the cups-pdf PPD is not installed"; return 0; }
    [[ $(id -u) -eq 0 ]] || { echo "cupsd and the cups-pdf backend need root"; return 0; }
    return 1
}

# cups-pdf writes into the PDF folder in the home of the user who printed (fixed in its
# system-wide configuration).
cups_pdf_folder() {
    echo "$(getent passwd "$(id -un)" | cut -d: -f6)/PDF"
}

start_private_cups() {
    local reason
    if reason=$(cups_missing); then
        echo "$reason" >&2
        return 1
    fi
    # cups-pdf writes every server's jobs into the same folder: printing tests of other
    # build trees wait their turn.
    exec 8>/tmp/vistaro-snaprill-cups-pdf.lock
    flock 8
    CUPS_ROOT=$(mktemp -d /tmp/private-cups-XXXX)
    # Filters run as the unprivileged lp user and must reach the spool inside.
    chmod 755 "$CUPS_ROOT"
    mkdir -p "$CUPS_ROOT"/{etc/ppd,spool/tmp,cache,state,log}
    # The system's filters and backends, and one of our own that takes a job and fails
    # it, as a printer that cannot be reached does.
    mkdir -p "$CUPS_ROOT/bin/backend"
    for part in /usr/lib/cups/*; do
        [[ "$(basename "$part")" == backend ]] || ln -s "$part" "$CUPS_ROOT/bin/"
    done
    for backend in /usr/lib/cups/backend/*; do ln -s "$backend" "$CUPS_ROOT/bin/backend/"; done
    cat >"$CUPS_ROOT/bin/backend/failing" <<'BACKEND'
#!/bin/sh
[ $# -eq 0 ] && { echo 'direct failing "Unknown" "A printer that fails every job"'; exit 0; }
cat >/dev/null
echo "ERROR: the test printer fails every job" >&2
exit 1
BACKEND
    chmod 755 "$CUPS_ROOT/bin/backend/failing"
    cat >"$CUPS_ROOT/etc/cupsd.conf" <<CONF
Listen $CUPS_ROOT/cups.sock
Browsing No
LogLevel warn
WebInterface No
DefaultAuthType None
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
    cat >"$CUPS_ROOT/etc/cups-files.conf" <<CONF
ServerRoot $CUPS_ROOT/etc
RequestRoot $CUPS_ROOT/spool
TempDir $CUPS_ROOT/spool/tmp
CacheDir $CUPS_ROOT/cache
StateDir $CUPS_ROOT/state
AccessLog $CUPS_ROOT/log/access_log
ErrorLog $CUPS_ROOT/log/error_log
PageLog $CUPS_ROOT/log/page_log
ServerBin $CUPS_ROOT/bin
DataDir /usr/share/cups
FileDevice No
CONF
    # The server gets none of the test's lock files (8 and 9, package.sh): one that outlived
    # its test must not hold up the tests of other build trees.
    /usr/sbin/cupsd -f -c "$CUPS_ROOT/etc/cupsd.conf" -s "$CUPS_ROOT/etc/cups-files.conf" \
        >"$CUPS_ROOT/log/cupsd.out" 2>&1 8>&- 9>&- &
    CUPS_PID=$!
    export CUPS_SERVER="$CUPS_ROOT/cups.sock"
    local up=""
    for _ in $(seq 100); do
        if lpstat -r 2>/dev/null | grep -q 'is running'; then up=1; break; fi
        kill -0 "$CUPS_PID" 2>/dev/null || break
        sleep 0.05
    done
    if [[ -z "$up" ]]; then
        echo "cupsd did not start: $(tail -n3 "$CUPS_ROOT/log/cupsd.out" "$CUPS_ROOT/log/error_log" 2>/dev/null)" >&2
        stop_private_cups
        return 1
    fi
    # (lpadmin warns that printer drivers are deprecated: this one still works.)
    if ! lpadmin -p TestPDF -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd \
        >/dev/null 2>&1 ||
        ! lpadmin -d TestPDF; then
        echo "the PDF printer could not be set up" >&2
        stop_private_cups
        return 1
    fi
    PDF_OUT=$(cups_pdf_folder)
    PDF_OUT_EXISTED=""
    [[ -d "$PDF_OUT" ]] && PDF_OUT_EXISTED=1
    return 0
}

# add_failing_printer NAME: a queue that accepts each job, then aborts it (its backend
# fails), made the default printer.
add_failing_printer() {
    lpadmin -p "$1" -E -v failing:/ -m raw -o printer-error-policy=abort-job >/dev/null 2>&1 &&
        lpadmin -d "$1"
}

stop_private_cups() {
    if [[ -n "${CUPS_PID:-}" ]]; then
        kill "$CUPS_PID" 2>/dev/null || true
        wait "$CUPS_PID" 2>/dev/null || true
        CUPS_PID=""
    fi
    [[ -n "${CUPS_ROOT:-}" ]] && rm -rf "$CUPS_ROOT"
    CUPS_ROOT=""
    # The PDF folder goes again when the test made it and left nothing else in it.
    if [[ -n "${PDF_OUT:-}" && -z "${PDF_OUT_EXISTED:-}" ]]; then
        rmdir "$PDF_OUT" 2>/dev/null || true
    fi
}

# The PDF that cups-pdf wrote since $shots/marker, once every job has completed.
new_pdf() {
    [[ -z "$(lpstat -o 2>/dev/null)" ]] || return 1
    find "$PDF_OUT" -maxdepth 1 -name '*.pdf' -newer "$shots/marker" 2>/dev/null | head -n1 | grep .
}

# per_mille PNG COLOUR: the share of the picture's pixels that have about that colour.
per_mille() {
    convert "$1" -alpha off -fuzz 12% -fill black +opaque "$2" -fill white -opaque "$2" \
        -format '%[fx:int(1000*mean)]' info:
}

# print_one_page NAME COMMAND...: runs the command that prints, waits for the job's PDF and
# checks that it holds one page; the PDF joins the array printed (for the caller's
# cleanup) and the page is left as $shots/NAME.png.
print_one_page() {
    local name=$1 pdf
    shift
    touch "$shots/marker"
    sleep 1 # file times have a resolution of a second on some file systems
    "$@"
    wait_for 60 new_pdf >/dev/null || fail "$name: no PDF arrived ($(tail -n3 "$CUPS_ROOT/log/error_log" 2>/dev/null))"
    pdf=$(new_pdf)
    printed+=("$pdf")
    [[ "$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')" == 1 ]] || fail "$name: not one page"
    pdftoppm -r 40 -png -singlefile "$pdf" "$shots/$name"
}
