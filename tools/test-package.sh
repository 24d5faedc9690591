#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package and checks it as a distribution would and as a user gets it: lintian
# (every tag at the pedantic level), mandoc -T lint on every man page, then installed with dpkg -i
# (as root) or unpacked with dpkg -x into a temporary folder (otherwise): runs the installed
# programs, renders every installed man page, and removes the package again. Any error or warning
# of lintian or mandoc fails it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh build package

BUILD_DIR=${BUILD_DIR:-build}
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

make package BUILD_DIR="$BUILD_DIR"
deb=$(ls -t "$BUILD_DIR"/corvane_*.deb | head -n 1)
echo "Package: $deb"
version=$(dpkg-deb -f "$deb" Version)

# lintian's own remark on running as root goes to stderr; the tags come on stdout.
tags=$(lintian --display-info --pedantic --fail-on none "$deb" 2>/dev/null) || fail "lintian cannot check $deb"
if [[ -n $tags ]]; then
  echo "$tags" >&2
  grep -q '^[EW]: ' <<<"$tags" && fail "lintian reports errors or warnings"
fi

work=$(mktemp -d)
installed=no
cleanup() {
  if [[ $installed == yes ]]; then dpkg -r corvane >/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

if [[ $(id -u) -eq 0 ]]; then
  if dpkg-query -W -f='${Status}' corvane 2>/dev/null | grep -q 'install ok installed'; then
    echo "corvane is installed on this system already; remove it before testing the package" >&2
    exit 1
  fi
  dpkg -i "$deb"
  installed=yes
  root=/
else
  dpkg -x "$deb" "$work/root"
  root=$work/root
fi
bin=$root/usr/bin
man=$root/usr/share/man

# Runs a program in an empty folder (no Corvane.ini) with no terminal; its output in $out.
run() {
  local status=0
  out=$(cd "$work" && "$@" </dev/null 2>&1) || status=$?
  return $status
}

if [[ ! -x $bin/corvane ]]; then
  fail "the package holds no usr/bin/corvane"
else
  if ! run "$bin/corvane" --version; then fail "corvane --version exits with an error"; fi
  [[ ${out%%$'\n'*} == "corvane $version" ]] || fail "corvane --version is not the package's: $out"
  [[ $out == *"License MIT"* ]] || fail "corvane --version names no licence: $out"
  if ! run "$bin/corvane"; then fail "corvane without arguments exits with an error"; fi
  [[ $out == *"Parameters: Corvane <SongTitlesFile>"* ]] || fail "corvane writes no usage: $out"
  [[ -n $(dpkg-deb -f "$deb" Depends) ]] || fail "the package names no run-time dependencies"
fi

if [[ -x $bin/corvane-sim ]]; then
  if ! run "$bin/corvane-sim" --version; then fail "corvane-sim --version exits with an error"; fi
  [[ ${out%%$'\n'*} == "corvane-sim $version" ]] ||
    fail "corvane-sim --version is not the package's: $out"
fi

if [[ ! -x $bin/corvane-titles ]]; then
  fail "the package holds no usr/bin/corvane-titles"
else
  if ! run "$bin/corvane-titles" --version; then fail "corvane-titles --version exits with an error"; fi
  [[ $out == *2.0* ]] || fail "corvane-titles --version writes no version: $out"
fi

if [[ ! -x $bin/corvane-web ]]; then
  fail "the package holds no usr/bin/corvane-web"
else
  if ! run "$bin/corvane-web" --version; then fail "corvane-web --version exits with an error"; fi
  [[ ${out%%$'\n'*} == "corvane-web $version" ]] ||
    fail "corvane-web --version is not the package's: $out"
  for file in index.html app.js style.css; do
    [[ -f $root/usr/share/corvane/web/$file ]] || fail "corvane-web's page lacks $file"
  done
  # The installed program serves the installed page on loopback, and stops at SIGTERM.
  (cd "$work" && exec "$bin/corvane-web" --simulate --listen 127.0.0.1:0 --music "$work" \
    >"$work/web.out" 2>&1) &
  web=$!
  for _ in $(seq 100); do grep -q http "$work/web.out" && break; sleep 0.1; done
  address=$(grep -o 'http://[^ ]*' "$work/web.out" || true)
  page=$(curl -s "$address" 2>/dev/null || true)
  [[ $page == *"<title>Corvane</title>"* ]] || fail "corvane-web serves no page: $(cat "$work/web.out")"
  kill -TERM $web
  wait $web || fail "corvane-web ends with an error at SIGTERM"
fi

for page in corvane.1 corvane.ini.5 corvane-titles.1 corvane-web.1 \
  $([[ -x $bin/corvane-sim ]] && echo corvane-sim.1); do
  section=${page##*.}
  [[ -f $man/man$section/$page.gz ]] || fail "man page $page is not installed"
done
# Only the package's own pages: with dpkg -i the root is the whole system.
for page in $(dpkg-deb -c "$deb" | awk '{print $NF}' | grep '^\./usr/share/man/.*[^/]$'); do
  page=$root/${page#./}
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man -l $page fails"
  [[ -z $warnings ]] || fail "man -l $page warns: $warnings"
  lint=$(zcat "$page" | mandoc -T lint 2>&1) || true
  [[ -z $lint ]] || fail "mandoc -T lint on $page: $lint"
done
for doc in copyright changelog.gz; do
  [[ -f $root/usr/share/doc/corvane/$doc ]] || fail "usr/share/doc/corvane/$doc is not installed"
done

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) of the package failed" >&2
  exit 1
fi
echo "The package is good."
