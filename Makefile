# SPDX-License-Identifier: MIT
# Thin wrapper around CMake. `make` builds the release binaries, `make test` builds and runs every
# test, `make check` runs them again under the sanitizers and fuzzes, `make demo` shows what the
# example titles would do to a deck. Each target first installs the Debian packages it needs, when
# they are missing: the programs' own for make, demo, install and package; GoogleTest and Google
# Benchmark in addition for test and bench; clang for check (tools/install-deps.sh).

BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

# The recursive makes of CMake's build would otherwise tell every folder they enter and leave.
MAKEFLAGS += --no-print-directory

.PHONY: all build build-tests test bench demo deps deps-test deps-check clean install uninstall \
	package check build-fuzz build-tsan check-asan check-tsan check-fuzz check-kernel check-web \
	check-stalls check-no-tests fuzz-merge

all: build

deps:
	@tools/install-deps.sh build
deps-test:
	@tools/install-deps.sh build test
deps-check:
	@tools/install-deps.sh build test check

$(BUILD_DIR)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD_DIR) --log-level=NOTICE -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

build: deps $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The same build folder with the tests turned on (they stay on for later builds there).
build-tests: deps-test $(BUILD_DIR)/CMakeCache.txt
	cmake -S . -B $(BUILD_DIR) --log-level=NOTICE -DCORVANE_TESTS=ON
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build-tests
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The programs build with no test framework installed: a configure that finds neither GoogleTest
# nor Google Benchmark, in a folder of its own.
NO_TESTS_DIR ?= build-no-tests
check-no-tests: deps
	cmake -S . -B $(NO_TESTS_DIR) --log-level=NOTICE -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_DISABLE_FIND_PACKAGE_GTest=TRUE -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=TRUE $(CMAKE_FLAGS)
	cmake --build $(NO_TESTS_DIR) -j $(JOBS) --target corvane corvane-sim corvane-titles corvane-web

# `make install` installs into PREFIX (DESTDIR is honoured for staged installs); `make package`
# builds the Debian package in the build folder.
PREFIX ?= /usr/local

install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX) --strip

# Removes what `make install` installed, as listed in the build folder's install_manifest.txt
# (give the same DESTDIR as for the install: the list holds the paths without it).
uninstall:
	@test -f $(BUILD_DIR)/install_manifest.txt || \
		{ echo "nothing to uninstall: no $(BUILD_DIR)/install_manifest.txt" >&2; exit 1; }
	sed 's|^|$(DESTDIR)|' $(BUILD_DIR)/install_manifest.txt | xargs -d '\n' rm -f --
	@dirname "$$(grep -m1 '/doc/corvane/examples/' $(BUILD_DIR)/install_manifest.txt)" | \
		sed 's|^|$(DESTDIR)|' | xargs -I{} sh -c 'rmdir "{}" "$$(dirname "{}")" 2>/dev/null || true'

package: build
	cd $(BUILD_DIR) && cpack -G DEB

# The main job on the example files, on simulated time: what the deck would end up with, how long
# sending takes and what would go wrong, without a deck or a parallel port.
demo: deps $(BUILD_DIR)/CMakeCache.txt
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target corvane-sim
	@cd examples && $(abspath $(BUILD_DIR))/corvane-sim titles.txt

clean:
	rm -rf $(BUILD_DIR) $(TSAN_DIR) $(FUZZ_DIR) $(NO_TESTS_DIR)

# Timing fidelity on this machine: an idle and a loaded run of the timing benchmark.
bench: deps-test $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS) --target bench

# --- make check: the tests under AddressSanitizer and UndefinedBehaviorSanitizer, every fuzz target
# (each parser's for FUZZ_RUNS executions, the whole run's for FUZZ_SECONDS), the host platform's
# tests under ThreadSanitizer, all built with clang, where any sanitizer report or fuzz finding
# fails the target; then the kernel test, the browser test and the stall check on the release
# build. The fuzz build is ASan+UBSan throughout, so the test suite is built and run there too:
# FUZZ_DIR holds the tests, the fuzz targets and their findings; ThreadSanitizer needs a folder of
# its own. The fuzz targets run side by side, FUZZ_JOBS processes at once, a parser's executions
# split into processes of FUZZ_CHUNK.
TSAN_DIR ?= build-tsan
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 25
FUZZ_RUNS ?= 1000000
FUZZ_JOBS ?= $(JOBS)
FUZZ_CHUNK ?= 250000
SANITIZER_FLAGS = -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DCORVANE_TESTS=ON $(CMAKE_FLAGS)
CHECKS = check-asan check-fuzz check-tsan
$(CHECKS) fuzz-merge: export ASAN_OPTIONS = halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:\
	check_initialization_order=1:strict_init_order=1
$(CHECKS) fuzz-merge: export LSAN_OPTIONS = suppressions=$(CURDIR)/tools/lsan-suppressions.txt
$(CHECKS) fuzz-merge: export UBSAN_OPTIONS = halt_on_error=1:print_stacktrace=1
$(CHECKS) fuzz-merge: export TSAN_OPTIONS = halt_on_error=1:second_deadlock_stack=1:\
	suppressions=$(CURDIR)/tools/tsan-suppressions.txt

check: $(CHECKS) check-kernel check-web check-stalls

# The two sanitizer builds; the checks below build them first.
build-fuzz: deps-check
	cmake -S . -B $(FUZZ_DIR) $(SANITIZER_FLAGS) -DCORVANE_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS)

build-tsan: deps-check
	cmake -S . -B $(TSAN_DIR) $(SANITIZER_FLAGS) -DCORVANE_SANITIZE=thread
	cmake --build $(TSAN_DIR) -j $(JOBS) --target corvane_host_tests

check-asan: build-fuzz
	ctest --test-dir $(FUZZ_DIR) --output-on-failure -j $(JOBS)

check-fuzz: build-fuzz
	fuzz/run-all.sh --jobs $(FUZZ_JOBS) --chunk $(FUZZ_CHUNK) $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_RUNS)

check-tsan: build-tsan
	$(TSAN_DIR)/corvane_host_tests

# The real corvane of BUILD_DIR sending through a kernel infrared transmitter (rc-loopback) in a
# throw-away virtual machine, checked by the kernel's own SIRC decoder; see tools/kernel-test/run.sh.
check-kernel: build
	@tools/install-deps.sh kernel-test
	tools/kernel-test/run.sh $(BUILD_DIR)

# corvane-web's page in Debian's Chromium, headless, driven by Selenium against corvane-web
# --simulate on loopback (tools/web-test/browser_test.py); it saves the page as WEB_SCREENSHOT
# (`make check-web WEB_SCREENSHOT=docs/corvane-web.png` renews the README's picture).
PYTHON ?= /usr/bin/python3
WEB_SCREENSHOT ?= $(BUILD_DIR)/web-test/corvane-web.png
check-web: build
	@tools/install-deps.sh web-test
	@mkdir -p $(dir $(WEB_SCREENSHOT))
	$(PYTHON) tools/web-test/browser_test.py $(BUILD_DIR)/corvane-web $(WEB_SCREENSHOT)

# The real corvane of BUILD_DIR titling a disc through a stand-in libieee1284 that holds every
# K-th level change back, with every core busy; the recorded line decoded by the virtual deck and
# compared with the preview's (tools/stall-check/stall_check.cc).
check-stalls: build
	$(BUILD_DIR)/stall_check
	$(BUILD_DIR)/stall_check --deck share/corvane/decks/two-frames-a-press.deck

# What fuzzing grew, minimised with -merge=1 into FUZZ_MERGE_DIR (one folder per target) for a
# look or for picking new seeds by hand; the committed seeds stay as they are.
FUZZ_MERGE_DIR ?= $(FUZZ_DIR)/fuzz-merged
fuzz-merge: build-fuzz
	fuzz/run-all.sh --merge $(FUZZ_DIR) $(FUZZ_MERGE_DIR)
