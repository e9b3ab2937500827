# SPDX-License-Identifier: MIT
# What the shell tools share; each sources this first thing. It puts the tool in the repository's
# root, where every path below is taken from.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

# Build and test jobs: KESTRAWING_JOBS (which tools/run-tests -j sets for every tool it runs), or
# one per core.
kw_jobs() { echo "${KESTRAWING_JOBS:-$(nproc)}"; }

# Wine as the tools and tests run it: quiet, and without the Mono and Gecko installers a new
# prefix would otherwise offer, which nothing here uses.
kw_wine_environment() {
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
}

# kw_build PRESET [TARGET...]: configures the preset (quietly) and builds it, or only TARGETs.
kw_build() {
  local preset=$1
  shift
  local targets=()
  [ $# -eq 0 ] || targets=(--target "$@")
  kw_forget_other_generator "build/$preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(kw_jobs)" "${targets[@]}"
}

# kw_forget_other_generator FOLDER: a build folder of ours that an older checkout configured for
# Make is configured afresh for Ninja, which CMake refuses to do over it. Only CMake's own record
# of the configuration goes; what was built stays until Ninja builds it again.
kw_forget_other_generator() {
  local cache=$1/CMakeCache.txt
  [ -f "$cache" ] || return 0
  grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$cache" && return 0
  echo "$1 was configured for another build tool than Ninja: configuring it again" >&2
  rm -rf "$cache" "$1/CMakeFiles"
}

# kw_build_progress LOGS LABEL:PID...: until every PID has ended, shows each one's progress every
# few seconds: a build's last percentage in LOGS/LABEL, or whether it still runs. On a terminal
# the line is rewritten in place.
kw_build_progress() {
  local logs=$1 began=$SECONDS job label pid percent line running
  shift
  while true; do
    running=no
    line=""
    for job in "$@"; do
      label=${job%:*}
      pid=${job##*:}
      if kw_still_running "$pid"; then
        running=yes
        # Ninja's progress: [DONE/ALL] at the start of a line.
        percent=$(grep -o '^\[[0-9]*/[0-9]*\]' "$logs/$label" 2>/dev/null | tail -n 1 |
          awk -F'[][/]' '$3 > 0 { printf "%d%%", 100 * $2 / $3 }' || true)
        line="$line, $label ${percent:-running}"
      else
        line="$line, $label finished"
      fi
    done
    line="  $((SECONDS - began)) s: ${line#, }"
    if [ -t 1 ]; then printf '\r%-100s' "$line"; else echo "$line"; fi
    [ "$running" = yes ] || break
    sleep 5
  done
  if [ -t 1 ]; then echo; fi
}

# kw_still_running PID: whether the process runs yet (not ended, nor ended and not yet collected).
kw_still_running() {
  local state
  state=$(sed 's/.*) \(.\).*/\1/' "/proc/$1/stat" 2>/dev/null) && [ "$state" != Z ]
}

# kw_side_by_side LABEL COMMAND [LABEL COMMAND...]: runs every COMMAND (a line of shell) at once,
# each with its output kept apart; as each ends, prints its label, whether it passed and when,
# and then its output whole, so that no two outputs interleave. Fails, once all have ended, if
# any failed.
kw_side_by_side() {
  local logs began=$SECONDS index=0 pid status
  local labels=() failed=()
  local -A index_of=()
  logs=$(mktemp -d)
  echo "== $(($# / 2)) jobs side by side; each one's output follows as it ends"
  while [ $# -ge 2 ]; do
    labels+=("$1")
    (eval "$2") >"$logs/$index" 2>&1 </dev/null &
    index_of[$!]=$index
    echo "== $1: started"
    index=$((index + 1))
    shift 2
  done
  while [ ${#index_of[@]} -gt 0 ]; do
    # Until one more has ended; bash may already have collected others, whose statuses `wait PID`
    # still gives.
    wait -n 2>/dev/null || true
    for pid in "${!index_of[@]}"; do
      kw_still_running "$pid" && continue
      status=0
      wait "$pid" || status=$?
      index=${index_of[$pid]}
      unset "index_of[$pid]"
      if [ "$status" -eq 0 ]; then
        echo "== ${labels[index]}: passed, $((SECONDS - began)) s after the start"
      else
        echo "== ${labels[index]}: FAILED with exit status $status, $((SECONDS - began)) s after the start"
        failed+=("${labels[index]}")
      fi
      cat "$logs/$index"
    done
  done
  rm -rf "$logs"
  if [ ${#failed[@]} -gt 0 ]; then
    echo "failed: ${failed[*]} (each one's output is above, after its FAILED line)" >&2
    return 1
  fi
}

# kw_is_count VALUE MAX: whether VALUE is a whole number from 1 to MAX. Nine digits at most, so
# bash's 64-bit arithmetic never wraps.
kw_is_count() {
  [[ $1 =~ ^[1-9][0-9]{0,8}$ ]] && (($1 <= $2))
}

# The scenarios the repository ships, which the demo runs and the tests check.
kw_shipped_scenarios=(preview/bench/scenarios/*.json)

# kw_help USAGE ARG...: prints USAGE and ends the tool, changing nothing, when the first argument
# asks for help.
kw_help() {
  local usage=$1
  shift
  case "${1-}" in
    -h | --help)
      echo "$usage"
      exit 0
      ;;
  esac
}

# kw_disk_use FOLDER...: how much disk each folder takes, and each folder in it.
kw_disk_use() {
  local folder part
  echo "disk used:"
  for folder in "$@"; do
    [ -d "$folder" ] || continue
    for part in "$folder" "$folder"/*/; do
      [ ! -d "$part" ] || du -sh "$part" | sed 's/^/  /'
    done
  done
}
