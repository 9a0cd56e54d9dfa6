#!/usr/bin/env bash
# The README's two commands on a fresh clone: each in its own `git clone` of
# this repository's committed state in a temporary folder, timed from the
# first step to the last. The packages should already be installed, else
# their download and install is timed too. Without a terminal or display the
# viewer that `make run` starts ends at once with status 2, after the build.
#   bash bench/fresh_clone.sh [JOBS]
set -euo pipefail
jobs=${1:-$(nproc)}
source=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
echo "$(git -C "$source" log --oneline -1); $(nproc) cores; load $(cut -d' ' -f1-3 /proc/loadavg)"
for command in run test; do
  scratch=$(mktemp -d)
  git clone -q "$source" "$scratch/morvik"
  start=$(date +%s.%N)
  status=0
  (cd "$scratch/morvik" && make "$command" JOBS="$jobs" </dev/null >"$scratch/log" 2>&1) || status=$?
  end=$(date +%s.%N)
  compiled=$(grep -c "Building C" "$scratch/log" || true)
  if [ "$command" = run ] && [ "$status" -ne 0 ] &&
     grep -q "no terminal or display" "$scratch/log"; then
    status=0
  fi
  printf 'make %s JOBS=%s: %.1f s, %s files compiled, status %s\n' \
    "$command" "$jobs" "$(awk "BEGIN { print $end - $start }")" "$compiled" "$status"
  if [ "$status" -ne 0 ]; then
    cp "$scratch/log" "make-$command.log"
    echo "  its output is in make-$command.log"
  fi
  rm -rf "$scratch"
done
