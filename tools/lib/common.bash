# SPDX-License-Identifier: MIT
# What the shell tools share; each sources this first thing. It puts the tool in the repository's
# root, where every path below is taken from.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."

# Build and test jobs: one per core.
kw_jobs() { nproc; }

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
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(kw_jobs)" "${targets[@]}"
}

# kw_is_count VALUE MAX: whether VALUE is a whole number from 1 to MAX. Nine digits at most, so
# bash's 64-bit arithmetic never wraps.
kw_is_count() {
  [[ $1 =~ ^[1-9][0-9]{0,8}$ ]] && (($1 <= $2))
}

# The scenarios the repository ships, which the demo runs and the tests check.
kw_shipped_scenarios=(bench/scenarios/*.json)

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
