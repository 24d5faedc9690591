#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The kernel test: does the real corvane, sending through a kernel infrared transmitter, give the
# kernel's own SIRC decoder exactly the codes of its run?
#
# Boots Debian's distribution kernel (the image that the package linux-image-amd64 depends on,
# downloaded with apt-get and unpacked into BUILD_DIR/kernel-test/pkg, never installed: the host's
# /boot stays as it is) in a throw-away virtual machine under qemu's software emulation, with a
# busybox initramfs that holds the corvane
# binary of BUILD_DIR and the shared libraries it links. Inside, rc-loopback (whose transmissions
# loop back into its own receiver) and ir-sony-decoder are loaded, and corvane titles a short disc
# through /dev/lirc0 once with keyboard codes and once with the deck's character keys;
# lirc_scancodes reads what the decoder made of it. On the host, expected_scancodes runs the
# same program on the same files on the simulated platform and lists every frame it sends. The
# two lists must be equal: in order, none missing, none extra; and so must the two consoles. Codes
# the player cut at their damage (cut_codes plays them on the simulated platform with a stall)
# are sent as pulse lists, and the decoder must find exactly their whole frames. A
# run ended by SIGTERM must end with status 143 after whole codes. A missing device and one the user
# may not open must stop corvane before the first code with its documented status. Then the
# sound card: snd-aloop's loopback card plays what corvane --transmitter audio sends into its own
# capture side, where sound_scancodes hears it as two infrared LEDs would show it to the deck and
# decodes it with the deck's own receivers, while the run is stalled for 5 ms every 100 ms; the
# frames and the console must be those of the simulated run.
#
#   tools/kernel-test/run.sh BUILD_DIR
#
# Needs qemu-system-x86, busybox-static and xz-utils (make check-kernel installs them) and apt's
# package lists (as root, a missing package is looked for again after an apt-get update).
set -euo pipefail

build=$(cd "${1:?usage: run.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$build/kernel-test
timeout_s=${KERNEL_TEST_TIMEOUT:-240}
cases=(keyb chars)

say() { echo "kernel-test: $*"; }
fail() {
  echo "kernel-test: FAILED: $*" >&2
  exit 1
}

for tool in qemu-system-x86_64 busybox apt-get apt-cache dpkg-deb xz timeout; do
  command -v "$tool" >/dev/null || fail "$tool is missing (make check-kernel installs it)"
done
for binary in corvane lirc_scancodes expected_scancodes sound_scancodes cut_codes lirc_pulses; do
  [[ -x $build/$binary ]] || fail "$build/$binary is not built"
done

# --- The kernel: the versioned image that linux-image-amd64 depends on, as apt's lists have it
# now. Its package is downloaded and unpacked once into pkg/, which keeps only the kernel, the
# remote-control modules and the loopback sound card's modules of it (the .deb is removed) and is
# reused by later runs.

# Sets image, version, release and pkg from apt's lists; as root, after an apt-get update when
# asked to (update) or when the lists name no image.
resolve_kernel() {
  [[ ${1:-} == update ]] && apt-get update -qq
  image=$(apt-cache show --no-all-versions linux-image-amd64 2>/dev/null | sed -n 's/^Depends: //p' |
    grep -o 'linux-image-[^ ,]*' | head -1) || true
  if [[ -z $image && -z ${1:-} && $(id -u) -eq 0 ]]; then
    resolve_kernel update
    return
  fi
  [[ -n $image ]] || fail "apt knows no linux-image-amd64 (run apt-get update as root)"
  version=$(apt-cache show --no-all-versions "$image" | sed -n 's/^Version: //p' | head -1)
  release=${image#linux-image-}
  pkg=$work/pkg/${image}_$version
}
resolve_kernel

# Downloads and unpacks the image into $pkg. apt downloads as its own user _apt where it can, so
# the download folder is given to it.
fetch_kernel() {
  local download=$work/pkg/download
  rm -rf "$download" "$pkg"
  mkdir -p "$download"
  if [[ $(id -u) -eq 0 ]] && id _apt >/dev/null 2>&1; then chown _apt "$download"; fi
  (cd "$download" && apt-get download -q=2 "$image=$version") || return 1
  dpkg-deb -x "$download"/*.deb "$download/root"
  local found sound
  found=$(find "$download/root" -name 'rc-core.ko*' | head -1)
  sound=$(find "$download/root" -name 'soundcore.ko*' | head -1)
  [[ -n $found && -n $sound && -f $download/root/boot/vmlinuz-$release ]] || {
    echo "kernel-test: $image holds no boot/vmlinuz-$release, rc and sound modules" >&2
    return 1
  }
  mkdir -p "$pkg"
  mv "$download/root/boot/vmlinuz-$release" "$pkg/vmlinuz"
  mv "$(dirname "$found")" "$pkg/rc"
  mkdir -p "$pkg/sound"  # the loopback card and what it needs, of all the sound drivers
  local module
  for module in soundcore snd snd-timer snd-pcm snd-aloop; do
    find "$(dirname "$sound")" -name "$module.ko*" -exec mv {} "$pkg/sound/" \;
  done
  rm -rf "$download"
}

mkdir -p "$work"
find "$work" -mindepth 1 -maxdepth 1 ! -name pkg -exec rm -rf {} +
if [[ ! -f $pkg/vmlinuz || ! -d $pkg/sound ]]; then
  find "$work/pkg" -mindepth 1 -maxdepth 1 -exec rm -rf {} + 2>/dev/null || true
  say "fetching $image $version"
  if ! fetch_kernel; then
    # Lists older than the archive name a package it no longer has.
    [[ $(id -u) -eq 0 ]] || fail "cannot download $image $version (apt-get update may help)"
    resolve_kernel update
    fetch_kernel || fail "cannot download $image $version"
  fi
fi
vmlinuz=$pkg/vmlinuz
modules=$pkg/rc
sound_modules=$pkg/sound

# An uncompressed vmlinux boots through qemu's PVH entry, much faster than the compressed image
# under emulation; when it cannot be cut out of vmlinuz, the compressed image boots instead.
kernel=$vmlinuz
offset=$(LC_ALL=C grep -abo $'\xfd7zXZ' "$vmlinuz" | head -1 | cut -d: -f1) || true
if [[ -n $offset ]]; then
  # xz stops reading at the end of its stream, so tail may see a broken pipe: only the result
  # counts.
  (tail -c +$((offset + 1)) "$vmlinuz" | xz -dc --single-stream >"$work/vmlinux") 2>/dev/null || true
  [[ $(head -c 4 "$work/vmlinux" | od -An -c | tr -d ' ') == 177ELF ]] && kernel=$work/vmlinux
fi

# --- The initramfs.
root=$work/root
mkdir -p "$root"/{bin,dev,proc,sys,tmp,etc,modules,corvane}
cp /bin/busybox "$root/bin/busybox"
for applet in sh mount insmod cat echo sleep usleep poweroff chgrp chmod su grep ls; do
  ln -s busybox "$root/bin/$applet"
done
for module in rc-core rc-loopback ir-sony-decoder; do
  file=$(ls "$modules/$module".ko* | head -1)
  case $file in
    *.xz) xz -dc "$file" >"$root/modules/$module.ko" ;;
    *) cp "$file" "$root/modules/$module.ko" ;;
  esac
done
# The sound card's modules, and ALSA's configuration for the library.
for module in soundcore snd snd-timer snd-pcm snd-aloop; do
  file=$(find "$sound_modules" -name "$module.ko*" | head -1)
  case $file in
    *.xz) xz -dc "$file" >"$root/modules/$module.ko" ;;
    *) cp "$file" "$root/modules/$module.ko" ;;
  esac
done
mkdir -p "$root/usr/share/alsa"
cp -r /usr/share/alsa/alsa.conf /usr/share/alsa/cards /usr/share/alsa/pcm "$root/usr/share/alsa/"
for binary in corvane lirc_scancodes sound_scancodes lirc_pulses; do
  cp "$build/$binary" "$root/corvane/"
  ldd "$build/$binary" | grep -o '/[^ ]*' | while read -r lib; do
    cp -L --parents "$lib" "$root/"
  done
done
echo 'root:x:0:0::/:/bin/sh
deck:x:1000:1000::/tmp:/bin/sh' >"$root/etc/passwd"
echo 'root:x:0:
video:x:44:
deck:x:1000:' >"$root/etc/group"

# Each case: its settings, a short disc with a track above 99, and the frames it must give.
titles=$'Kernel Test\r\n2) Ab 9\r\n123) Zz!\r\n'
expected_total=0
for case in "${cases[@]}"; do
  dir=$root/t/$case
  mkdir -p "$dir"
  keyb=1
  [[ $case == chars ]] && keyb=0
  printf 'UseKeybRemoteCodes=%s\r\nCommandDelay=30\r\nSetNameModeDelay=0\r\nChangeTitleModeDelay=0\r\n' \
    "$keyb" >"$dir/Corvane.ini"
  printf '%s' "$titles" >"$dir/titles.txt"
  (cd "$dir" && "$build/expected_scancodes" titles.txt "$work/$case.expected-console") \
    >"$work/$case.expected-run" ||
    fail "the simulated run of $case failed"
  tail -1 "$work/$case.expected-run" >"$dir/count"
  head -n -1 "$work/$case.expected-run" >"$work/$case.expected"
  expected_total=$((expected_total + $(cat "$dir/count")))
done

# Codes the player cut at their damage, as a stalled parallel port leaves them on the line: the
# decoder must find exactly the frames that went out whole, one for a code cut after its press.
mkdir -p "$root/cut"
"$build/cut_codes" "$root/cut/pulses" >"$work/cut.expected-run" || fail "cut_codes failed"
tail -1 "$work/cut.expected-run" >"$root/cut/count"
head -n -1 "$work/cut.expected-run" >"$work/cut.expected"

cat >"$root/init" <<'INIT'
#!/bin/sh
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
chmod 1777 /tmp
for m in rc-core rc-loopback ir-sony-decoder; do
  insmod /modules/$m.ko || echo "@@@ insmod $m failed"
done
echo sony >/sys/class/rc/rc0/protocols
echo 1 >/proc/sys/kernel/printk
while [ ! -c /dev/lirc0 ]; do sleep 0.1; done

section() { echo "@@@ $1"; cat "$2"; echo "@@@ end"; }
for t in /t/*; do
  cd "$t"
  /corvane/lirc_scancodes /dev/lirc0 "$(cat count)" 20000 >decoded 2>reader.err &
  reader=$!
  until grep -qs ready reader.err || ! kill -0 $reader 2>/dev/null; do sleep 0.05; done
  /corvane/corvane --transmitter /dev/lirc0 titles.txt </dev/null >console 2>err
  echo $? >status
  wait $reader
  echo $? >reader.status
  name=${t##*/}
  for f in status reader.status reader.err err console decoded; do section "$name.$f" $f; done
done

cd /cut
/corvane/lirc_scancodes /dev/lirc0 "$(cat count)" 20000 >decoded 2>reader.err &
reader=$!
until grep -qs ready reader.err || ! kill -0 $reader 2>/dev/null; do sleep 0.05; done
/corvane/lirc_pulses /dev/lirc0 pulses >err 2>&1
echo $? >status
wait $reader
echo $? >reader.status
for f in status reader.status err decoded; do section "cut.$f" $f; done

# SIGTERM while the first code is sent (its first frame is decoded while corvane still waits in
# the write): the run ends after that code, which goes out whole.
cd /t/keyb
/corvane/lirc_scancodes /dev/lirc0 1000 2000 >term.decoded 2>term.reader.err &
reader=$!
until grep -qs ready term.reader.err || ! kill -0 $reader 2>/dev/null; do sleep 0.05; done
/corvane/corvane --transmitter /dev/lirc0 titles.txt </dev/null >term.console 2>term.err &
run=$!
until [ -s term.decoded ] || ! kill -0 $run 2>/dev/null; do sleep 0.05; done
kill -TERM $run
wait $run
echo $? >term.status
wait $reader
for f in term.status term.err term.decoded; do section "$f" $f; done

# The errors before the first code: a device that is not there, and one that only the group
# video may open, tried by a user outside it.
/corvane/corvane --quiet --transmitter /dev/lirc9 titles.txt </dev/null >missing.console 2>missing.err
echo $? >missing.status
chgrp video /dev/lirc0
chmod 660 /dev/lirc0
su deck -c '/corvane/corvane --quiet --transmitter /dev/lirc0 titles.txt </dev/null >/tmp/denied.console 2>/tmp/denied.err; echo $? >/tmp/denied.status'
for f in missing.status missing.err; do section "$f" $f; done
for f in denied.status denied.err; do section "$f" /tmp/$f; done

# The sound card: the loopback card's playback side into its capture side, heard as the deck's
# LEDs would show it, while the run is stopped for 5 ms every 100 ms.
for m in soundcore snd snd-timer snd-pcm snd-aloop; do
  insmod /modules/$m.ko || echo "@@@ insmod $m failed"
done
while [ ! -c /dev/snd/pcmC0D1c ]; do sleep 0.1; done
cd /t/keyb
/corvane/sound_scancodes hw:Loopback,1 "$(cat count)" 20000 >sound.decoded 2>sound.reader.err &
reader=$!
until grep -qs ready sound.reader.err || ! kill -0 $reader 2>/dev/null; do sleep 0.05; done
/corvane/corvane --transmitter audio:hw:Loopback,0 titles.txt </dev/null >sound.console 2>sound.err &
run=$!
(while kill -STOP $run 2>/dev/null; do usleep 5000; kill -CONT $run; usleep 95000; done) &
stalls=$!
wait $run
echo $? >sound.status
kill $stalls 2>/dev/null
wait $reader
echo $? >sound.reader.status
for f in sound.status sound.reader.status sound.reader.err sound.err sound.console sound.decoded; do
  section "$f" $f
done
echo "@@@ done"
poweroff -f
INIT
chmod +x "$root/init"
(cd "$root" && find . | busybox cpio -o -H newc -R 0:0 2>/dev/null) >"$work/initramfs.cpio"

# --- Boot. Software emulation (TCG) on purpose: KVM may open and then hang; the hard timeout
# bounds every hang.
say "booting $image $version ($(basename "$kernel")) with $expected_total codes to send"
start=$EPOCHREALTIME
timeout --kill-after=5 "$timeout_s" qemu-system-x86_64 -accel tcg -m 512 -smp 1 -nodefaults \
  -no-user-config -display none -serial stdio -no-reboot -kernel "$kernel" \
  -initrd "$work/initramfs.cpio" -append "console=ttyS0 panic=-1 loglevel=3" \
  </dev/null | tr -d '\r' >"$work/console.log" || status=$?
elapsed=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
[[ ${status:-0} -eq 0 ]] || fail "qemu ended with status ${status} (124: the ${timeout_s} s timeout); see $work/console.log"
grep -q '^@@@ done' "$work/console.log" || fail "the virtual machine did not finish; see $work/console.log"

# A section of the virtual machine's output.
section() { awk -v name="@@@ $1" '$0 == name {on = 1; next} /^@@@ end$/ {on = 0} on' "$work/console.log"; }

failed=0
for case in "${cases[@]}"; do
  section "$case.decoded" >"$work/$case.decoded"
  run_status=$(section "$case.status")
  if [[ $run_status != 0 || $(section "$case.reader.status") != 0 ]]; then
    echo "kernel-test: $case: corvane exited $run_status, the reader $(section "$case.reader.status"):" >&2
    section "$case.err" >&2
    section "$case.reader.err" >&2
    failed=1
  fi
  section "$case.console" >"$work/$case.console"
  if ! diff -u "$work/$case.expected-console" "$work/$case.console" >"$work/$case.console-diff"; then
    echo "kernel-test: $case: the console differs from the simulated run's (- simulated, + real):" >&2
    cat "$work/$case.console-diff" >&2
    failed=1
  fi
  if diff -u "$work/$case.expected" "$work/$case.decoded" >"$work/$case.diff"; then
    say "$case: the kernel decoded all $(wc -l <"$work/$case.expected") frames of the $(cat "$root/t/$case/count") codes sent, in order; the console is the simulated run's"
  else
    echo "kernel-test: $case: the decoded frames differ from those sent (- sent, + decoded):" >&2
    cat "$work/$case.diff" >&2
    failed=1
  fi
done

section cut.decoded >"$work/cut.decoded"
if [[ $(section cut.status) == 0 && $(section cut.reader.status) == 0 ]] &&
  diff -u "$work/cut.expected" "$work/cut.decoded" >"$work/cut.diff"; then
  say "cut: the kernel decoded exactly the $(wc -l <"$work/cut.expected") whole frames of the $(cat "$root/cut/count") cut codes"
else
  echo "kernel-test: cut: sender $(section cut.status), reader $(section cut.reader.status); (- whole frames, + decoded):" >&2
  section cut.err >&2
  [[ -f $work/cut.diff ]] && cat "$work/cut.diff" >&2
  failed=1
fi

# The terminated run: status 143 and whole codes, the first ones of the run.
section term.decoded >"$work/term.decoded"
frames=$(wc -l <"$work/term.decoded")
if [[ $(section term.status) == 143 && $frames -gt 0 && $((frames % 3)) -eq 0 ]] &&
  head -n "$frames" "$work/keyb.expected" | diff -q - "$work/term.decoded" >/dev/null; then
  say "terminated: SIGTERM during the first code ended the run with status 143; codes sent whole: $((frames / 3))"
else
  echo "kernel-test: terminated: status $(section term.status), $frames frames:" >&2
  head -n "$frames" "$work/keyb.expected" | diff -u - "$work/term.decoded" >&2 || true
  failed=1
fi

# The two errors before the first code: exit status 8, the device and the cause.
expect_error() {
  local name=$1 want=$2 got_status got_err
  got_status=$(section "$name.status")
  got_err=$(section "$name.err")
  if [[ $got_status == 8 && $got_err == *"$want"* ]]; then
    say "$name: stopped before the first code, status 8: $got_err"
  else
    echo "kernel-test: $name: status $got_status, stderr '$got_err'; wanted 8 and '$want'" >&2
    failed=1
  fi
}
expect_error missing "cannot open the infrared transmitter /dev/lirc9: no such file or directory"
expect_error denied "cannot open the infrared transmitter /dev/lirc0: permission denied; join the group video"

# The sound card, stalled: the frames and the console of the keyboard-code case's simulated run.
section sound.decoded >"$work/sound.decoded"
section sound.console >"$work/sound.console"
if [[ $(section sound.status) != 0 || $(section sound.reader.status) != 0 ]]; then
  echo "kernel-test: sound: corvane exited $(section sound.status), the reader $(section sound.reader.status):" >&2
  section sound.err >&2
  section sound.reader.err >&2
  failed=1
elif ! diff -u "$work/keyb.expected" "$work/sound.decoded" >"$work/sound.diff" ||
  ! diff -u "$work/keyb.expected-console" "$work/sound.console" >>"$work/sound.diff"; then
  echo "kernel-test: sound: the decoded frames or the console differ from the simulated run's (- simulated, + real):" >&2
  cat "$work/sound.diff" >&2
  failed=1
else
  say "sound: $(section sound.err | head -1)"
  say "sound: stalled 5 ms every 100 ms, the loopback's capture decoded to all $(wc -l <"$work/keyb.expected") frames, in order ($(section sound.reader.err | tail -1 | sed 's/^sound_scancodes: //')); the console is the simulated run's"
fi

say "the virtual machine ran for ${elapsed} s"
[[ $failed -eq 0 ]] || fail "see above and $work"
say "passed"
