# The Debian package for the desktop tests that run the installed programs. Sourced by
# a test script running as root, after lib.sh.
#   package_skip_reason     prints why the package cannot be tried here, or nothing
#   install_package BUILD WORK
#                           waits until no other test on this machine holds the
#                           package, makes it with cpack into WORK/deb (sets deb) and
#                           installs it with apt-get; exits 77 (skip) when the
#                           package is installed already, which the test leaves alone
#   remove_package          removes it again (for the caller's cleanup)
#   start_entry NAME        runs the Exec line of the program's desktop entry, as a
#                           menu does, from $HOME; adds the process to pids
#   package_session BUILD   the frame of a test of the installed programs: skips (exit
#                           77) where the package cannot be tried, sets work (a scratch
#                           folder) and pids, installs the package; at exit the
#                           processes in pids end and the package and work go
#   fresh_user              a user of their own in work, with no data folder yet

package=vistaro-snaprill

package_installed() {
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'
}

package_skip_reason() {
    if [[ $(id -u) -ne 0 ]]; then
        echo "installing a package into the machine needs root"
    elif ! command -v apt-get >/dev/null || ! command -v cpack >/dev/null; then
        echo "apt-get or cpack is missing"
    fi
}

install_package() {
    local build=$1 work=$2
    # The package is installed machine-wide: tests of other build trees wait their turn.
    exec 9>/tmp/vistaro-snaprill-package.lock
    if ! flock -n 9; then
        echo "waiting for another test that has the package installed" >&2
        flock -w 240 9 || fail "the package lock stayed taken for 4 minutes: $(
            lsof -t /tmp/vistaro-snaprill-package.lock 2>/dev/null | xargs -r ps -o pid=,args= -p)"
    fi
    if package_installed; then
        echo "SKIP: $package is already installed on this machine; the test leaves it alone"
        exit 77
    fi
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.log" 2>&1 ||
        fail "cpack failed: $(cat "$work/cpack.log")"
    deb=$(echo "$work"/deb/${package}_*.deb)
    [[ -f "$deb" ]] || fail "cpack made no package"
    PACKAGE_INSTALLED_HERE=1
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" \
        >"$work/apt.log" 2>&1 || fail "apt-get install failed: $(cat "$work/apt.log")"
}

remove_package() {
    if [[ -n "${PACKAGE_INSTALLED_HERE:-}" ]] && package_installed; then
        dpkg -r "$package" >/dev/null
    fi
    PACKAGE_INSTALLED_HERE=""
}

start_entry() {
    local exec
    exec=$(sed -n 's/^Exec=//p' "/usr/share/applications/$1.desktop")
    [[ -n "$exec" ]] || fail "$1.desktop has no Exec line"
    # Without the test's locks (the package's, and the PDF printer's of private_cups.sh):
    # a program left running must not keep other tests waiting.
    (cd "$HOME" && exec $exec 8>&- 9>&-) &
    pids+=($!)
}

package_session() {
    local reason
    reason=$(package_skip_reason)
    if [[ -n "$reason" ]]; then
        echo "SKIP: $reason"
        exit 77
    fi
    work=$(mktemp -d)
    pids=()
    trap package_session_ends EXIT
    install_package "$1" "$work"
}
package_session_ends() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    remove_package
    rm -rf "$work"
}

# The runtime folder is the user's own too, so that the instance lock of a snaprill
# running elsewhere cannot stop theirs.
fresh_user() {
    export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 700 "$HOME" "$XDG_RUNTIME_DIR"
}
