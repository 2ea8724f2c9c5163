#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# make-ico.sh: makes packaging/icons/tavro.ico, the Windows programs' icon,
# from the project's pictures: 16, 24, 32 and 256 px rendered from
# packaging/icons/tavro.svg (through gdk-pixbuf's SVG loader, librsvg), 48 px
# the hand-hinted packaging/icons/tavro-48.png. The icon is committed, so a
# build needs neither; run this again when a picture changes.
# Needs: gcc, libgdk-pixbuf-2.0-0 with librsvg2-common (no headers: the two
# calls are declared here), imagemagick.
set -euo pipefail
cd "$(dirname "$0")/../.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat >"$tmp/render.c" <<'C'
#include <stdio.h>
#include <stdlib.h>
typedef struct { unsigned domain; int code; char* message; } GError;
void* gdk_pixbuf_new_from_file_at_size(const char*, int, int, GError**);
int gdk_pixbuf_save(void*, const char*, const char*, GError**, ...);
int main(int argc, char** argv) {
  GError* error = NULL;
  int size = atoi(argv[2]);
  void* image = gdk_pixbuf_new_from_file_at_size(argv[1], size, size, &error);
  if (image == NULL || !gdk_pixbuf_save(image, argv[3], "png", &error, NULL)) {
    fprintf(stderr, "render: %s\n", error ? error->message : "failed");
    return 1;
  }
  return 0;
}
C
lib=$(ls /usr/lib/*/libgdk_pixbuf-2.0.so.0 | head -n1)
gcc -o "$tmp/render" "$tmp/render.c" "$lib"
for size in 16 24 32 256; do
  "$tmp/render" packaging/icons/tavro.svg "$size" "$tmp/$size.png"
done
cp packaging/icons/tavro-48.png "$tmp/48.png"
# ImageMagick stores the 256 px image as PNG and the small ones as bitmaps,
# as Windows expects them.
convert "$tmp/16.png" "$tmp/24.png" "$tmp/32.png" "$tmp/48.png" "$tmp/256.png" packaging/icons/tavro.ico
identify packaging/icons/tavro.ico
