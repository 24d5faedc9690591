#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Minimises what fuzzing found into a folder of your choice, one subfolder per target: for each
# fuzz target of a build folder, libFuzzer's -merge=1 keeps the smallest set of inputs from the
# grown scratch corpus (<build>/fuzz-corpus/<name>) and the committed seeds (fuzz/corpus/<name>)
# that covers everything they cover together. The committed seeds are never written.
# Usage: fuzz/merge-all.sh BUILD_DIR OUT_DIR
set -euo pipefail

build=$1
out=$2
source_dir=$(cd "$(dirname "$0")" && pwd)

shopt -s nullglob
targets=("$build"/fuzz/*_fuzz)
if [[ ${#targets[@]} -eq 0 ]]; then
  echo "no fuzz targets in $build/fuzz" >&2
  exit 1
fi

for target in "${targets[@]}"; do
  name=$(basename "$target" _fuzz)
  mkdir -p "$out/$name" "$build/fuzz-corpus/$name"
  echo "== merging $name into $out/$name"
  "$target" -merge=1 -timeout=10 -rss_limit_mb=2048 "$out/$name" \
    "$build/fuzz-corpus/$name" "$source_dir/corpus/$name" 2>"$build/fuzz-merge-$name.log" || {
    tail -n 30 "$build/fuzz-merge-$name.log" >&2
    echo "merging $name failed" >&2
    exit 1
  }
done
