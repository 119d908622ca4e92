#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop gets: exactly the expected files,
# nothing written outside the prefix, icons of the sizes their folders name, a menu entry and AppStream
# data that point at the installed program and icon, and both validators passing.
# Usage: install_files.sh <cmake> <build folder>
set -euo pipefail
source "$(dirname "$0")/common.sh"

"$cmake_command" --install "$build_dir" --prefix "$prefix" >"$work/install.log"

sizes=(16 22 24 32 48 64 128 256)
expected=(
    bin/trovegleaner
    lib/systemd/user/trovegleaner-watch@.service
    share/applications/trovegleaner.desktop
    share/icons/hicolor/scalable/apps/trovegleaner.svg
    share/metainfo/trovegleaner.metainfo.xml
    share/trovegleaner/readme.txt
    share/trovegleaner/readme_en.txt
    share/man/man1/trovegleaner.1
    share/bash-completion/completions/trovegleaner
)
for size in "${sizes[@]}"; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/trovegleaner.png")
done

# Exactly these files.
(cd "$prefix" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort) >"$work/actual"
printf '%s\n' "${expected[@]}" | LC_ALL=C sort >"$work/expected"
diff -u "$work/expected" "$work/actual" || fail "the installed files are not the expected ones"

# Every path the install wrote lies inside the prefix.
grep -E '^-- (Installing|Up-to-date): ' "$work/install.log" | sed -E 's/^-- [A-Za-z-]+: //' >"$work/written"
[ -s "$work/written" ] || fail "the install log names no files"
while IFS= read -r path; do
    case $path in
    "$prefix"/*) ;;
    *) fail "installed outside the prefix: $path" ;;
    esac
done <"$work/written"

[ -x "$prefix/bin/trovegleaner" ] || fail "bin/trovegleaner is not executable"
# The about window finds the readme beside the program's data: <program folder>/../share/trovegleaner.
for readme in readme.txt readme_en.txt; do
    [ -s "$prefix/bin/../share/trovegleaner/$readme" ] || fail "$readme is missing or empty"
done

# Each PNG is as big as its folder says (width and height are bytes 16..23 of the header).
for size in "${sizes[@]}"; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/trovegleaner.png
    [ -f "$png" ] || continue
    read -r w0 w1 w2 w3 h0 h1 h2 h3 < <(od -An -tu1 -j16 -N8 "$png")
    width=$(((w0 << 24) | (w1 << 16) | (w2 << 8) | w3))
    height=$(((h0 << 24) | (h1 << 16) | (h2 << 8) | h3))
    [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is not a PNG"
    [ "$width.$height" = "$size.$size" ] || fail "$png is ${width}x${height}, not ${size}x${size}"
done
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/trovegleaner.svg" || fail "the SVG icon has no <svg>"

# The menu entry starts the installed program with the installed icon, and the AppStream data names it.
desktop=$prefix/share/applications/trovegleaner.desktop
metainfo=$prefix/share/metainfo/trovegleaner.metainfo.xml
exec_line=$(grep -m1 '^Exec=' "$desktop" | cut -d= -f2-)
[ "$exec_line" = "trovegleaner %f" ] || fail "Exec is '$exec_line'"
[ -x "$prefix/bin/${exec_line%% *}" ] || fail "Exec names no installed program"
icon=$(grep -m1 '^Icon=' "$desktop" | cut -d= -f2-)
[ -f "$prefix/share/icons/hicolor/48x48/apps/$icon.png" ] || fail "Icon=$icon names no installed icon"
for key in 'Name\[ru\]' 'Comment\[ru\]' 'Comment' 'GenericName'; do
    grep -q "^$key=." "$desktop" || fail "the menu entry has no $key"
done
grep -q '^Categories=AudioVideo;Utility;$' "$desktop" || fail "Categories are not AudioVideo;Utility;"
grep -q '<id>trovegleaner</id>' "$metainfo" || fail "the AppStream id is not the desktop entry's name"
grep -q '<launchable type="desktop-id">trovegleaner.desktop</launchable>' "$metainfo" ||
    fail "the AppStream data does not launch trovegleaner.desktop"
grep -q '<binary>trovegleaner</binary>' "$metainfo" || fail "the AppStream data does not provide the program"

# The user unit starts the installed program's watch with the instance's settings, and is enabled per user.
unit=$prefix/lib/systemd/user/trovegleaner-watch@.service
grep -qE '^ExecStart=/[^ ]*/trovegleaner --watch \$\{SOURCE\} \$\{DEST\} \$OPTIONS$' "$unit" ||
    fail "the user unit does not start trovegleaner --watch"
grep -q '^EnvironmentFile=%E/trovegleaner/watch-%i.conf$' "$unit" || fail "the user unit reads no settings file"
grep -q '^WantedBy=default.target$' "$unit" || fail "the user unit cannot be enabled"

# The validators. desktop-file-validate exits 0 on hints; warnings and errors fail here.
if ! desktop-file-validate "$desktop" >"$work/desktop.out" 2>&1; then
    fail "desktop-file-validate failed"
fi
cat "$work/desktop.out"
grep -qE 'error|warning' "$work/desktop.out" && fail "desktop-file-validate reports problems"
# The component id is the plain name of the desktop entry, as the project has no domain of its own to
# build a reverse-domain id from; that one check is lowered to a note. Everything else must pass.
appstream_options=(--no-net --pedantic --override cid-desktopapp-is-not-rdns=info)
appstreamcli validate "${appstream_options[@]}" "$metainfo" || fail "appstreamcli validate failed"
appstreamcli validate-tree "${appstream_options[@]}" "$prefix" || fail "appstreamcli validate-tree failed"

# The manual page formats without a warning and names every option the program takes.
man_page=$prefix/share/man/man1/trovegleaner.1
LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$man_page" >"$work/man.warnings" 2>&1 || fail "groff failed on the manual page"
[ ! -s "$work/man.warnings" ] || { cat "$work/man.warnings"; fail "the manual page has formatting warnings"; }
LC_ALL=C.UTF-8 groff -man -Tutf8 "$man_page" 2>/dev/null | sed 's/.\x08//g' >"$work/man.txt"
options=$(env -u DISPLAY "$prefix/bin/trovegleaner" --help | grep -oE -- '--[a-z][a-z-]+' | grep -v -- '--test-' | sort -u)
[ -n "$options" ] || fail "--help names no options"
for option in $options; do
    grep -q -- "$option" "$work/man.txt" || fail "the manual page does not describe $option"
done

# The bash completion offers the options and completes a type list item by item.
completion=$prefix/share/bash-completion/completions/trovegleaner
complete_words() {
    bash -c 'source /usr/share/bash-completion/bash_completion; source "$1"; shift
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
        _trovegleaner; printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$@"
}
# (Each list is taken whole before it is searched: grep -q leaving early would fail the pipe.)
[ "$(complete_words trovegleaner --ex)" = "--extract" ] || fail "the completion does not complete --ex to --extract"
offered=$(complete_words trovegleaner --)
for option in $options; do
    grep -qx -- "$option" <<<"$offered" || fail "the completion does not offer $option"
done
[ "$(complete_words trovegleaner --types mp3,we)" = "mp3,webm" ] || fail "the completion does not complete a type list"

finish "install layout OK"
