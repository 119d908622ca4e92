# Shared by the install tests (sourced): the arguments <cmake> <build folder>, a temporary work folder
# removed at exit with the install prefix inside it, and a failure count that `fail` adds to and
# `finish` reports.
cmake_command=$1
build_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
# Exits 1 when a check failed, otherwise prints the given success line.
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "$1"
}
