#!/usr/bin/env bash
# Installs the Debian packages soramado needs: `run` for building and using the app,
# `test` for that plus the test suites, fuzzers and packaging checks. Idempotent: when every
# package is present it does not touch apt at all.
set -euo pipefail

run_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6svg6 librsvg2-bin
  libcurl4-openssl-dev libssl-dev openssl ca-certificates
  libpcre2-dev libsimdjson-dev libsqlite3-dev libcli11-dev
  libvlc5 libvlccore9 vlc-plugin-base
  ffmpeg espeak-ng
  fonts-noto-cjk
  xvfb xauth
)
test_packages=(
  googletest libgtest-dev libgmock-dev ccache
  python3
  clang-14 libclang-rt-14-dev clang-format-14 clang-tidy-14 shellcheck
  desktop-file-utils appstream dpkg-dev file procps lintian x11-utils
  systemd
  at-spi2-core dbus-daemon dbus-x11 python3-pyatspi xdotool
)

mode=${1:-run}
case "$mode" in
  run) wanted=("${run_packages[@]}") ;;
  test) wanted=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
if [[ $(id -u) -ne 0 ]]; then
  echo "Some packages are missing; run this script as root (or with sudo)." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
