#!/usr/bin/env bash
# Builds the .deb from this build tree with CPack and checks what apt would see: the control
# fields, the files and where they go, the desktop entry and metainfo validated, lintian.
# Run as root on a machine where soramado is not installed, it then installs the package with
# apt-get (no recommends; with no network, what it lacks fails at once), starts soramado-demo on a virtual display, sees
# its window, and purges the package again.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$1
out=$(mktemp -d)
installed=
cleanup() {
  if [[ -n $installed ]] && dpkg-query -W soramado >/dev/null 2>&1; then
    apt-get purge -y -q -o DPkg::Lock::Timeout=120 soramado >"$out/purge.log" 2>&1 ||
      { echo "could not purge the test's soramado package:" >&2; cat "$out/purge.log" >&2; }
  fi
  rm -rf "$out"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

timeout 300 cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log" >&2; fail "cpack failed"; }
debs=("$out"/soramado_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "expected one soramado_*.deb, found: ${debs[*]}"
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == soramado ]] || fail "Package is $(field Package)"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture is $(field Architecture)"
depends=$(field Depends)
# libvlc is loaded at run time, so only the explicit names bring it; the rest come from
# dpkg-shlibdeps, which shows by naming the linked libraries with versions.
for package in libvlc5 vlc-plugin-base qt6-qpa-plugins libqt6widgets6 libqt6dbus6 libcurl4 libc6; do
  grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done
grep -Eq 'libqt6widgets6 \(>= ' <<<"$depends" || fail "Depends has no shlibs versions: $depends"
grep -Eq '(^|, )ffmpeg(,|$)' <<<"$(field Recommends)" || fail "Recommends lacks ffmpeg: $(field Recommends)"
[[ -n $(field Maintainer) && -n $(field Description) ]] || fail "Maintainer or Description is empty"

root="$out/root"
dpkg-deb -x "$deb" "$root"
for file in usr/bin/soramado usr/bin/soramado-cli usr/bin/soramado-demo usr/bin/soramado-demo-catalogue; do
  [[ -f $root/$file && -x $root/$file ]] || fail "$file is missing or not executable"
done
for file in usr/share/applications/soramado.desktop usr/share/icons/hicolor/scalable/apps/soramado.svg \
  usr/share/metainfo/io.github.soramado.metainfo.xml usr/share/soramado/demo/keys.txt \
  usr/share/doc/soramado/copyright usr/share/doc/soramado/changelog.gz \
  usr/share/man/man1/soramado.1.gz usr/share/man/man1/soramado-demo.1.gz \
  usr/share/man/man1/soramado-demo-catalogue.1.gz usr/share/man/man1/soramado-cli.1.gz \
  usr/lib/systemd/user/soramado-watch.service usr/lib/systemd/user/soramado-watch.timer \
  usr/share/doc/soramado/soramado.conf.example usr/share/bash-completion/completions/soramado-cli \
  usr/share/zsh/vendor-completions/_soramado-cli; do
  [[ -f $root/$file ]] || fail "$file is missing"
done
# Only the programs, the demo, the desktop files, the documentation, the manual pages, the
# shell completions and the watch units: no headers, static libraries or tests.
unexpected=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -v '/$' |
  grep -Ev '^\./usr/(bin/soramado(-cli|-demo(-catalogue)?)?|share/(applications/soramado\.desktop|icons/hicolor/(scalable/apps/soramado\.svg|[0-9]+x[0-9]+/apps/soramado\.png)|metainfo/io\.github\.soramado\.metainfo\.xml|soramado/demo/keys\.txt|doc/soramado/(copyright|changelog\.gz|soramado\.conf\.example)|bash-completion/completions/soramado-cli|zsh/vendor-completions/_soramado-cli|man/man1/soramado(-cli|-demo(-catalogue)?)?\.1\.gz)|lib/systemd/user/soramado-watch\.(service|timer))$' || true)
[[ -z $unexpected ]] || fail "unexpected files in the package: $unexpected"

# A PNG of each size the icon theme looks up, really of that size.
for size in 16 22 24 32 48 64 128 256; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/soramado.png
  [[ -f $png ]] || fail "no ${size}x${size} icon"
  file -b "$png" | grep -q "^PNG image data, $size x $size," || fail "${size}x${size} icon is $(file -b "$png")"
done
# The licence: the machine-readable copyright format, and the metainfo naming the same.
head -n1 "$root/usr/share/doc/soramado/copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright is not in the machine-readable format"
grep -qx 'License: Expat' "$root/usr/share/doc/soramado/copyright" || fail "copyright names no Expat (MIT) licence"
grep -q '<project_license>MIT</project_license>' "$root/usr/share/metainfo/io.github.soramado.metainfo.xml" ||
  fail "metainfo does not name the MIT licence"
gzip -dc "$root/usr/share/doc/soramado/changelog.gz" | head -n1 | grep -q "^soramado ($(field Version)) " ||
  fail "the changelog's last entry is not for version $(field Version)"

# lintian, without errors; its warnings are shown so that a new one is seen.
lintian --fail-on error --display-info "$deb" >"$out/lintian.log" 2>&1 || { cat "$out/lintian.log" >&2; fail "lintian found errors"; }
sed 's/^/lintian: /' "$out/lintian.log"

desktop-file-validate "$root/usr/share/applications/soramado.desktop" || fail "desktop entry invalid"
grep -qx 'Exec=soramado --recordings' "$root/usr/share/applications/soramado.desktop" ||
  fail "the desktop entry offers no Recordings action"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.soramado.metainfo.xml" ||
    fail "metainfo invalid"
fi
python3 -c 'import sys, xml.etree.ElementTree as t; r = t.parse(sys.argv[1]).getroot(); sys.exit(r.tag != "{http://www.w3.org/2000/svg}svg")' \
  "$root/usr/share/icons/hicolor/scalable/apps/soramado.svg" || fail "the icon is not an SVG document"
grep -qx 'ExecStart=/usr/bin/soramado-cli watch' "$root/usr/lib/systemd/user/soramado-watch.service" ||
  fail "the watch service does not run /usr/bin/soramado-cli"
# The installed programs run from where they are installed, the launcher finding the others.
"$root/usr/bin/soramado-demo-catalogue" --help >/dev/null || fail "soramado-demo-catalogue --help failed"
"$(dirname "$0")/first_run_test.sh" "$root/usr/bin/soramado-demo" || fail "the installed soramado-demo did not run"

# Installed for real, as a user would: apt-get with no recommends, soramado-demo on a virtual
# display, its window looked for on that display.
if [[ $(id -u) -ne 0 ]] || dpkg-query -W -f='${Status}' soramado 2>/dev/null | grep -q 'ok installed'; then
  echo "package: not installed here (needs root and a machine without soramado installed)"
  echo "package: ok ($(basename "$deb"))"
  exit 0
fi
installed=yes
apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=120 -o Acquire::Retries=0 "$deb" \
  >"$out/install.log" 2>&1 || { cat "$out/install.log" >&2; fail "apt-get install failed"; }
"$(dirname "$0")/installed_window_test.sh" || fail "the installed soramado-demo showed no window"
echo "package: ok ($(basename "$deb"), installed and started)"
