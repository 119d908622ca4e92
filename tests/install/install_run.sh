#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed program: --help, --version and usage
# errors with no window system at all, and with a folder argument offscreen, started from the home
# folder as a menu does, reading the path box through the hidden test option. The installed files must
# stay as they were: settings and data go to the user's folders.
# Usage: install_run.sh <cmake> <build folder>
set -euo pipefail
source "$(dirname "$0")/common.sh"

"$cmake_command" --install "$build_dir" --prefix "$prefix" >/dev/null
program=$prefix/bin/trovegleaner
home=$work/home
mkdir -p "$home/cache dir/Кэш" "$home/caf"$'\xe9'
(cd "$prefix" && find . -exec stat -c '%n %s %Y' {} + | LC_ALL=C sort) >"$work/before"

# Runs the program with a clean user environment from the home folder; no display unless the first
# argument is "offscreen". Leaves the exit status in $status and the output in $work/out and $work/err.
run() {
    local platform=$1
    shift
    # Each run starts as a first start: its own empty config folder, so no history carries over.
    local config
    config=$(mktemp -d -p "$work" config.XXXXXX)
    local environment=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$config" LC_ALL=C.UTF-8)
    [ "$platform" = offscreen ] && environment+=(QT_QPA_PLATFORM=offscreen)
    status=0
    (cd "$home" && timeout 60 "${environment[@]}" "$program" "$@") >"$work/out" 2>"$work/err" || status=$?
}
expect() { # expect <status> <file> <expected text>; the file's whole content is compared
    local want_status=$1 file=$2 want=$3 got
    got=$(cat "$work/$file")
    [ "$status" = "$want_status" ] || fail "$case_name: exit status $status, expected $want_status"
    [ "$got" = "$want" ] || fail "$case_name: $file was '$got', expected '$want'"
}

# Without a display.
case_name="--version"
run none --version
expect 0 out "Trovegleaner v1.34c"
expect 0 err ""
case_name="-v"
run none -v
expect 0 out "Trovegleaner v1.34c"
case_name="--help"
run none --help
[ "$status" = 0 ] || fail "--help: exit status $status"
[ "$(head -n1 "$work/out")" = "Usage: trovegleaner [options] [folder]" ] || fail "--help: $(head -n1 "$work/out")"
grep -q -- '--version' "$work/out" || fail "--help does not list --version"
case_name="unknown option"
run none --bogus
expect 2 out ""
expect 2 err "trovegleaner: Unknown option 'bogus'.
Try 'trovegleaner --help' for more information."
case_name="missing folder"
run none "$home/gone"
expect 2 err "trovegleaner: not a folder that can be opened: $home/gone
Try 'trovegleaner --help' for more information."

# The extraction needs no display either: a recognised file is saved under its proposed name, a page is
# skipped, the source stays as it was.
case_name="--extract"
mkdir -p "$home/cache/sub"
printf 'FLV\001 a clip' >"$home/cache/sub/0123456789abcdef"
printf 'just text' >"$home/cache/notes"
source_before=$(stat -c '%n %s %Y' "$home/cache/sub/0123456789abcdef" "$home/cache/notes")
run none --extract cache saved
expect 0 out "FLV	11	0123456789abcdef.flv	$home/cache/sub/0123456789abcdef
1 saved, 0 failed, 1 skipped (not recognised or left out by the options)"
expect 0 err ""
cmp -s "$home/cache/sub/0123456789abcdef" "$home/saved/0123456789abcdef.flv" || fail "--extract: copy differs"
[ "$(stat -c '%n %s %Y' "$home/cache/sub/0123456789abcdef" "$home/cache/notes")" = "$source_before" ] ||
    fail "--extract changed the source"
case_name="--extract again"
run none --extract cache saved --dry-run
expect 0 out "1 already in the destination, 0 the same as a medium saved above (not saved again)
0 to save (dry run: nothing written), 0 failed, 1 skipped (not recognised or left out by the options)"
case_name="--extract from a missing folder"
run none --extract gone saved
expect 2 err "trovegleaner: not a folder that can be opened: gone
Try 'trovegleaner --help' for more information."

# With the window, offscreen.
case_name="relative folder"
run offscreen --test-print-path-box "cache dir/Кэш/"
expect 0 out "path box: $home/cache dir/Кэш
history: $home/cache dir/Кэш"
case_name="folder name that is not UTF-8"
run offscreen --test-print-path-box "$home/caf"$'\xe9'
expect 0 out "path box: $home/caf"$'\xe9'"
history: $home/caf"$'\xe9'
case_name="no folder"
run offscreen --test-print-path-box
[ "$status" = 0 ] || fail "no folder: exit status $status"
grep -qx 'path box: .*' "$work/out" || fail "no folder: no path box line in '$(cat "$work/out")'"

(cd "$prefix" && find . -exec stat -c '%n %s %Y' {} + | LC_ALL=C sort) >"$work/after"
diff -u "$work/before" "$work/after" || fail "running the program changed the installed files"

finish "installed program OK"
