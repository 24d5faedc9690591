#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every fuzz target of a build folder, each on a scratch copy of its committed seed corpus
# (fuzz/corpus/<name>), so the seeds in the repository stay as they are. The parsers' targets run
# a number of executions (RUNS_PER_PARSER, a million by default: far fewer let rare inputs
# through), on inputs of at most 1 KiB (several lines of the 255 bytes that count; longer
# inputs only slow them down), bounded by a generous time in case a machine is very slow; the
# whole-run target, about a hundred times slower per input, runs for SECONDS. A crash, a leak, a
# broken property or a hung input fails the run; its input is kept in <build>/fuzz-artifacts/.
# Usage: fuzz/run-all.sh BUILD_DIR SECONDS [RUNS_PER_PARSER]
#
# With --merge, fuzzes nothing: for each target, libFuzzer's -merge=1 keeps in OUT_DIR/<name> the
# smallest set of inputs from the grown scratch corpus and the seeds that covers what they cover
# together, for picking new seeds by hand. Usage: fuzz/run-all.sh --merge BUILD_DIR OUT_DIR
set -euo pipefail

if [[ ${1:-} == --merge ]]; then
  build=$2
  merge_into=$3
else
  build=$1
  seconds=$2
  runs=${3:-1000000}
  merge_into=
fi
parser_time_cap=1200
timed_targets=" run "
source_dir=$(cd "$(dirname "$0")" && pwd)
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"

shopt -s nullglob
targets=("$build"/fuzz/*_fuzz)
if [[ ${#targets[@]} -eq 0 ]]; then
  echo "no fuzz targets in $build/fuzz" >&2
  exit 1
fi

for target in "${targets[@]}"; do
  name=$(basename "$target" _fuzz)
  scratch="$build/fuzz-corpus/$name"
  mkdir -p "$scratch"
  if [[ -n $merge_into ]]; then
    mkdir -p "$merge_into/$name"
    echo "== merging $name into $merge_into/$name"
    "$target" -merge=1 -timeout=10 -rss_limit_mb=2048 "$merge_into/$name" "$scratch" \
      "$source_dir/corpus/$name" 2>"$build/fuzz-merge-$name.log" || {
      tail -n 30 "$build/fuzz-merge-$name.log" >&2
      echo "merging $name failed" >&2
      exit 1
    }
    continue
  fi
  if [[ $timed_targets == *" $name "* ]]; then
    bound=(-max_total_time="$seconds")
    echo "== fuzzing $name for ${seconds}s"
  else
    bound=(-runs="$runs" -max_len=1024 -max_total_time="$parser_time_cap")
    echo "== fuzzing $name for $runs executions"
  fi
  "$target" "${bound[@]}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$name-" "$scratch" "$source_dir/corpus/$name" 2>"$build/fuzz-$name.log" || {
    tail -n 60 "$build/fuzz-$name.log" >&2
    echo "fuzz target $name failed; its input is in $artifacts" >&2
    exit 1
  }
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ +DONE)' "$build/fuzz-$name.log" || true
done
