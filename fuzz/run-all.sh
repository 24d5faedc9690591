#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every fuzz target of a build folder, each on a scratch copy of its committed seed corpus
# (fuzz/corpus/<name>), so the seeds in the repository stay as they are. The parsers' targets run
# a number of executions (RUNS_PER_PARSER, a million by default: far fewer let rare inputs
# through), on inputs of at most 1 KiB (several lines of the 255 bytes that count; longer
# inputs only slow them down), bounded by a generous time per process in case a machine is very
# slow; the whole-run target, about a hundred times slower per input, runs for SECONDS.
#
# The targets run side by side, at most JOBS libFuzzer processes at once (--jobs, by default
# every core). A parser's executions are split into processes of at most CHUNK executions
# (--chunk, 250000 by default; 0 keeps one process per target), each with a seed of its own and
# all growing the target's one scratch corpus, so the total is never below RUNS_PER_PARSER. The
# split is the same on every machine; the number of cores decides only how many run at once.
#
# A crash, a leak, a broken property or a hung input fails the run: no further process starts,
# those running are waited for, and each failure shows the tail of its log
# (<build>/fuzz-logs/<name>-<n>.log); its input is kept in <build>/fuzz-artifacts/.
# Usage: fuzz/run-all.sh [--jobs JOBS] [--chunk CHUNK] BUILD_DIR SECONDS [RUNS_PER_PARSER]
#
# With --merge, fuzzes nothing: for each target, libFuzzer's -merge=1 keeps in OUT_DIR/<name> the
# smallest set of inputs from the grown scratch corpus and the seeds that covers what they cover
# together, for picking new seeds by hand. Usage: fuzz/run-all.sh --merge BUILD_DIR OUT_DIR
set -euo pipefail

jobs=$(nproc)
chunk=250000
merge_into=
while [[ ${1:-} == --* ]]; do
  case $1 in
    --jobs) jobs=$2 && shift 2 ;;
    --chunk) chunk=$2 && shift 2 ;;
    --merge) merge_into=yes && shift ;;
    *) echo "run-all.sh: unknown option $1" >&2 && exit 2 ;;
  esac
done
if [[ -n $merge_into ]]; then
  build=$1
  merge_into=$2
else
  build=$1
  seconds=$2
  runs=${3:-1000000}
fi
[[ $jobs =~ ^[1-9][0-9]*$ && $chunk =~ ^[0-9]+$ ]] || {
  echo "run-all.sh: --jobs needs a number above 0 and --chunk a number" >&2
  exit 2
}
parser_time_cap=1200
timed_targets=" run "
source_dir=$(cd "$(dirname "$0")" && pwd)
artifacts="$build/fuzz-artifacts"
logs="$build/fuzz-logs"
mkdir -p "$artifacts"

shopt -s nullglob
targets=("$build"/fuzz/*_fuzz)
if [[ ${#targets[@]} -eq 0 ]]; then
  echo "no fuzz targets in $build/fuzz" >&2
  exit 1
fi

if [[ -n $merge_into ]]; then
  for target in "${targets[@]}"; do
    name=$(basename "$target" _fuzz)
    mkdir -p "$merge_into/$name" "$build/fuzz-corpus/$name" "$logs"
    echo "== merging $name into $merge_into/$name"
    "$target" -merge=1 -timeout=10 -rss_limit_mb=2048 "$merge_into/$name" "$build/fuzz-corpus/$name" \
      "$source_dir/corpus/$name" 2>"$logs/merge-$name.log" || {
      tail -n 30 "$logs/merge-$name.log" >&2
      echo "merging $name failed" >&2
      exit 1
    }
  done
  exit 0
fi
rm -rf "$logs"
mkdir -p "$logs"

# The work: one process for each timed target, then the parsers' processes taken in turn from
# each target, so that a target's later processes start from what its earlier ones found.
queue=() # name:part:bound, bound in seconds (timed) or executions
declare -A parts_of=()
parsers=()
for target in "${targets[@]}"; do
  name=$(basename "$target" _fuzz)
  if [[ $timed_targets == *" $name "* ]]; then
    queue+=("$name:1:$seconds")
    parts_of[$name]=1
  else
    parsers+=("$name")
    parts=1
    ((chunk > 0 && runs > chunk)) && parts=$(((runs + chunk - 1) / chunk))
    parts_of[$name]=$parts
  fi
done
for ((part = 1; ; part++)); do
  added=0
  for name in "${parsers[@]}"; do
    parts=${parts_of[$name]}
    ((part <= parts)) || continue
    queue+=("$name:$part:$(((runs + parts - 1) / parts))")
    added=1
  done
  ((added)) || break
done

seed_base=${FUZZ_SEED:-$((SRANDOM % 1000000000))}
declare -A item_of=() started_at=()
failed=()
# Ends the processes still running when the run itself is stopped.
stop_all() {
  for pid in "${!item_of[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap 'stop_all; exit 130' INT
trap 'stop_all; exit 143' TERM

start() {
  local item=$1 seed=$2 name part bound limit
  IFS=: read -r name part bound <<<"$item"
  if [[ $timed_targets == *" $name "* ]]; then
    limit=(-max_total_time="$bound")
    echo "== fuzzing $name for ${bound}s (seed $seed)"
  else
    limit=(-runs="$bound" -max_len=1024 -max_total_time="$parser_time_cap")
    echo "== fuzzing $name, part $part of ${parts_of[$name]}: $bound executions (seed $seed)"
  fi
  mkdir -p "$build/fuzz-corpus/$name"
  "$build/fuzz/${name}_fuzz" "${limit[@]}" -seed="$seed" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/$name-" "$build/fuzz-corpus/$name" \
    "$source_dir/corpus/$name" </dev/null 2>"$logs/$name-$part.log" &
  item_of[$!]=$item
  started_at[$!]=$SECONDS
}

next=0
while ((next < ${#queue[@]} || ${#item_of[@]} > 0)); do
  while ((next < ${#queue[@]} && ${#item_of[@]} < jobs && ${#failed[@]} == 0)); do
    start "${queue[next]}" $((seed_base + next + 1))
    next=$((next + 1))
  done
  ((${#item_of[@]} > 0)) || break
  status=0
  wait -n -p pid || status=$?
  IFS=: read -r name part _ <<<"${item_of[$pid]}"
  took=$((SECONDS - started_at[$pid]))
  unset "item_of[$pid]"
  if ((status != 0)); then
    tail -n 60 "$logs/$name-$part.log" >&2
    echo "fuzz target $name (part $part) failed with status $status after ${took}s; its input is in $artifacts" >&2
    failed+=("$name")
  else
    echo "== $name, part $part: done in ${took}s"
  fi
done
if ((${#failed[@]} > 0)); then
  echo "fuzzing failed: ${failed[*]}" >&2
  exit 1
fi

# What each target did, over all its processes.
for target in "${targets[@]}"; do
  name=$(basename "$target" _fuzz)
  timed=0
  [[ $timed_targets == *" $name "* ]] && timed=1
  awk -v name="$name" -v parts="${parts_of[$name]}" -v runs="$runs" -v timed="$timed" '
    /^stat::number_of_executed_units:/ { units += $2 }
    /^stat::peak_rss_mb:/ { if ($2 > rss) rss = $2 }
    END {
      printf "%s: %d executions in %d process%s, peak RSS %d MB\n", name, units, parts,
        parts == 1 ? "" : "es", rss
      if (!timed && units < runs)
        printf "%s: fewer than %d executions: a process reached its time cap\n", name, runs
    }' "$logs/$name"-*.log
done
