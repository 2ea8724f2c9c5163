# SPDX-License-Identifier: GPL-3.0-or-later
# The shell's client of the desktop program's test channel (TAVRO_AUTOMATION,
# served by src/app/Automation.cpp; its lines are listed in Automation.h),
# sourced by the scripts/test.d steps and bench/app_desktop.sh. The wx tests
# in tests/gui speak the same way from C++ (app_harness.h).
#
# The channel is a folder of the user's own that no one else may write
# (0700), its files 0600: lines go in as <folder>/in, written whole and then
# renamed into place; the program takes the file (removes it) and answers
# "state" by replacing <folder>/state, whose last line "end=SEQ" matches its
# first "seq=SEQ" once it is whole. Every wait here is bounded and ends early
# when the program has gone.
#
#   auto_folder PARENT          makes a fresh channel folder below PARENT, prints it
#   auto_attach DIR PID         the program serving DIR is PID (waits end when it goes)
#   auto_send DIR LINE...       hands the lines over, waits until they are taken
#   auto_query DIR              asks for the state and waits for a newer one than the
#                               last seen; it is kept in AUTO_STATE
#   auto_value KEY              KEY's value in AUTO_STATE ("" when missing)
#   auto_until DIR SECONDS KEY=VALUE...
#                               queries until every KEY=VALUE holds
#   auto_close DIR [SECONDS]    sends "close" and waits for the program to end;
#                               returns its exit status (killed: 124)
#
# AUTO_TIMEOUT bounds one hand-over and one answer (seconds, default 60: a
# program under Wine can take long), AUTO_POLL is the time between two looks
# (default 0.02 s; the program itself looks every 20 ms).

AUTO_TIMEOUT=${AUTO_TIMEOUT:-60}
AUTO_POLL=${AUTO_POLL:-0.02}
AUTO_STATE=""
declare -gA AUTO_SEQ=() AUTO_PID=()

auto_folder() {
  local dir
  dir=$(mktemp -d "$1/auto.XXXXXX")   # 0700
  AUTO_SEQ[$dir]=0
  printf '%s\n' "$dir"
}

auto_attach() { AUTO_PID[$1]=$2 AUTO_SEQ[$1]=0; }

# True while the program serving DIR runs (or none was attached).
auto_running() {
  local pid=${AUTO_PID[${1:-.}]:-}
  [ -z "$pid" ] || kill -0 "$pid" 2>/dev/null
}

# auto_poll DIR SECONDS TEST...: polls TEST until it holds; false when the
# time is up or the program has ended.
auto_poll() {
  local dir=$1 limit
  limit=$(awk -v s="$2" -v p="$AUTO_POLL" 'BEGIN { printf "%d", s / p + 1 }')
  shift 2
  until "$@"; do
    limit=$((limit - 1))
    [ "$limit" -gt 0 ] && auto_running "$dir" || return 1
    sleep "$AUTO_POLL"
  done
}

auto_send() {
  local dir=$1 owner
  shift
  auto_poll "$dir" "$AUTO_TIMEOUT" test ! -e "$dir/in" || return 1
  (umask 077 && printf '%s\n' "$@" >"$dir/in.tmp") || return 1
  # A program run as another user (root testing an unprivileged one) must
  # own what it is handed, as it owns the folder.
  owner=$(stat -c %u "$dir")
  [ "$owner" = "$(id -u)" ] || chown "$owner" "$dir/in.tmp" || return 1
  mv "$dir/in.tmp" "$dir/in" || return 1
  auto_poll "$dir" "$AUTO_TIMEOUT" test ! -e "$dir/in"
}

# The state file read whole (the program writes it with Windows' line ends
# under Wine); false while it is missing or part-written.
auto_read_whole() {
  local text seq end
  [ -f "$1/state" ] || return 1
  text=$(tr -d '\r' <"$1/state" 2>/dev/null) || return 1
  seq=$(sed -n 's/^seq=//p' <<<"$text")
  end=$(sed -n 's/^end=//p' <<<"$text")
  [ -n "$seq" ] && [ "$seq" = "$end" ] && [ "$seq" -ge "$2" ] 2>/dev/null || return 1
  AUTO_STATE=$text
  AUTO_SEQ[$1]=$seq
}

auto_query() {
  local dir=$1 want=$((${AUTO_SEQ[$1]:-0} + 1))
  AUTO_STATE=""
  auto_send "$dir" state || return 1
  auto_poll "$dir" "$AUTO_TIMEOUT" auto_read_whole "$dir" "$want"
}

auto_value() { sed -n "s/^$1=//p" <<<"$AUTO_STATE" | head -n 1; }

auto_holds() {
  local pair
  for pair in "$@"; do
    [ "$(auto_value "${pair%%=*}")" = "${pair#*=}" ] || return 1
  done
}

auto_until() {
  local dir=$1 end=$((SECONDS + $2))
  shift 2
  while :; do
    auto_query "$dir" && auto_holds "$@" && return 0
    [ "$SECONDS" -lt "$end" ] && auto_running "$dir" || return 1
    sleep 0.1
  done
}

auto_gone() { ! kill -0 "$1" 2>/dev/null; }

auto_close() {
  local dir=$1 limit=${2:-$AUTO_TIMEOUT} pid=${AUTO_PID[$1]:-} rc=0
  auto_send "$dir" close || true
  [ -n "$pid" ] || return 0
  if auto_poll "" "$limit" auto_gone "$pid"; then
    wait "$pid" || rc=$?
  else
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rc=124
  fi
  return "$rc"
}
