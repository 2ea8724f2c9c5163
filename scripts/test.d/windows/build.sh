# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows step's build: wxWidgets for Windows (scripts/build-wxmsw,
# cached outside the clone), then the whole tree with mingw-w64, and the
# programs' imports. Sourced by 60-windows.sh.

check_tools() {
  local tool
  for tool in x86_64-w64-mingw32-g++-posix wineserver wineboot Xvfb import makensis unzip; do
    command -v "$tool" >/dev/null || fatal "$tool missing (scripts/install-deps installs it)"
  done
  WINE=/usr/lib/wine/wine64
  [ -x "$WINE" ] || WINE=$(command -v wine64 || command -v wine || true)
  [ -n "$WINE" ] || fatal "no wine loader found"
  RUN=("$ROOT/scripts/wine-run" "$WINE")
}

build_wxmsw() {
  WXPREFIX=$("$ROOT/scripts/build-wxmsw" | tail -n1)
  [ -x "$WXPREFIX/bin/wx-config" ] || fatal "no wxWidgets for Windows"
}

build_tree() {
  say "configure and build ($BUILD)"
  cmake -S . -B "$BUILD" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-mingw64.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DTAVRO_BUILD_BENCH=OFF -DTAVRO_WITH_WX=ON \
        -DwxWidgets_CONFIG_EXECUTABLE="$WXPREFIX/bin/wx-config" >/dev/null
  cmake --build "$BUILD" -j"$JOBS" || fatal "the build failed"
  CLI="$ROOT/$BUILD/src/tavro-cli.exe"
  APP="$ROOT/$BUILD/src/tavro.exe"
  [ -f "$CLI" ] || fatal "tavro-cli.exe was not built"
  [ -f "$APP" ] || fatal "tavro.exe was not built"
}

# Nothing but Windows' own libraries may be needed at run time.
check_imports() {
  local exe deps dll foreign
  for exe in "$CLI" "$APP"; do
    deps=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
    foreign=""
    for dll in $deps; do
      case "$dll" in
        kernel32.dll|user32.dll|advapi32.dll|msvcrt.dll|setupapi.dll|hid.dll|ws2_32.dll|shell32.dll|ole32.dll|ucrtbase.dll|api-ms-win-*) ;;
        gdi32.dll|comctl32.dll|comdlg32.dll|oleaut32.dll|winspool.drv|winmm.dll|version.dll|shlwapi.dll|uxtheme.dll|oleacc.dll|rpcrt4.dll|imm32.dll|msimg32.dll|uuid.dll) ;;
        *) foreign="$foreign $dll" ;;
      esac
    done
    check "${exe##*/} needs$foreign" test -z "$foreign"
    say "${exe##*/} imports only: $(echo $deps)"
  done
}
