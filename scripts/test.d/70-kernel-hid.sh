#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The programmer link through the real Linux HID stack: boots Debian's own
# kernel in a QEMU guest (software emulation, no KVM: a nested guest hangs
# here), where tavro-virtual-programmer makes programmers through /dev/uhid
# and tavro-cli reaches them through hidraw and the hidapi backend. The
# guest runs scripts/kernel-hid/cases.sh and prints one line per case on its
# serial console; this step counts them.
#   TAVRO_KHID_BUILD   the build whose programs go into the guest (default build/test)
#   TAVRO_CACHE        where the kernel package is kept, by version
#                      (default ${XDG_CACHE_HOME:-~/.cache}/tavro)
#   TAVRO_TEST_TALLY   file that gets this step's count: "PASSED FAILED kernel-hid"
set -euo pipefail
cd "$(dirname "$0")/../.."
exec </dev/null
ROOT=$PWD
BUILD=${TAVRO_KHID_BUILD:-build/test}
CACHE=${TAVRO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tavro}
BOOT_SECONDS=${TAVRO_KHID_SECONDS:-330}

say() { printf -- '--- kernel-hid: %s\n' "$*"; }
passed=0 failures=0 work=""
finish() {
  local rc=$?
  [ -z "$work" ] || rm -rf "$work"
  [ "$rc" -eq 0 ] || [ "$failures" -gt 0 ] || failures=1
  [ -z "${TAVRO_TEST_TALLY:-}" ] || echo "$passed $failures kernel-hid" >>"$TAVRO_TEST_TALLY"
}
trap finish EXIT
trap 'exit 130' INT TERM

[ "$(uname -s)" = Linux ] || { say "skipped: not Linux"; exit 0; }
QEMU=$(command -v qemu-system-x86_64 || true)
BUSYBOX=$(command -v busybox || true)
[ -n "$QEMU" ] || { say "FAILED: qemu-system-x86_64 missing (scripts/install-deps --test)"; exit 1; }
[ -n "$BUSYBOX" ] && file -L "$BUSYBOX" | grep -q 'statically linked' ||
  BUSYBOX=/bin/busybox
file -L "$BUSYBOX" | grep -q 'statically linked' ||
  { say "FAILED: no static busybox (busybox-static)"; exit 1; }

CLI=$ROOT/$BUILD/src/tavro-cli
VP=$(find "$ROOT/$BUILD/src" -name tavro-virtual-programmer -type f -perm -u+x | head -n1)
[ -x "$CLI" ] && [ -n "$VP" ] || { say "FAILED: tavro-cli or tavro-virtual-programmer not built in $BUILD"; exit 1; }

# ---- the kernel: Debian's current one, fetched once per version ---------
pkg=$(apt-cache depends linux-image-amd64 2>/dev/null | sed -n 's/^ *Depends: \(linux-image-[^ ]*-amd64\)$/\1/p' | head -n1)
[ -n "$pkg" ] || { say "FAILED: no linux-image-amd64 in the package lists (apt-get update)"; exit 1; }
ver=$(apt-cache policy "$pkg" | sed -n 's/^ *Candidate: //p')
KDIR=$CACHE/kernel-$pkg-$ver
if [ ! -f "$KDIR/vmlinuz" ]; then
  say "fetching $pkg $ver"
  stage=$(mktemp -d "$CACHE.kernel.XXXXXX" 2>/dev/null || { mkdir -p "$CACHE"; mktemp -d "$CACHE/kernel.XXXXXX"; })
  (cd "$stage" && apt-get download "$pkg=$ver" >/dev/null 2>&1) || { rm -rf "$stage"; say "FAILED: apt-get download $pkg"; exit 1; }
  dpkg-deb -x "$stage"/*.deb "$stage/x"
  mkdir -p "$stage/keep/mod"
  cp "$stage"/x/boot/vmlinuz-* "$stage/keep/vmlinuz"
  for m in hid uhid hid-generic; do
    cp "$(find "$stage/x/lib/modules" -path "*/drivers/hid/$m.ko*" | head -n1)" "$stage/keep/mod/$m.ko"
  done
  mkdir -p "$CACHE"
  rm -rf "$KDIR"
  mv "$stage/keep" "$KDIR"
  rm -rf "$stage"
fi
for m in hid uhid hid-generic; do
  case "$(file -b "$KDIR/mod/$m.ko")" in
    *ELF*) ;;
    *) say "FAILED: $m.ko is not a plain module (compressed modules are not handled)"; exit 1 ;;
  esac
done

# ---- the initramfs: busybox, the modules, both programs and their libraries
work=$(mktemp -d "${TMPDIR:-/tmp}/tavro-khid.XXXXXX")
root=$work/root
mkdir -p "$root"/{bin,dev,proc,sys,tmp,mod,etc}
cp "$BUSYBOX" "$root/bin/busybox"
cp "$KDIR"/mod/*.ko "$root/mod/"
cp "$CLI" "$root/bin/tavro-cli"
cp "$VP" "$root/bin/tavro-virtual-programmer"
cp scripts/kernel-hid/init "$root/init"
cp scripts/kernel-hid/cases.sh "$root/cases.sh"
chmod +x "$root/init"
for exe in "$CLI" "$VP"; do
  { ldd "$exe" 2>/dev/null || true; } | { grep -oE '/[^ ]+' || true; } | while read -r lib; do
    mkdir -p "$root$(dirname "$lib")"
    cp -L "$lib" "$root$lib"
  done
done
(cd "$root" && find . | "$BUSYBOX" cpio -o -H newc 2>/dev/null | gzip -1) >"$work/initrd.gz"

# ---- boot, bounded; the console is the result ----------------------------
say "booting $pkg $ver under QEMU (TCG), at most $BOOT_SECONDS s"
started=$(date +%s)
rc=0
timeout -k 5 "$BOOT_SECONDS" "$QEMU" -accel tcg -m 768 -smp 1 -nographic -no-reboot \
  -kernel "$KDIR/vmlinuz" -initrd "$work/initrd.gz" \
  -append "console=ttyS0 quiet panic=-1 rdinit=/init" >"$work/console" 2>&1 || rc=$?
took=$(( $(date +%s) - started ))
# The console's first line carries the firmware's terminal codes before it.
tr -d '\r' <"$work/console" | sed -n 's/^.*\(CASE \|GUEST\)/\1/p' | sed 's/^/    /' || true
passed=$(tr -d '\r' <"$work/console" | grep -c '^CASE PASS ' || true)
failures=$(tr -d '\r' <"$work/console" | grep -c '^CASE FAIL ' || true)
if ! tr -d '\r' <"$work/console" | grep -q '^CASES DONE'; then
  say "FAILED: the guest did not finish its cases (exit $rc after $took s); its last lines:"
  tr -d '\r' <"$work/console" | tail -n 25 | sed 's/^/    /'
  failures=$((failures + 1))
fi
say "$passed passed, $failures failed in $took s"
[ "$failures" -eq 0 ]
