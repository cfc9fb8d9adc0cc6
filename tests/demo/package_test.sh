#!/usr/bin/env bash
# Builds the .deb from this build tree with CPack and checks what apt would see: the control
# fields, the files and where they go, and the desktop entry and metainfo validated.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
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
for package in libvlc5 vlc-plugin-base libqt6widgets6 libcurl4 libc6; do
  grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done
grep -Eq 'libqt6widgets6 \(>= ' <<<"$depends" || fail "Depends has no shlibs versions: $depends"
grep -Eq '(^|, )ffmpeg(,|$)' <<<"$(field Recommends)" || fail "Recommends lacks ffmpeg: $(field Recommends)"
[[ -n $(field Maintainer) && -n $(field Description) ]] || fail "Maintainer or Description is empty"

root="$out/root"
dpkg-deb -x "$deb" "$root"
for file in usr/bin/soramado usr/bin/soramado-demo usr/bin/soramado-demo-catalogue; do
  [[ -f $root/$file && -x $root/$file ]] || fail "$file is missing or not executable"
done
for file in usr/share/applications/soramado.desktop usr/share/icons/hicolor/scalable/apps/soramado.svg \
  usr/share/metainfo/io.github.soramado.metainfo.xml usr/share/soramado/demo/keys.txt \
  usr/lib/systemd/user/soramado-watch.service usr/lib/systemd/user/soramado-watch.timer; do
  [[ -f $root/$file ]] || fail "$file is missing"
done
# Only the program, its demo, the desktop files and the watch units: no headers, static
# libraries or tests.
unexpected=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -v '/$' |
  grep -Ev '^\./usr/(bin/soramado(-demo(-catalogue)?)?|share/(applications/soramado\.desktop|icons/hicolor/scalable/apps/soramado\.svg|metainfo/io\.github\.soramado\.metainfo\.xml|soramado/demo/keys\.txt)|lib/systemd/user/soramado-watch\.(service|timer))$' || true)
[[ -z $unexpected ]] || fail "unexpected files in the package: $unexpected"

desktop-file-validate "$root/usr/share/applications/soramado.desktop" || fail "desktop entry invalid"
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
echo "package: ok ($(basename "$deb"))"
