#!/usr/bin/env bash
# Builds a compiled program out of the runtime's tree, as a user would:
#
#   install     installs the build into WORK_DIR/prefix;
#   cmake       builds the program against that prefix with find_package;
#   pkg-config  builds it against that prefix with pkg-config;
#   subproject  configures a project that includes the runtime's source tree
#               with add_subdirectory (configured only: building would compile
#               the whole runtime once more).
#
# Each way builds the program twice: linked with the package's process entry
# (basic_runtime::main, pkg-config's basic_runtime_main), and with a main.cpp
# of its own. A built program must start and end with the runtime's "no X
# display" line and status 69 when DISPLAY is unset.
#
#   consumer_build.sh MODE SOURCE_DIR BUILD_DIR WORK_DIR CMAKE GENERATOR CXX PKG_CONFIG LIBDIR
set -euo pipefail
mode=$1 source_dir=$2 build_dir=$3 work=$4
cmake=$5 generator=$6 cxx=$7 pkg_config=$8 libdir=$9
prefix=$work/prefix

# The program's sources, copied out of the tree so that only the installed
# headers can be found.
copy_program() {
    mkdir -p "$1"
    cp "$source_dir/tests/programs/idle_screen.cpp" "$source_dir/program/main.cpp" \
        "$source_dir/tests/package/consumer/CMakeLists.txt" "$1/"
}

# Runs the program without an X display; it must say so and exit with 69.
check_program() {
    local status=0
    env -u DISPLAY "$1" 2>"$1.stderr" || status=$?
    if [ "$status" -ne 69 ] || ! grep -q "no X display to open" "$1.stderr"; then
        echo "$1 without DISPLAY: status $status (expected 69), standard error:" >&2
        cat "$1.stderr" >&2
        exit 1
    fi
}

dir=$work/$mode
case $mode in
install)
    rm -rf "$prefix"
    "$cmake" --install "$build_dir" --prefix "$prefix"
    ;;
cmake)
    rm -rf "$dir"
    copy_program "$dir/source"
    "$cmake" -S "$dir/source" -B "$dir/build" -G "$generator" \
        -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
    found=$(sed -n 's/^basic_runtime_DIR:PATH=//p' "$dir/build/CMakeCache.txt")
    case $found in
    "$prefix"/*) ;;
    *) echo "find_package found the runtime in '$found', not under $prefix" >&2; exit 1 ;;
    esac
    "$cmake" --build "$dir/build"
    check_program "$dir/build/idle_screen"
    check_program "$dir/build/idle_screen_own_main"
    ;;
pkg-config)
    rm -rf "$dir"
    copy_program "$dir"
    export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
    entry_flags=$("$pkg_config" --cflags --libs basic_runtime_main)
    echo "pkg-config --cflags --libs basic_runtime_main: $entry_flags"
    # shellcheck disable=SC2086  # the flags are words to split
    "$cxx" -std=c++20 -o "$dir/idle_screen" "$dir/idle_screen.cpp" $entry_flags
    check_program "$dir/idle_screen"
    flags=$("$pkg_config" --cflags --libs basic_runtime)
    echo "pkg-config --cflags --libs basic_runtime: $flags"
    # shellcheck disable=SC2086  # the flags are words to split
    "$cxx" -std=c++20 -o "$dir/idle_screen_own_main" "$dir/idle_screen.cpp" "$dir/main.cpp" $flags
    check_program "$dir/idle_screen_own_main"
    ;;
subproject)
    rm -rf "$dir"
    copy_program "$dir/source"
    "$cmake" -S "$dir/source" -B "$dir/build" -G "$generator" \
        -DCMAKE_CXX_COMPILER="$cxx" -DBASIC_RUNTIME_SOURCE_DIR="$source_dir"
    # The runtime's own programs and tests stay out of the including project.
    if "$cmake" --build "$dir/build" --target help | grep -qwE 'animation|runtime_tests'; then
        echo "the subproject added its own programs or tests" >&2
        exit 1
    fi
    ;;
*)
    echo "unknown mode '$mode'" >&2
    exit 2
    ;;
esac
