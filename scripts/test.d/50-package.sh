#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the two Debian packages (tavro-cli, tavro) the way the README says and
# checks them the way a user meets them: lintian, their fields and contents,
# the hardening of the binaries, the programs run from the unpacked packages,
# and both installed with dpkg where this machine allows it (root, CI), run
# as an unprivileged user, then purged. Leaves the machine as it found it.
#   TAVRO_PKG_BUILD    build directory (default build/pkg)
#   TAVRO_TEST_TALLY   file that gets this step's count: "PASSED FAILED package"
set -euo pipefail
cd "$(dirname "$0")/../.."
export CI="${CI:-true}" DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
exec </dev/null

BUILD="${TAVRO_PKG_BUILD:-build/pkg}"
JOBS=$(nproc); [ "$JOBS" -le 8 ] || JOBS=8
source scripts/lib/step.sh
source scripts/lib/automation.sh
step_begin package

quiet() { "$@" >/dev/null 2>&1; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tavro-pkg.XXXXXX")
installed_by_us=()
purge_ours() {
  [ ${#installed_by_us[@]} -gt 0 ] || return 0
  dpkg --purge "${installed_by_us[@]}" >/dev/null 2>&1 || say "could not remove ${installed_by_us[*]}" >&2
  installed_by_us=()
}
at_exit 'rm -rf "$scratch"'
at_exit purge_ours

# --- build -----------------------------------------------------------------
# The README's package build: a Release build is hardened by default.
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release \
      -DTAVRO_BUILD_TESTS=OFF -DTAVRO_BUILD_BENCH=OFF -DTAVRO_SANITIZE= >/dev/null
cmake --build "$BUILD" -j"$JOBS"
rm -f "$BUILD"/tavro*_*.deb
(cd "$BUILD" && cpack -G DEB >/dev/null)

has_app=0
[ -x "$BUILD/src/tavro" ] && has_app=1
[ "$has_app" = 1 ] || say "the desktop program is not built in this tree: tavro-cli only"
names=(tavro-cli)
[ "$has_app" = 0 ] || names+=(tavro)
debs=()
for name in "${names[@]}"; do
  deb=$(ls "$BUILD/${name}_"*.deb 2>/dev/null | head -1 || true)
  [ -n "$deb" ] || fatal "cpack made no ${name}_*.deb"
  debs+=("$deb")
  pass "built $deb"
done

# --- lintian -----------------------------------------------------------------
if command -v lintian >/dev/null; then
  lint_rc=0
  # lintian leaves its ELF caches in TMPDIR: give it the scratch folder.
  lint=$(TMPDIR="$scratch" lintian --fail-on error,warning "${debs[@]}" 2>&1) || lint_rc=$?
  lint=$(grep -v '^running with root privileges' <<<"$lint" || true)
  [ -z "$lint" ] || printf '%s\n' "$lint"
  if [ "$lint_rc" -eq 0 ] && ! grep -q '^[EW]:' <<<"$lint"; then
    pass "lintian: no error and no warning on ${names[*]}"
  else
    fail "lintian reports errors or warnings (exit $lint_rc)"
  fi
else
  fail "lintian is not installed (scripts/install-deps --test installs it)"
fi

# --- package metadata --------------------------------------------------------
field() { dpkg-deb -f "$1" "$2"; }
has_dep() { local names; names=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$1"); grep -qxF "$2" <<<"$names"; }
version=$(field "${debs[0]}" Version)
for i in "${!names[@]}"; do
  name=${names[$i]} deb=${debs[$i]}
  check "$deb is package '$(field "$deb" Package)', not $name" test "$(field "$deb" Package)" = "$name"
  check "$name has version $(field "$deb" Version), not $version" test "$(field "$deb" Version)" = "$version"
  check "$name has no Maintainer field" test -n "$(field "$deb" Maintainer)"
  say "$name Depends: $(field "$deb" Depends)"
  say "$name Recommends: $(field "$deb" Recommends)"
done
cli_depends=$(field "${debs[0]}" Depends)
for lib in libc6 libstdc++6 libhidapi-hidraw0; do
  check "tavro-cli's Depends lack $lib" has_dep "$cli_depends" "$lib"
done
# A headless machine installing tavro-cli must get no GUI library, neither
# named in its Depends nor pulled in by them.
gui_libs='^(libwx|libgtk|libgdk|libx11|libxcb|libxext|libwayland|libcairo|libpango|libatk|libgl1|libegl|libepoxy|libnotify|libsm6|libice6)'
cli_names=$(sed 's/([^)]*)//g; s/[|,]/\n/g' <<<"$cli_depends" | tr -d ' ' | grep .)
check "tavro-cli's Depends name a GUI library: $cli_depends" \
  test -z "$(grep -E "$gui_libs" <<<"$cli_names")"
closure=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
          --no-replaces --no-enhances $cli_names 2>/dev/null | grep -v '^ ' | tr -d '<>' | sort -u)
if [ -n "$closure" ]; then
  pulled=$(grep -E "$gui_libs" <<<"$closure" || true)
  check "tavro-cli's Depends pull GUI libraries: $(echo $pulled)" test -z "$pulled"
  say "tavro-cli pulls $(grep -c . <<<"$closure") packages in all, none of them graphical"
fi
if [ "$has_app" = 1 ]; then
  app_depends=$(field "${debs[1]}" Depends)
  check "tavro does not depend on tavro-cli (= $version): $app_depends" \
    grep -qF "tavro-cli (= $version)" <<<"$app_depends"
  check "tavro's Depends lack the wxWidgets libraries" grep -q 'libwxgtk' <<<"$app_depends"
  app_recommends=$(field "${debs[1]}" Recommends)
  check "tavro does not recommend a CJK font: $app_recommends" \
    grep -q 'fonts-wqy-microhei | fonts-noto-cjk' <<<"$app_recommends"
  check "tavro does not recommend xdg-utils: $app_recommends" has_dep "$app_recommends" xdg-utils
fi
ctrl="$scratch/control"
dpkg-deb -e "${debs[0]}" "$ctrl"
for script in postinst postrm; do
  check "tavro-cli's maintainer script $script missing or not executable" test -x "$ctrl/$script"
  check "tavro-cli's maintainer script $script does not parse" sh -n "$ctrl/$script"
done

# --- contents ----------------------------------------------------------------
root="$scratch/root"
mkdir -p "$root"
chmod 755 "$scratch" "$root"   # the unprivileged run below reads from here
contents() { dpkg-deb --fsys-tarfile "$1" | tar -t | sed 's|^\./||; /\/$/d' | sort; }
cli_files=$(contents "${debs[0]}")
cli_expect=(usr/bin/tavro-cli usr/share/man/man1/tavro-cli.1.gz
  usr/lib/udev/rules.d/70-tavro-programmer.rules
  usr/share/doc/tavro-cli/changelog.gz usr/share/doc/tavro-cli/copyright
  $(for po in po/*.po; do [ -e "$po" ] && echo "usr/share/locale/$(basename "$po" .po)/LC_MESSAGES/tavro.mo"; done))
# The virtual programmer (Linux only; this step runs there) comes with tavro-cli.
cli_expect+=(usr/bin/tavro-virtual-programmer usr/share/man/man1/tavro-virtual-programmer.1.gz)
[ ! -e packaging/bash-completion/tavro-cli ] || cli_expect+=(usr/share/bash-completion/completions/tavro-cli)
for f in "${cli_expect[@]}"; do
  check "tavro-cli lacks /$f" grep -qxF "$f" <<<"$cli_files"
done
if [ "$has_app" = 1 ]; then
  app_files=$(contents "${debs[1]}")
  for f in usr/bin/tavro usr/share/man/man1/tavro.1.gz \
           usr/share/applications/tavro.desktop \
           usr/share/metainfo/io.github.tavro.tavro.metainfo.xml \
           usr/share/icons/hicolor/48x48/apps/tavro.png \
           usr/share/icons/hicolor/scalable/apps/tavro.svg \
           usr/share/doc/tavro/changelog.gz usr/share/doc/tavro/copyright; do
    check "tavro lacks /$f" grep -qxF "$f" <<<"$app_files"
  done
  # Each file belongs to one package; the rule to tavro-cli alone.
  both=$(comm -12 <(echo "$cli_files") <(echo "$app_files"))
  check "files in both packages: $(echo $both)" test -z "$both"
fi
for deb in "${debs[@]}"; do dpkg -x "$deb" "$root"; done
check "the udev rule does not tag the programmer with uaccess" grep -Eq \
  '^[^#]*ATTRS\{idVendor\}=="6677".*ATTRS\{idProduct\}=="0002".*TAG\+="uaccess"' \
  "$root/usr/lib/udev/rules.d/70-tavro-programmer.rules"
for name in "${names[@]}"; do
  check "$name's copyright file is not machine-readable GPL-3+" grep -q '^License: GPL-3+' \
    "$root/usr/share/doc/$name/copyright"
done
if [ "$has_app" = 1 ]; then
  check "the 48x48 icon has the wrong size" \
    test "$(identify -format '%w %h' "$root/usr/share/icons/hicolor/48x48/apps/tavro.png")" = "48 48"
  check "the desktop entry does not pass a file: $(grep '^Exec=' "$root/usr/share/applications/tavro.desktop")" \
    grep -qx 'Exec=tavro %f' "$root/usr/share/applications/tavro.desktop"
fi

# --- hardening ---------------------------------------------------------------
hardened() { # hardened BIN WHAT: PIE, RELRO bound now, stack protector, fortified calls
  local bin=$1 header dynamic segments symbols
  header=$(readelf -h "$bin") dynamic=$(readelf -d "$bin") segments=$(readelf -lW "$bin")
  symbols=$(nm -D "$bin")
  case "$2" in
    pie) grep -q 'Type: *DYN' <<<"$header" && grep -q 'FLAGS_1.*PIE' <<<"$dynamic" ;;
    relro) grep -q GNU_RELRO <<<"$segments" && grep -q 'BIND_NOW' <<<"$dynamic" ;;
    stack) grep -q ' __stack_chk_fail' <<<"$symbols" ;;
    fortify) grep -Eq ' __[a-z0-9_]+_chk(@|$)' <<<"$symbols" ;;
  esac
}
for name in "${names[@]}" tavro-virtual-programmer; do
  for what in pie relro stack fortify; do
    check "usr/bin/$name is not hardened: $what" hardened "$root/usr/bin/$name" "$what"
  done
done

# --- validators --------------------------------------------------------------
# Installed files when the package has them, the sources otherwise, so the data
# files are checked in every tree.
desktop="$root/usr/share/applications/tavro.desktop"
metainfo="$root/usr/share/metainfo/io.github.tavro.tavro.metainfo.xml"
[ -e "$desktop" ] || desktop=packaging/tavro.desktop
[ -e "$metainfo" ] || metainfo=packaging/io.github.tavro.tavro.metainfo.xml

if desktop-file-validate "$desktop"; then   # fails on errors only
  pass "desktop-file-validate: accepted $desktop"
else
  fail "desktop-file-validate rejected $desktop"
fi

# appstreamcli exits non-zero on warnings too; only errors fail here.
as_rc=0
as_out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || as_rc=$?
printf '%s\n' "$as_out"
if grep -q '^E:' <<<"$as_out"; then
  fail "appstreamcli found errors in $metainfo"
elif [ "$as_rc" -ne 0 ] && ! grep -Eq '^[WIP]:' <<<"$as_out"; then
  fail "appstreamcli could not validate $metainfo (exit $as_rc)"
else
  pass "appstreamcli: accepted $metainfo"
fi
check "the metainfo's project_license is not GPL-3.0-or-later" \
  grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo"
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' packaging/io.github.tavro.tavro.metainfo.xml | head -1)
check "metainfo's newest release is $release, the package is $version" test "$release" = "$version"
changelog=$(dpkg-parsechangelog -l packaging/debian/changelog -S Version)
check "packaging/debian/changelog's newest entry is $changelog, the package is $version" test "$changelog" = "$version"

for page in "$root"/usr/share/man/man1/*.1.gz; do
  [ -e "$page" ] || continue
  warn=$(MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 "$page" 2>&1 >/dev/null) \
    || fail "man could not format $page"
  check "man page warnings in ${page##*/}: $warn" test -z "$warn"
  check "${page##*/} does not carry version $version" grep -q "^\.TH .*\"tavro $version\"" <(zcat "$page")
done

# --- the programs from the unpacked package ------------------------------------
run_cli() { # run_cli BIN [as-user] ARGS...: prints output, returns the exit status
  local bin=$1 user=$2; shift 2
  if [ -n "$user" ]; then
    runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME=/nonexistent "$bin" "$@" 2>&1
  else
    env -u TAVRO_SIMULATE "$bin" "$@" 2>&1
  fi
}
check_cli() { # check_cli BIN USER: --version and a simulated identify
  local bin=$1 user=$2 who=${2:-$(id -un)} out
  if out=$(run_cli "$bin" "$user" --version); then
    if grep -qF "$version" <<<"$out"; then pass "$bin --version as $who: $out"
    else fail "$bin --version as $who says '$out', not $version"; fi
  else
    fail "$bin --version as $who failed: $out"
  fi
  if out=$(run_cli "$bin" "$user" --simulate=24C02 identify); then
    if grep -q '24C02' <<<"$out"; then pass "$bin --simulate=24C02 identify as $who: $(tr '\n' ' ' <<<"$out")"
    else fail "$bin identify as $who did not name the 24C02: $out"; fi
  else
    fail "$bin --simulate=24C02 identify as $who failed: $out"
  fi
  # A write, read and verify round trip through a simulated chip, in a folder
  # that belongs to the user who runs the program.
  local dir sim
  dir=$(mktemp -d "$scratch/trip.XXXXXX")
  chmod 755 "$dir"
  head -c 512 /dev/urandom >"$dir/in.bin"
  chmod 644 "$dir/in.bin"
  if [ -n "$user" ]; then chown "$user" "$dir"; fi
  sim="--simulate=24C04:$dir/chip.bin"
  if out=$(run_cli "$bin" "$user" "$sim" write "$dir/in.bin") &&
     out=$(run_cli "$bin" "$user" "$sim" read "$dir/out.bin") &&
     out=$(run_cli "$bin" "$user" "$sim" --chip 24C04 verify "$dir/in.bin") &&
     cmp -s "$dir/in.bin" "$dir/out.bin" && cmp -s "$dir/in.bin" "$dir/chip.bin"; then
    pass "$bin write, read, verify of a simulated 24C04 as $who: identical"
  else
    fail "$bin round trip through a simulated 24C04 as $who: $out"
  fi
}
# The desktop program under Xvfb against a simulated 24C02, driven through its
# test channel: it must identify the chip, keep its profile and lock where
# the user's XDG folders say, write nothing into the current directory, and
# close cleanly. Every wait is bounded.
check_app() { # check_app BIN USER
  local bin=$1 user=$2 who=${2:-$(id -un)} dir auto rc=0
  if ! command -v xvfb-run >/dev/null; then
    say "xvfb-run missing: ${bin##*/} not started"
    return
  fi
  dir=$(mktemp -d "$scratch/app.XXXXXX")
  mkdir "$dir/config" "$dir/run" "$dir/cwd" "$dir/home"
  auto=$(auto_folder "$dir")
  chmod 755 "$dir"
  chmod 700 "$dir/run" "$dir/auto"
  if [ -n "$user" ]; then chown -R "$user" "$dir"; fi
  local -a as_user=()
  if [ -n "$user" ]; then as_user=(runuser -u "$user" --); fi
  (cd "$dir/cwd" && exec "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$dir/home" \
      XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/run" TAVRO_AUTOMATION="$auto" \
      GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 \
      timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" "$bin" --simulate=24C02 \
      >"$dir/out.log" 2>&1) &
  auto_attach "$auto" $!
  # The start-up identification may still be on its way: ask until the
  # state shows its result, within bounds.
  if auto_until "$auto" 30 chip=0 pane2=BM2; then
    pass "${bin##*/} as $who: window up, 24C02 identified"
    check "${bin##*/} as $who: no main window title" test -n "$(auto_value title)"
    check "${bin##*/} as $who keeps no single-instance lock in XDG_RUNTIME_DIR" test -n "$(ls -A "$dir/run")"
  elif [ -z "$AUTO_STATE" ]; then
    fail "${bin##*/} as $who gave no state within 30 s: $(cat "$dir/out.log")"
  else
    fail "${bin##*/} as $who did not show the simulated 24C02 as identified: $AUTO_STATE"
  fi
  auto_close "$auto" 60 || rc=$?
  check "${bin##*/} as $who exited with $rc: $(cat "$dir/out.log")" test "$rc" -eq 0
  check "${bin##*/} as $who: profile folder missing or not 0700" \
    test "$(stat -c %a "$dir/config/tavro" 2>/dev/null)" = 700
  check "${bin##*/} as $who wrote into the current directory: $(ls -A "$dir/cwd")" test -z "$(ls -A "$dir/cwd")"
}

unprivileged=""
if [ "$(id -u)" -eq 0 ] && command -v runuser >/dev/null && id nobody >/dev/null 2>&1; then
  unprivileged=nobody
fi

check_cli "$root/usr/bin/tavro-cli" ""
if [ -n "$unprivileged" ]; then check_cli "$root/usr/bin/tavro-cli" "$unprivileged"; fi
if [ "$has_app" = 1 ]; then
  check_app "$root/usr/bin/tavro" ""
  if [ -n "$unprivileged" ]; then check_app "$root/usr/bin/tavro" "$unprivileged"; fi
fi
for name in "${names[@]}" tavro-virtual-programmer; do
  missing=$(ldd "$root/usr/bin/$name" | grep 'not found' || true)
  check "$name misses libraries: $missing" test -z "$missing"
done

# --- dpkg -i, where this machine allows it ---------------------------------------
rule=/usr/lib/udev/rules.d/70-tavro-programmer.rules
if [ "$(id -u)" -ne 0 ]; then
  say "not root: dpkg -i skipped"
elif (dpkg-query -W -f='${Status}\n' "${names[@]}" 2>/dev/null || true) | grep -q 'install ok installed'; then
  say "a tavro package is already installed here: dpkg -i skipped, it is left alone"
else
  installed_by_us=("${names[@]}")
  if dpkg -i "${debs[@]}" >"$scratch/dpkg.log" 2>&1; then
    pass "dpkg -i: installed $(dpkg-query -W -f='${Package} ${Version}  ' "${names[@]}")"
    check "the installed tavro-cli has no udev rule" test -e "$rule"
    [ "$(command -v tavro-cli)" = /usr/bin/tavro-cli ] || say "tavro-cli on PATH is $(command -v tavro-cli)"
    check_cli /usr/bin/tavro-cli ""
    if [ -n "$unprivileged" ]; then check_cli /usr/bin/tavro-cli "$unprivileged"; fi
    if [ "$has_app" = 1 ] && [ -n "$unprivileged" ]; then check_app /usr/bin/tavro "$unprivileged"; fi
    if [ "$has_app" = 1 ]; then
      # The desktop program goes on its own; the rule stays with tavro-cli.
      check "dpkg --purge tavro failed" quiet dpkg --purge tavro
      check "purging tavro took the udev rule" test -e "$rule"
    fi
    check "dpkg --purge ${names[*]} failed" quiet dpkg --purge "${names[@]}"
    installed_by_us=()
    check "the udev rule is left behind after the purge" test ! -e "$rule"
  else
    cat "$scratch/dpkg.log" >&2
    fail "dpkg -i ${debs[*]} failed"
  fi
fi

