#!/usr/bin/env bash
# Installs the Debian packages a purpose needs, and nothing when they are all there.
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

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
