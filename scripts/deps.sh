#!/usr/bin/env bash
# Installs the Debian packages a purpose needs, and nothing when they are all there; for the tests,
# also the locales they run in.
# Usage: scripts/deps.sh run|test
set -euo pipefail

build=(cmake ninja-build g++ pkgconf qt6-base-dev libxcb1-dev qt6-qpa-plugins libgl-dev
       fonts-noto-cjk)
test=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
      xvfb xauth xdotool x11-utils openbox python3 python3-xlib
      at-spi2-core dbus python3-pyatspi
      libc-l10n
      locales x11-apps clang-format clang-tidy)

case "${1:-}" in
  run) wanted=("${build[@]}") ;;
  test) wanted=("${build[@]}" "${test[@]}") ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The file-error tests read the system's reasons in locales whose encoding is not UTF-8.
if [ "$1" = test ]; then
  for name in ja_JP.EUC-JP ru_RU.KOI8-R; do
    [ "$(LC_ALL=$name locale charmap 2>/dev/null)" = "${name#*.}" ] && continue
    echo "Generating the locale $name"
    # localedef warns about some of glibc's own sources, with a status of 1, and builds them.
    "${sudo[@]}" localedef -i "${name%.*}" -f "${name#*.}" "$name" >/dev/null 2>&1 || true
    if [ "$(LC_ALL=$name locale charmap 2>/dev/null)" != "${name#*.}" ]; then
      echo "deps: cannot generate the locale $name" >&2
      exit 1
    fi
  done
fi
