#!/usr/bin/env bash
# Builds the Debian package and checks it the way a user meets it: unpacked
# into a scratch root, and installed with dpkg where this machine allows it
# (root, CI), then run as an unprivileged user. Validates the installed desktop
# entry, metainfo and man pages. Leaves the machine as it found it.
#   TAVRO_PKG_BUILD   build directory (default build/pkg)
set -euo pipefail
cd "$(dirname "$0")/../.."
export CI="${CI:-true}" DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
exec </dev/null

BUILD="${TAVRO_PKG_BUILD:-build/pkg}"
JOBS=$(nproc); [ "$JOBS" -le 8 ] || JOBS=8
failures=0
note() { printf 'package: %s\n' "$*"; }
fail() { printf 'package: FAIL: %s\n' "$*" >&2; failures=$((failures + 1)); }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tavro-pkg.XXXXXX")
installed_by_us=0
cleanup() {
  if [ "$installed_by_us" = 1 ]; then
    dpkg --purge tavro >/dev/null || echo "package: could not remove the tavro package" >&2
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT TERM   # so that cleanup runs on these too

# --- build -----------------------------------------------------------------
# Debian's hardening flags, as a distribution build would use them.
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release \
      -DTAVRO_BUILD_TESTS=OFF -DTAVRO_BUILD_BENCH=OFF -DTAVRO_SANITIZE= \
      -DCMAKE_C_FLAGS="$(flags CFLAGS) $(flags CPPFLAGS)" \
      -DCMAKE_CXX_FLAGS="$(flags CXXFLAGS) $(flags CPPFLAGS)" \
      -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" >/dev/null
cmake --build "$BUILD" -j"$JOBS"
rm -f "$BUILD"/tavro_*.deb
(cd "$BUILD" && cpack -G DEB >/dev/null)
debs=("$BUILD"/tavro_*.deb)
[ -f "${debs[0]}" ] || { echo "package: FAIL: cpack made no tavro_*.deb" >&2; exit 1; }
deb=${debs[0]}
note "built $deb"

has_cli=0; has_app=0
[ -x "$BUILD/src/tavro-cli" ] && has_cli=1
[ -x "$BUILD/src/tavro" ] && has_app=1
if [ "$has_cli" = 0 ]; then note "tavro-cli is not built in this tree yet: packaging the data files only"; fi
if [ "$has_app" = 0 ]; then note "the desktop program is not built in this tree yet: no desktop files expected"; fi

# --- package metadata --------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
version=$(field Version)
[ "$(field Package)" = tavro ] || fail "package name is '$(field Package)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer field"
depends=$(field Depends)
note "Depends: $depends"
if [ "$has_cli" = 1 ]; then
  for lib in libc6 libstdc++6 libhidapi-hidraw0; do
    grep -q "\b$lib\b" <<<"$depends" || fail "Depends lacks $lib"
  done
fi
if [ "$has_app" = 1 ]; then
  grep -q 'libwx' <<<"$depends" || fail "Depends lacks the wxWidgets libraries"
fi
ctrl="$scratch/control"
dpkg-deb -e "$deb" "$ctrl"
for script in postinst postrm; do
  [ -x "$ctrl/$script" ] || fail "maintainer script $script missing or not executable"
  sh -n "$ctrl/$script" || fail "maintainer script $script does not parse"
done

# --- contents ----------------------------------------------------------------
root="$scratch/root"
mkdir -p "$root"
dpkg -x "$deb" "$root"
chmod 755 "$scratch" "$root"   # the unprivileged run below reads from here
expect=(usr/lib/udev/rules.d/70-tavro-programmer.rules usr/share/doc/tavro/changelog.gz)
if [ "$has_cli" = 1 ]; then
  expect+=(usr/bin/tavro-cli usr/share/man/man1/tavro-cli.1.gz)
fi
if [ "$has_app" = 1 ]; then
  expect+=(usr/bin/tavro usr/share/man/man1/tavro.1.gz
    usr/share/applications/tavro.desktop
    usr/share/metainfo/io.github.tavro.tavro.metainfo.xml
    usr/share/icons/hicolor/48x48/apps/tavro.png
    usr/share/icons/hicolor/scalable/apps/tavro.svg
    usr/share/locale/en/LC_MESSAGES/tavro.mo)
fi
for f in "${expect[@]}"; do
  [ -e "$root/$f" ] || fail "package lacks /$f"
done
grep -Eq '^[^#]*ATTRS\{idVendor\}=="6677".*ATTRS\{idProduct\}=="0002".*TAG\+="uaccess"' \
     "$root/usr/lib/udev/rules.d/70-tavro-programmer.rules" \
  || fail "udev rule does not tag the programmer with uaccess"
if [ "$has_app" = 1 ]; then
  [ "$(identify -format '%w %h' "$root/usr/share/icons/hicolor/48x48/apps/tavro.png")" = "48 48" ] \
    || fail "48x48 icon has the wrong size"
fi

# --- validators --------------------------------------------------------------
# Installed files when the package has them, the sources otherwise, so the data
# files are checked in every tree.
desktop="$root/usr/share/applications/tavro.desktop"
metainfo="$root/usr/share/metainfo/io.github.tavro.tavro.metainfo.xml"
[ -e "$desktop" ] || desktop=packaging/tavro.desktop
[ -e "$metainfo" ] || metainfo=packaging/io.github.tavro.tavro.metainfo.xml

if desktop-file-validate "$desktop"; then   # fails on errors only
  note "desktop-file-validate: accepted $desktop"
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
  note "appstreamcli: accepted $metainfo"
fi
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' packaging/io.github.tavro.tavro.metainfo.xml | head -1)
[ "$release" = "$version" ] || fail "metainfo's newest release is $release, the package is $version"
changelog=$(dpkg-parsechangelog -l packaging/debian/changelog -S Version)
[ "$changelog" = "$version" ] || fail "packaging/debian/changelog's newest entry is $changelog, the package is $version"

for page in "$root"/usr/share/man/man1/*.1.gz; do
  [ -e "$page" ] || continue
  warn=$(MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 "$page" 2>&1 >/dev/null) \
    || fail "man could not format $page"
  [ -z "$warn" ] || fail "man page warnings in ${page##*/}: $warn"
  zcat "$page" | grep -q "^\.TH .*\"tavro $version\"" || fail "${page##*/} does not carry version $version"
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
    grep -qF "$version" <<<"$out" || fail "$bin --version as $who says '$out', not $version"
    note "$bin --version as $who: $out"
  else
    fail "$bin --version as $who failed: $out"
  fi
  if out=$(run_cli "$bin" "$user" --simulate=24C02 identify); then
    grep -q '24C02' <<<"$out" || fail "$bin identify as $who did not name the 24C02: $out"
    note "$bin --simulate=24C02 identify as $who: $(tr '\n' ' ' <<<"$out")"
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
    note "$bin write, read, verify of a simulated 24C04 as $who: identical"
  else
    fail "$bin round trip through a simulated 24C04 as $who: $out"
  fi
}
# The desktop program under Xvfb against a simulated 24C02, driven through its
# automation folder: it must identify the chip, keep its profile and lock
# where the user's XDG folders say, write nothing into the current directory,
# and close cleanly. Every wait is bounded.
wait_for() { # wait_for SECONDS TEST...: polls TEST until it holds
  local limit=$(($1 * 10)); shift
  while ! "$@"; do
    limit=$((limit - 1))
    [ "$limit" -gt 0 ] || return 1
    sleep 0.1
  done
}
gone() { ! kill -0 "$1" 2>/dev/null; }
check_app() { # check_app BIN USER
  local bin=$1 user=$2 who=${2:-$(id -un)} dir pid rc=0 state
  if ! command -v xvfb-run >/dev/null; then
    note "xvfb-run missing: ${bin##*/} not started"
    return
  fi
  dir=$(mktemp -d "$scratch/app.XXXXXX")
  mkdir "$dir/auto" "$dir/config" "$dir/run" "$dir/cwd" "$dir/home"
  chmod 755 "$dir"
  chmod 700 "$dir/run"
  if [ -n "$user" ]; then chown -R "$user" "$dir"; fi
  local -a as_user=()
  if [ -n "$user" ]; then as_user=(runuser -u "$user" --); fi
  (cd "$dir/cwd" && exec "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$dir/home" \
      XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/run" TAVRO_AUTOMATION="$dir/auto" \
      GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 \
      timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" "$bin" --simulate=24C02 \
      >"$dir/out.log" 2>&1) &
  pid=$!
  request() { printf '%s\n' "$1" >"$dir/auto/in.tmp" && chmod 644 "$dir/auto/in.tmp" && mv "$dir/auto/in.tmp" "$dir/auto/in"; }
  # The start-up identification may still be on its way: ask again until
  # the state shows its result, within bounds.
  local tries=0 answered=0 settled=0
  while [ "$tries" -lt 20 ]; do
    tries=$((tries + 1))
    rm -f "$dir/auto/state"
    request state
    wait_for 30 test -s "$dir/auto/state" || break
    answered=1
    state=$(cat "$dir/auto/state")
    if grep -qx 'chip=0' <<<"$state" && grep -qx 'pane2=BM2' <<<"$state"; then settled=1; break; fi
    sleep 0.2
  done
  if [ "$answered" = 0 ]; then
    fail "${bin##*/} as $who gave no state within 30 s: $(cat "$dir/out.log")"
  elif [ "$settled" = 0 ]; then
    fail "${bin##*/} as $who did not show the simulated 24C02 as identified: $state"
  else
    grep -q '^title=.' <<<"$state" || fail "${bin##*/} as $who: no main window title"
    [ -n "$(ls -A "$dir/run")" ] || fail "${bin##*/} as $who keeps no single-instance lock in XDG_RUNTIME_DIR"
    note "${bin##*/} as $who: window up, 24C02 identified, lock in XDG_RUNTIME_DIR"
  fi
  request close
  if wait_for 60 gone "$pid"; then
    wait "$pid" || rc=$?
    [ "$rc" -eq 0 ] || fail "${bin##*/} as $who exited with $rc: $(cat "$dir/out.log")"
  else
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    fail "${bin##*/} as $who did not close within 60 s"
  fi
  [ "$(stat -c %a "$dir/config/tavro" 2>/dev/null)" = 700 ] \
    || fail "${bin##*/} as $who: profile folder $dir/config/tavro missing or not 0700"
  [ -z "$(ls -A "$dir/cwd")" ] || fail "${bin##*/} as $who wrote into the current directory: $(ls -A "$dir/cwd")"
}

unprivileged=""
if [ "$(id -u)" -eq 0 ] && command -v runuser >/dev/null && id nobody >/dev/null 2>&1; then
  unprivileged=nobody
fi

if [ "$has_cli" = 1 ]; then
  check_cli "$root/usr/bin/tavro-cli" ""
  if [ -n "$unprivileged" ]; then check_cli "$root/usr/bin/tavro-cli" "$unprivileged"; fi
fi
if [ "$has_app" = 1 ]; then
  check_app "$root/usr/bin/tavro" ""
  if [ -n "$unprivileged" ]; then check_app "$root/usr/bin/tavro" "$unprivileged"; fi
fi
for bin in "$root/usr/bin/tavro" "$root/usr/bin/tavro-cli"; do
  [ -e "$bin" ] || continue
  missing=$(ldd "$bin" | grep 'not found' || true)
  [ -z "$missing" ] || fail "${bin##*/} misses libraries: $missing"
done

# --- dpkg -i, where this machine allows it ---------------------------------------
if [ "$(id -u)" -ne 0 ]; then
  note "not root: dpkg -i skipped"
elif dpkg-query -W -f='${Status}' tavro 2>/dev/null | grep -q 'install ok installed'; then
  note "a tavro package is already installed here: dpkg -i skipped, it is left alone"
else
  if dpkg -i "$deb" >"$scratch/dpkg.log" 2>&1; then
    installed_by_us=1
    note "dpkg -i: installed $(dpkg-query -W -f='${Package} ${Version}' tavro)"
    [ -e /usr/lib/udev/rules.d/70-tavro-programmer.rules ] || fail "installed package has no udev rule"
    if [ "$has_cli" = 1 ]; then
      [ "$(command -v tavro-cli)" = /usr/bin/tavro-cli ] || note "tavro-cli on PATH is $(command -v tavro-cli)"
      check_cli /usr/bin/tavro-cli ""
      if [ -n "$unprivileged" ]; then check_cli /usr/bin/tavro-cli "$unprivileged"; fi
    fi
    if [ "$has_app" = 1 ] && [ -n "$unprivileged" ]; then check_app /usr/bin/tavro "$unprivileged"; fi
    dpkg --purge tavro >/dev/null 2>&1 || fail "dpkg --purge tavro failed"
    installed_by_us=0
    [ ! -e /usr/lib/udev/rules.d/70-tavro-programmer.rules ] || fail "udev rule left behind after purge"
  else
    cat "$scratch/dpkg.log" >&2
    fail "dpkg -i $deb failed"
    if dpkg-query -W tavro >/dev/null 2>&1; then installed_by_us=1; fi
  fi
fi

if [ "$failures" -ne 0 ]; then
  echo "package: $failures check(s) failed" >&2
  exit 1
fi
note "all package checks passed"
