#!/usr/bin/env bash
# Installs everything the build and the tests need on a fresh Debian 12 machine (run as root).
# Idempotent: when every package is present it only checks and returns.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  g++-mingw-w64-i686 binutils-mingw-w64-i686 dpkg-dev bzip2
  zlib1g-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  wine wine32:i386 xvfb xauth
  python3 python3-pil pigz locales fonts-dejavu-core fonts-wine
  osslsigncode openssl
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  if [ "$(id -u)" != 0 ]; then
    echo "setup: missing packages (${missing[*]}); run this script as root" >&2
    exit 1
  fi
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# zlib's sources for the Windows programs, from Debian's source package: built in the cross tree with
# function sections (and link-time optimisation), so the stub keeps only the inflate code it calls.
zlib_src=/usr/local/src/zlib
if [ ! -f "$zlib_src/inflate.c" ] && [ "$(id -u)" = 0 ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/lists/partial"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
    > "$work/sources.list"
  apt_src=(-o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o Dir::State::Lists="$work/lists" -o APT::Sandbox::User=root)
  apt-get -q "${apt_src[@]}" update > /dev/null
  (cd "$work" && apt-get -q "${apt_src[@]}" source zlib > /dev/null)
  mkdir -p "$(dirname "$zlib_src")"
  rm -rf "$zlib_src.new" && cp -r "$work"/zlib-1.*/ "$zlib_src.new" && mv "$zlib_src.new" "$zlib_src"
fi

# Locales the Wine tests run the installer under (Cyrillic code page, French decimal comma).
need_locale=0
for l in ru_RU.UTF-8 fr_FR.UTF-8 en_US.UTF-8; do
  locale -a 2>/dev/null | grep -qix "${l/UTF-8/utf8}" || need_locale=1
done
if ((need_locale)) && [ "$(id -u)" = 0 ]; then
  for l in ru_RU.UTF-8 fr_FR.UTF-8 en_US.UTF-8; do
    grep -q "^$l UTF-8" /etc/locale.gen 2>/dev/null || echo "$l UTF-8" >> /etc/locale.gen
  done
  locale-gen >/dev/null
fi
exit 0
