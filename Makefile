# Thin wrapper around CMake. `make` builds the release binaries, `make test` builds and runs every
# test, `make check` runs them again under the sanitizers and fuzzes, `make demo` shows what the
# example titles would do to a deck. Each target first installs the Debian packages the project
# needs, when they are missing.

BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all build test bench demo deps clean install package check check-asan check-tsan check-fuzz \
	check-kernel fuzz-merge

all: build

deps:
	@tools/install-deps.sh

$(BUILD_DIR)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

build: deps $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# `make install` installs into PREFIX (DESTDIR is honoured for staged installs); `make package`
# builds the Debian package in the build folder.
PREFIX ?= /usr/local

install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

package: build
	cd $(BUILD_DIR) && cpack -G DEB

# The main job on the example files, on simulated time: what the deck would end up with, how long
# sending takes and what would go wrong, without a deck or a parallel port.
demo: build
	cd examples && $(abspath $(BUILD_DIR))/corvane-sim titles.txt

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(TSAN_DIR) $(FUZZ_DIR)

# Timing fidelity on this machine: an idle and a loaded run of the timing benchmark.
bench: build
	cmake --build $(BUILD_DIR) --target bench

# --- make check: the tests under AddressSanitizer and UndefinedBehaviorSanitizer, the host
# platform's tests under ThreadSanitizer, every fuzz target (each parser's for FUZZ_RUNS
# executions, the whole run's for FUZZ_SECONDS), each in a build folder of its own built with
# clang, where any sanitizer report or fuzz finding fails the target; then the kernel test on the
# release build.
ASAN_DIR ?= build-asan
TSAN_DIR ?= build-tsan
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 25
FUZZ_RUNS ?= 1000000
SANITIZER_FLAGS = -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" $(CMAKE_FLAGS)
CHECKS = check-asan check-tsan check-fuzz
$(CHECKS): export ASAN_OPTIONS = halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:\
	check_initialization_order=1:strict_init_order=1
$(CHECKS): export LSAN_OPTIONS = suppressions=$(CURDIR)/tools/lsan-suppressions.txt
$(CHECKS): export UBSAN_OPTIONS = halt_on_error=1:print_stacktrace=1
$(CHECKS): export TSAN_OPTIONS = halt_on_error=1:second_deadlock_stack=1

check: $(CHECKS) check-kernel

check-asan: deps
	cmake -S . -B $(ASAN_DIR) $(SANITIZER_FLAGS) -DCORVANE_SANITIZE=address,undefined
	cmake --build $(ASAN_DIR) -j $(JOBS)
	ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS)

check-tsan: deps
	cmake -S . -B $(TSAN_DIR) $(SANITIZER_FLAGS) -DCORVANE_SANITIZE=thread
	cmake --build $(TSAN_DIR) -j $(JOBS) --target corvane_host_tests
	$(TSAN_DIR)/corvane_host_tests

check-fuzz: deps
	cmake -S . -B $(FUZZ_DIR) $(SANITIZER_FLAGS) -DCORVANE_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target corvane_fuzz
	fuzz/run-all.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_RUNS)

# The real corvane of BUILD_DIR sending through a kernel infrared transmitter (rc-loopback) in a
# throw-away virtual machine, checked by the kernel's own SIRC decoder; see tools/kernel-test/run.sh.
check-kernel: build
	@tools/install-deps.sh kernel-test
	tools/kernel-test/run.sh $(BUILD_DIR)

# What fuzzing grew, minimised with -merge=1 into FUZZ_MERGE_DIR (one folder per target) for a
# look or for picking new seeds by hand; the committed seeds stay as they are.
FUZZ_MERGE_DIR ?= $(FUZZ_DIR)/fuzz-merged
fuzz-merge: deps
	cmake -S . -B $(FUZZ_DIR) $(SANITIZER_FLAGS) -DCORVANE_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target corvane_fuzz
	fuzz/run-all.sh --merge $(FUZZ_DIR) $(FUZZ_MERGE_DIR)
