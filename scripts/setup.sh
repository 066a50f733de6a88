#!/usr/bin/env bash
# Installs what the build, the tests and the program need on Debian 12, and
# fetches libpng's source (Debian's package) into build/libpng/source.
# Idempotent: a second run installs and fetches nothing and returns quickly.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-tools libz-mingw-w64-dev zlib1g-dev dpkg-dev
  wine64 wine fonts-wine fonts-dejavu-core
  googletest cmake ninja-build clang libclang-rt-14-dev lld
  ngircd xvfb x11-utils xdotool locales
)

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

# libpng, built static by CMake from this tree (cmake/Libpng.cmake). One
# version is pinned; the earlier ones are fallbacks for an archive that no
# longer serves it.
libpng_versions=(1.6.39-2+deb12u5 1.6.39-2+deb12u4 1.6.39-2+deb12u3 1.6.39-2)
libpng_dir="$root/build/libpng"
libpng_source="$libpng_dir/source"

# Source entries beside Debian's binary ones, when the machine has none.
ensure_source_entries() {
  local lists=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
  if grep -qsE '^(deb-src[[:space:]]|Types:.*deb-src)' "${lists[@]}"; then return 0; fi
  echo "setup: adding Debian's source entries to apt"
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && grep -qs 'debian' "$file" || continue
    sed 's/^Types:.*$/Types: deb-src/' "$file" | "${sudo_cmd[@]}" tee -a /etc/apt/sources.list.d/quillmere-deb-src.sources >/dev/null
    echo | "${sudo_cmd[@]}" tee -a /etc/apt/sources.list.d/quillmere-deb-src.sources >/dev/null
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    grep -hE '^deb[[:space:]].*debian' "$file" | sed 's/^deb[[:space:]]/deb-src /' |
      "${sudo_cmd[@]}" tee -a /etc/apt/sources.list.d/quillmere-deb-src.list >/dev/null
  done
  "${sudo_cmd[@]}" apt-get update -qq
}

fetch_libpng() {
  local work version fetched=
  work=$(mktemp -d)
  for version in "${libpng_versions[@]}"; do
    if (cd "$work" && apt-get source --download-only -qq "libpng1.6=$version") >"$work/fetch.log" 2>&1; then
      fetched=$version
      break
    fi
    echo "setup: libpng1.6 $version did not download; trying an earlier version" >&2
  done
  if [ -z "$fetched" ]; then
    echo "setup: libpng: no pinned version of Debian's libpng1.6 source package could be downloaded" >&2
    cat "$work/fetch.log" >&2
    rm -rf "$work"
    return 1
  fi
  if ! (cd "$work" && dpkg-source -x ./libpng1.6_*.dsc unpacked) >"$work/unpack.log" 2>&1; then
    echo "setup: libpng: unpacking the source package $fetched failed" >&2
    cat "$work/unpack.log" >&2
    rm -rf "$work"
    return 1
  fi
  rm -rf "$libpng_source"
  mkdir -p "$libpng_dir"
  mv "$work/unpacked" "$libpng_source"
  echo "$fetched" >"$libpng_dir/version"
  rm -rf "$work"
  echo "setup: libpng $fetched unpacked in build/libpng/source"
}

if [ ! -f "$libpng_dir/version" ] || [ ! -f "$libpng_source/CMakeLists.txt" ]; then
  ensure_source_entries || { echo "setup: libpng: adding apt's source entries failed" >&2; exit 1; }
  fetch_libpng
fi
