# The common start of the screenshot scripts; sourced by them, not run.
#   demo_screenshot_setup SCRIPT TARGET DEFAULT_OUTPUT [BUILD_DIR] [OUTPUT.png]
# Sets build (default build/win), out (default BUILD_DIR/DEFAULT_OUTPUT) and demo
# (the TARGET double, which must be built), and takes the build tree's Wine
# environment and private display. Expects root, the checkout's folder.

demo_screenshot_setup() {
    local script="$1" target="$2" default_output="$3"
    build="$(cd "${4:-$root/build/win}" && pwd)"
    out="${5:-$build/$default_output}"
    demo="$build/tests/doubles/$target.exe"
    [ -f "$demo" ] || { echo "$script: build the $target target first" >&2; exit 1; }
    eval "$("$root/scripts/wine-run.sh" "$build" --env)"
}
