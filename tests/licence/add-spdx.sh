#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/add-spdx on a small tree: the line lands after a shebang and before
# "#pragma once", in the comment form of each language, nowhere else; a second
# run changes nothing; --check finds a file without it and then passes.
set -euo pipefail
ADD=${1:?usage: add-spdx.sh PATH-TO-add-spdx}
tree=$(mktemp -d "${TMPDIR:-/tmp}/tavro-spdx.XXXXXX")
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree"/{src/a,scripts,cmake,fuzz/corpus/x,tests/data}
printf '#pragma once\nint f();\n' >"$tree/src/a/A.h"
printf '#include "A.h"\n' >"$tree/src/a/A.cpp"
printf '#!/usr/bin/env bash\necho hi\n' >"$tree/scripts/tool"
printf 'set(X 1)\n' >"$tree/cmake/X.cmake"
printf 'add_subdirectory(src)\n' >"$tree/CMakeLists.txt"
printf '// SPDX-License-Identifier: GPL-3.0-or-later\n#pragma once\n' >"$tree/src/a/B.h"
printf 'seed' >"$tree/fuzz/corpus/x/seed"
printf 'data\n' >"$tree/tests/data/dump.bin"
chmod +x "$tree/scripts/tool"

fail() { echo "add-spdx test: $*" >&2; exit 1; }
want() { # want FILE EXPECTED-CONTENT
  [ "$(cat "$tree/$1")" = "$(printf "$2")" ] || fail "$1 is now: $(cat "$tree/$1")"
}

if bash "$ADD" --check "$tree" >/dev/null; then fail "--check passed a tree without the lines"; fi
bash "$ADD" "$tree" >/dev/null
want src/a/A.h '// SPDX-License-Identifier: GPL-3.0-or-later\n#pragma once\nint f();'
want src/a/A.cpp '// SPDX-License-Identifier: GPL-3.0-or-later\n#include "A.h"'
want scripts/tool '#!/usr/bin/env bash\n# SPDX-License-Identifier: GPL-3.0-or-later\necho hi'
want cmake/X.cmake '# SPDX-License-Identifier: GPL-3.0-or-later\nset(X 1)'
want CMakeLists.txt '# SPDX-License-Identifier: GPL-3.0-or-later\nadd_subdirectory(src)'
want src/a/B.h '// SPDX-License-Identifier: GPL-3.0-or-later\n#pragma once'
want fuzz/corpus/x/seed 'seed'
want tests/data/dump.bin 'data'
[ -x "$tree/scripts/tool" ] || fail "the script lost its executable bit"

before=$(cd "$tree" && find . -type f -exec md5sum {} + | sort)
[ -z "$(bash "$ADD" "$tree")" ] || fail "a second run changed files"
after=$(cd "$tree" && find . -type f -exec md5sum {} + | sort)
[ "$before" = "$after" ] || fail "a second run changed files"
bash "$ADD" --check "$tree" >/dev/null || fail "--check fails after the insertion"
echo "add-spdx test: passed"
