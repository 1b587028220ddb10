#!/usr/bin/env bash
# Sets up a Debian 12 machine for Crescent, builds it, then runs what was asked for:
#   ./build.sh run [ARGS]   build the show alone and run it with ARGS (--fullscreen, --mute...)
#   ./build.sh test    build and run every test
#   ./build.sh bench   build and run the benchmarks
#   ./build.sh web     build the browser version into build-web/site
#   ./build.sh serve [PORT]   build the browser version and serve it on http://127.0.0.1:PORT/
#                      (8080 unless PORT is given)
set -euo pipefail
cd "$(dirname "$0")"

what=${1:-run}
shift $(($# > 0 ? 1 : 0))
case "$what" in run | test | bench | web | serve) ;; *)
    echo "usage: ./build.sh run [ARGS] | test | bench | web | serve [PORT]" >&2
    exit 2
    ;;
esac
port=${1:-8080}
if [ "$what" = serve ] && ! [[ "$port" =~ ^[0-9]+$ && "$port" -ge 1 && "$port" -le 65535 ]]; then
    echo "./build.sh serve: PORT must be a number from 1 to 65535, not '$port'" >&2
    exit 2
fi

packages=(build-essential cmake pkg-config libsdl2-dev libx11-dev libwayland-dev libpng-dev libgtest-dev
    libbenchmark-dev libavformat-dev libavcodec-dev libavutil-dev)
# A Wayland session's window frame: libdecor draws it with its plugin.
packages+=(libdecor-0-plugin-1-cairo)
web_packages=(emscripten)
# Node.js comes with emscripten; npm too, unless a Node.js of another origin brought its own.
command -v npm >/dev/null || web_packages+=(npm)
case "$what" in
test)
    packages+=(xvfb x11-apps x11-utils openbox xdotool wmctrl tmux xterm imagemagick sox clang libclang-rt-14-dev)
    # The checks of form: the C++ formatter and linter, and git for the commit subjects' check.
    packages+=(clang-format clang-tidy git)
    # A Wayland compositor without X, for the desktop program's Wayland test.
    packages+=(weston)
    # A sound server of the tests' own, with a null sink to record the desktop's sound from.
    packages+=(pulseaudio pulseaudio-utils)
    # What checks the installed files and the Debian source package (made of git's files).
    packages+=(desktop-file-utils appstream man-db file lintian libxml2-utils git)
    # The screen saver's tests run Debian's own XScreenSaver and its settings program.
    packages+=(xscreensaver xscreensaver-data)
    packages+=("${web_packages[@]}" chromium)
    # The page is also tested as served by nginx.
    packages+=(nginx)
    ;;
web | serve) packages=(cmake make "${web_packages[@]}") ;;
# bench/process_figures.sh runs the program on its own X display beside FFmpeg's player.
bench) packages+=(xvfb openbox ffmpeg bc) ;;
esac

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

# What the browser version's build and tests need of Debian's emscripten and Node.js.
web_environment() {
    # Debian's Node.js does not look for the modules emscripten needs where Debian puts them.
    export NODE_PATH=/usr/share/nodejs
    # The compiler's library cache is Debian's own folder; a user who may not write there gets
    # one of their own (built once, on first use).
    if [ ! -w /usr/share/emscripten/cache ]; then
        export EM_CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/crescent-emscripten"
    fi
}

# The browser version, with its tests when asked for: built by Debian's emscripten into
# build-web, the page itself in build-web/site.
build_web() {
    web_environment
    # The tests run under Node.js, which must read the module from disk rather than fetch it.
    emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DCRESCENT_TESTS="$1" -DCRESCENT_WERROR="$1" \
        "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch" >/dev/null
    cmake --build build-web -j"$jobs"
}

# The desktop program, the tools, the tests and the benchmarks in build/; every warning in our
# own code an error when $1 is ON.
configure() {
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCRESCENT_WERROR="$1" \
        -DCRESCENT_DESKTOP=ON -DCRESCENT_TESTS=ON -DCRESCENT_BENCHMARKS=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
}

case "$what" in
web)
    build_web OFF
    echo "The page is in build-web/site; ./build.sh serve serves it."
    exit 0
    ;;
serve)
    build_web OFF
    exec node tools/web/serve.mjs build-web/site "$port"
    ;;
run)
    # Running the show needs the show alone, not the tests and benchmarks.
    configure OFF
    cmake --build build -j"$jobs" --target crescent
    exec ./build/src/crescent "$@"
    ;;
bench)
    configure OFF
    cmake --build build -j"$jobs"
    exec ./build/bench/crescent_bench
    ;;
esac

# The test command: its stages (tests/checks/stages.sh), the checks that take seconds first.
web_environment
# The page's test tools, which bring the linter.
page_tools() {
    cd tests/web
    npm ci --no-audit --no-fund --loglevel=error
}
# Again under AddressSanitizer and UndefinedBehaviorSanitizer: every test but the desktop's, and
# a capture of two repetitions of the show.
sanitizer_build() {
    cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCRESCENT_SANITIZE=ON -DCRESCENT_WERROR=ON \
        -DCRESCENT_DESKTOP=OFF -DCRESCENT_BENCHMARKS=OFF >/dev/null
    cmake --build build-sanitize -j"$jobs"
}
sanitizer_capture() {
    local captured
    captured=$(mktemp -d)
    ./build-sanitize/tools/capture/crescent-capture --out "$captured/out" --repetitions 2
    rm -rf "$captured"
}

source tests/checks/stages.sh
stage format -- tests/checks/format.sh
stage "page tools" -- page_tools
stage "page lint" --needs "page tools" -- tests/checks/page_lint.sh
stage "commit subjects" -- tests/checks/commit_subjects.sh
stage configure -- configure ON
# clang-tidy needs only the configured build's list of compile commands.
stage tidy --needs configure -- tests/checks/tidy.sh build "$jobs"
stage build --needs configure -- cmake --build build -j"$jobs"
stage tests --needs build -- tests/checks/run_ctest.sh build "$jobs"
# The tests whose code crosses threads, under ThreadSanitizer.
stage ThreadSanitizer -- tests/checks/thread_sanitizer.sh "$jobs"
stage "sanitizer build" -- sanitizer_build
stage "sanitizer tests" --needs "sanitizer build" -- tests/checks/run_ctest.sh build-sanitize "$jobs"
stage "sanitizer capture" --needs "sanitizer build" -- sanitizer_capture
# Each fuzz target for a short bounded run.
stage fuzz -- tests/fuzz/run.sh
# The browser version: the core's tests again, compiled to WebAssembly and run under Node.js,
# then the page itself in headless Chromium.
stage "WebAssembly build" -- build_web ON
stage "WebAssembly tests" --needs "WebAssembly build" -- tests/checks/run_ctest.sh build-web "$jobs"
stage "page tests" --needs "WebAssembly build, page tools" -- node --test tests/web/page_test.mjs
stage_summary
