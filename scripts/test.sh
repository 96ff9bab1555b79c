#!/usr/bin/env bash
# Sets up, builds and runs every test: the direction of the imports, native, a
# bounded fuzzing run of the reply parser, the Win32 layer under Wine, end to
# end under Wine on a virtual display (the network scan's inside network
# namespaces: run as root), then builds and checks the i686 release.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
logs=$root/build/logs
scripts/setup.sh || { echo "setup failed"; exit 1; }
mkdir -p "$logs"
jobs=$(nproc)
# Several checkouts of one machine share their compiled objects when ccache is there.
if command -v ccache >/dev/null; then
    export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi
toolchain64=$root/cmake/toolchain-mingw-x86_64.cmake
toolchain32=$root/cmake/toolchain-mingw-i686.cmake
xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24")

summary=()
total_passed=0
total_failed=0

# One level: its name, then the command; counts come from ctest's closing line.
level() {
    local name=$1
    shift
    local start end log=$logs/$name.log passed failed
    start=$(date +%s.%N)
    "$@" 2>&1 | tee "$log"
    local status=${PIPESTATUS[0]}
    end=$(date +%s.%N)
    local line
    line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
    if [ -n "$line" ]; then
        local all
        failed=$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$line")
        all=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
        passed=$((all - failed))
    elif [ "$status" -eq 0 ]; then
        passed=1 failed=0
    else
        passed=0 failed=1
    fi
    [ "$status" -ne 0 ] && [ "$failed" -eq 0 ] && failed=1
    total_passed=$((total_passed + passed))
    total_failed=$((total_failed + failed))
    summary+=("$(printf '%-8s %4d passed %4d failed %7.1f s' "$name" "$passed" "$failed" \
        "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')")")
}

native() {
    cmake -S . -B build/native -G Ninja -DUSTAWNIK_SANITIZE=ON >/dev/null &&
        cmake --build build/native -j "$jobs" &&
        ctest --test-dir build/native -j "$jobs" --output-on-failure
}

configure64() {
    cmake -S . -B build/win64 -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain64" >/dev/null &&
        cmake --build build/win64 -j "$jobs"
}

wine_level() {
    configure64 && "${xvfb[@]}" ctest --test-dir build/win64 -L "$1" --output-on-failure
}

release() {
    cmake -S . -B build/release-i686 -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain32" -DUSTAWNIK_BUILD_TESTS=OFF >/dev/null &&
        cmake --build build/release-i686 -j "$jobs" --target Ustawnik &&
        file build/release-i686/Ustawnik.exe &&
        python3 scripts/check-release.py build/release-i686/Ustawnik.exe
}

level imports scripts/check-imports.sh
level native native
level fuzz tests/fuzz/run_fuzz.sh 20
level win32 wine_level win32
level e2e wine_level e2e
level release release

echo
echo "== summary"
printf '%s\n' "${summary[@]}"
echo "all: $total_passed passed, $total_failed failed"
[ "$total_failed" -eq 0 ]
