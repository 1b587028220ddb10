#!/usr/bin/env bash
# Sets up a Debian 12 machine for Crescent, builds it, then runs what was asked for:
#   ./build.sh run     build and run the show
#   ./build.sh test    build and run every test
#   ./build.sh bench   build and run the benchmarks
set -euo pipefail
cd "$(dirname "$0")"

what=${1:-run}
case "$what" in run | test | bench) ;; *)
    echo "usage: ./build.sh run|test|bench" >&2
    exit 2
    ;;
esac

packages=(build-essential cmake pkg-config libsdl2-dev libpng-dev libgtest-dev libbenchmark-dev)
if [ "$what" = test ]; then
    packages+=(xvfb x11-apps imagemagick sox clang libclang-rt-14-dev libc++-14-dev libc++abi-14-dev)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing ${missing[*]}"
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCRESCENT_DESKTOP=ON -DCRESCENT_TESTS=ON -DCRESCENT_BENCHMARKS=ON >/dev/null
cmake --build build -j"$jobs"

case "$what" in
run) exec ./build/src/crescent ;;
test)
    ctest --test-dir build --output-on-failure -j"$jobs"
    # Again under AddressSanitizer and UndefinedBehaviorSanitizer: every test but the desktop's,
    # and a capture of two repetitions of the show.
    cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCRESCENT_SANITIZE=ON \
        -DCRESCENT_DESKTOP=OFF -DCRESCENT_BENCHMARKS=OFF >/dev/null
    cmake --build build-sanitize -j"$jobs"
    ctest --test-dir build-sanitize --output-on-failure -j"$jobs"
    captured=$(mktemp -d)
    ./build-sanitize/tools/capture/crescent-capture --out "$captured/out" --repetitions 2
    rm -rf "$captured"
    # Then the fuzz targets, each for a short bounded run.
    tests/fuzz/run.sh
    # The core must also build with the browser's toolchain, clang with libc++: the nearest
    # Debian has, clang 14 with its libc++, compiles the core's libraries the same way.
    cmake -S . -B build-portable -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS=-stdlib=libc++ \
        -DCRESCENT_DESKTOP=OFF -DCRESCENT_TESTS=OFF -DCRESCENT_BENCHMARKS=OFF >/dev/null
    cmake --build build-portable -j"$jobs" --target crescent_program crescent_headless
    ;;
bench) exec ./build/bench/crescent_bench ;;
esac
