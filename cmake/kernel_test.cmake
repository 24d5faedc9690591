# SPDX-License-Identifier: MIT
# The helpers of the kernel test (tools/kernel-test/run.sh, `make check-kernel`): the scancode
# readers that run inside the virtual machine, and the frames a run must give the kernel's
# decoder, computed by the same program on the simulated platform. Neither is installed.
add_executable(lirc_scancodes tools/kernel-test/lirc_scancodes.cc)
add_executable(expected_scancodes tools/kernel-test/expected_scancodes.cc)
target_link_libraries(expected_scancodes PRIVATE corvane_driver corvane_sim corvane_transmit_sim corvane_disk)
# The reader of the sound card's loopback, decoding with the deck's own receivers.
add_executable(sound_scancodes tools/kernel-test/sound_scancodes.cc)
target_link_libraries(sound_scancodes PRIVATE corvane_deck ALSA::ALSA)
# Codes the player cut at their damage, as pulse lists for the virtual machine to send, and the
# frames the kernel's decoder must find in them.
add_executable(lirc_pulses tools/kernel-test/lirc_pulses.cc)
add_executable(cut_codes tools/kernel-test/cut_codes.cc)
target_link_libraries(cut_codes PRIVATE corvane_remote corvane_sim)
