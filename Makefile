# Thin wrapper around CMake. `make` builds the release binaries, `make test` builds and runs every
# test, `make demo` shows what the example titles would do to a deck. Each target first installs
# the Debian packages the project needs, when they are missing.

BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all build test bench demo deps clean install package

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
	rm -rf $(BUILD_DIR)

# Timing fidelity on this machine: an idle and a loaded run of the timing benchmark.
bench: build
	cmake --build $(BUILD_DIR) --target bench
