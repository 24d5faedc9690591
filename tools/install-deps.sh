#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that a make target needs, when they are missing, tier by tier:
#   build    the programs and their package: make, make demo, make install, make package
#   test     the tests and the benchmarks: make test, make bench
#   check    the sanitizer and fuzz builds, with clang: make check
#   package  the package test: tools/test-package.sh
#   kernel-test  the kernel test's virtual machine: make check-kernel (qemu without its
#            recommends, which would pull in some 170 packages; the kernel itself is not
#            installed: the test downloads and unpacks it into its build folder)
#   web-test the browser test of corvane-web's page: make check-web (Debian's Chromium, its
#            driver and Selenium; no browser is downloaded)
#   all      every tier above, at once (continuous integration: one apt-get update)
# Usage: tools/install-deps.sh [TIER]...   (no tier: build). As root it runs apt-get itself;
# otherwise it prints the apt-get line to run and fails.
set -euo pipefail

declare -A tiers=(
  [build]="cmake g++ make pkg-config dpkg-dev libieee1284-3-dev libasound2-dev libicu-dev nlohmann-json3-dev libcue-dev libtag1-dev libcsv-dev libexpat1-dev libssl-dev libcpp-httplib-dev libmicrohttpd-dev libuchardet-dev libkakasi2-dev libmosquitto-dev"
  [test]="libgtest-dev libbenchmark-dev flac lame vorbis-tools opus-tools mosquitto"
  [check]="clang libclang-rt-dev"
  [package]="lintian mandoc man-db groff-base curl"
  [kernel-test]="qemu-system-x86 busybox-static xz-utils"
  [web-test]="chromium chromium-driver python3-selenium fonts-dejavu-core"
)

wanted=("${@:-build}")
[[ " ${wanted[*]} " == *" all "* ]] && wanted=("${!tiers[@]}")
packages=()
for tier in "${wanted[@]}"; do
  if [[ -z ${tiers[$tier]+set} ]]; then
    echo "install-deps.sh: unknown tier '$tier' (build, test, check, package, kernel-test, web-test, all)" >&2
    exit 2
  fi
  read -r -a names <<<"${tiers[$tier]}"
  packages+=("${names[@]}")
done

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "Corvane needs these Debian packages, which are not installed: ${missing[*]}" >&2
  echo "Install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi

echo "Installing missing packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
