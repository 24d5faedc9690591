#!/usr/bin/env bash
# Installs the Debian packages that building and testing Corvane need, when they are missing.
# As root it runs apt-get itself; otherwise it prints the apt-get line to run and fails.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libgtest-dev libbenchmark-dev
  libieee1284-3-dev libicu-dev nlohmann-json3-dev
  libcue-dev libtag1-dev libcsv-dev
  flac lame vorbis-tools opus-tools
  clang libclang-rt-14-dev
  man-db groff-base dpkg-dev
)
# `install-deps.sh kernel-test`: what the kernel test's virtual machine needs (make check-kernel);
# qemu without its recommends, which would pull in some 170 packages.
[[ "${1:-}" == kernel-test ]] && packages=(qemu-system-x86 busybox-static linux-image-amd64 xz-utils)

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
