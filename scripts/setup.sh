#!/usr/bin/env bash
# Installs what building, running and testing Torvex needs on a Debian 12 machine
# and fetches the Scintilla/Lexilla sources. Idempotent: quick when all is there.
# Run as root (or with sudo available) for the package step.
set -euo pipefail

repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deps_dir="${TORVEX_DEPS_DIR:-$repo_root/.deps}"

packages=(
    cmake make g++ clang libclang-rt-14-dev
    libgtest-dev googletest libbenchmark-dev libvterm-dev pkg-config
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    wine wine64 xvfb imagemagick
    dpkg-dev xz-utils
    rapidjson-dev
    openssl  # the tests' https server whose certificate nobody trusts
)

as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Scintilla 5.3.3 and Lexilla 5.2.2 come from Debian's scite source package.
scite_version=5.3.3
if [ ! -f "$deps_dir/scite-$scite_version/scintilla/include/Scintilla.h" ] ||
   [ ! -f "$deps_dir/scite-$scite_version/lexilla/include/Lexilla.h" ]; then
    echo "setup: fetching the scite $scite_version source package"
    # A private apt configuration whose only list is a deb-src twin of the machine's
    # own sources, so nothing in this repository names a package host.
    apt_dir="$(mktemp -d)"
    trap 'rm -rf "$apt_dir"' EXIT
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/sources.list.d"
    : > "$apt_dir/sources.list"
    shopt -s nullglob
    for f in /etc/apt/sources.list.d/*.sources; do
        sed -e 's/^Types:.*/Types: deb-src/' "$f" > "$apt_dir/sources.list.d/$(basename "$f")"
    done
    if [ -f /etc/apt/sources.list ]; then
        sed -n -e 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list > "$apt_dir/sources.list"
    fi
    shopt -u nullglob
    apt_opts=(
        -o "Dir::Etc::SourceList=$apt_dir/sources.list"
        -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
        -o "Dir::State::Lists=$apt_dir/lists"
        -o "Debug::NoLocking=1"
        -o "APT::Sandbox::User=root"
    )
    apt-get "${apt_opts[@]}" update -qq
    mkdir -p "$deps_dir/download"
    # apt checks the signed index and the checksums of every file it downloads.
    (cd "$deps_dir/download" && apt-get "${apt_opts[@]}" source --download-only -qq "scite=$scite_version-1")
    orig="$(ls "$deps_dir"/download/scite_"$scite_version".orig.tar.* | head -n 1)"
    rm -rf "$deps_dir/scite-$scite_version"
    mkdir -p "$deps_dir/scite-$scite_version"
    # The upstream tarball holds scintilla/, lexilla/ and scite/ side by side.
    tar -xf "$orig" -C "$deps_dir/scite-$scite_version" scintilla lexilla
    rm -rf "$apt_dir"
    trap - EXIT
fi
test -f "$deps_dir/scite-$scite_version/scintilla/include/Scintilla.h"
test -f "$deps_dir/scite-$scite_version/lexilla/include/Lexilla.h"
