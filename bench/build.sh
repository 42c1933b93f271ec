# shellcheck shell=bash
# Sourced by the bench scripts: builds the programs they measure into build/bench/.
#   BENCH_BIN        the reference programs and tools (built here with the cross compiler:
#                    each is one source file, so no CMake project is needed)
#   DOZEWARDEN_EXE   the program itself, from its own CMake build tree (same toolchain and
#                    flags as the windows preset, without the tests); set it beforehand to
#                    measure another build instead
#   LOCKED_GUARD_EXE the program with a lock that works (bench/programs/locked-guard.cpp,
#                    which links the program's own libraries), built by
#                    bench_build_locked_guard in the same tree
#   SOAK_EXE         the soak program (bench/programs/soak.cpp, which links the program's
#                    own libraries), built by bench_build_soak in the same tree
: "${DOZEWARDEN_ROOT:=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
BENCH_DIR="$DOZEWARDEN_ROOT/bench"
BENCH_OUT="$DOZEWARDEN_ROOT/build/bench"
BENCH_BIN="$BENCH_OUT/bin"

# Options for an idle run of the program: a limit that is never reached, and nothing done
# if it were.
BENCH_IDLE_OPTIONS=(L:nothing T:100000)

bench_exe() {  # NAME -> path of NAME.exe
    if [ "$1" = dozewarden ]; then echo "$DOZEWARDEN_EXE"; else echo "$BENCH_BIN/$1.exe"; fi
}

bench_compile() {  # OUTPUT SOURCE [FLAGS...]
    local output="$1" source="$2"
    shift 2
    x86_64-w64-mingw32-g++-posix -std=c++20 -O2 -Wall -Wextra -Wconversion \
        -DUNICODE -D_UNICODE -municode -static -s "$@" \
        -o "$BENCH_BIN/$output" "$BENCH_DIR/programs/$source" -luser32 -lgdi32
}

bench_build() {
    mkdir -p "$BENCH_BIN"
    # Reference programs: GUI subsystem, like the program.
    bench_compile bare-window.exe bare-window.cpp -mwindows
    bench_compile bare-poll.exe bare-poll.cpp -mwindows
    bench_compile bare-keys.exe bare-poll.cpp -mwindows -DSCAN_ALL_KEYS
    # Tools that print results: console subsystem.
    bench_compile last-input-check.exe last-input-check.cpp
    bench_compile call-cost.exe call-cost.cpp

    if [ -z "${DOZEWARDEN_EXE:-}" ]; then
        # Its own build tree, so that the bench does not race a build of the preset's tree.
        local log="$BENCH_OUT/cmake-build.log"
        if ! { cmake -S "$DOZEWARDEN_ROOT" -B "$BENCH_OUT/cmake" -G Ninja \
                --toolchain "$DOZEWARDEN_ROOT/cmake/mingw-w64.cmake" \
                -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=OFF &&
            cmake --build "$BENCH_OUT/cmake" --target dozewarden; } >"$log" 2>&1; then
            cat "$log" >&2
            echo "building dozewarden.exe failed" >&2
            return 1
        fi
        DOZEWARDEN_EXE="$BENCH_OUT/cmake/src/win32/dozewarden.exe"
    fi
}

bench_build_locked_guard() {
    local log="$BENCH_OUT/cmake-build-locked-guard.log"
    mkdir -p "$BENCH_OUT"
    if ! { cmake -S "$DOZEWARDEN_ROOT" -B "$BENCH_OUT/cmake" -G Ninja \
            --toolchain "$DOZEWARDEN_ROOT/cmake/mingw-w64.cmake" \
            -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=OFF &&
        cmake --build "$BENCH_OUT/cmake" --target locked-guard; } >"$log" 2>&1; then
        cat "$log" >&2
        echo "building locked-guard.exe failed" >&2
        return 1
    fi
    LOCKED_GUARD_EXE="$BENCH_OUT/cmake/bench/locked-guard.exe"
}

bench_build_soak() {
    local log="$BENCH_OUT/cmake-build-soak.log"
    mkdir -p "$BENCH_OUT"
    if ! { cmake -S "$DOZEWARDEN_ROOT" -B "$BENCH_OUT/cmake" -G Ninja \
            --toolchain "$DOZEWARDEN_ROOT/cmake/mingw-w64.cmake" \
            -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=OFF &&
        cmake --build "$BENCH_OUT/cmake" --target soak; } >"$log" 2>&1; then
        cat "$log" >&2
        echo "building soak.exe failed" >&2
        return 1
    fi
    SOAK_EXE="$BENCH_OUT/cmake/bench/soak.exe"
}
