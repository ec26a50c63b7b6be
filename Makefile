# The two set-up commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)
RELEASE_DIR := build/release
TEST_DIR := build/test

.PHONY: deps build run test bench clean

deps:
	@tools/install-deps

build: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_TESTS=OFF
	cmake --build $(RELEASE_DIR) -j $(JOBS)

run: build
	tools/run-veskpro $(RELEASE_DIR)/bin/veskpro

test: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVESK_SANITIZE=ON
	cmake --build $(TEST_DIR) -j $(JOBS)
	tools/run-tests $(TEST_DIR) $(JOBS)

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESK_TESTS=OFF -DVESK_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	@for b in build/bench/bench/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf build

# Fuzzing
# `make fuzz`: the libFuzzer targets of fuzz/ (clang, with coverage guidance and
# the address and undefined-behaviour checks) in a build folder of their own;
# docs/fuzzing.md says how to run them. Not part of `make test`, which replays
# their saved inputs instead.
FUZZ_DIR := build/fuzz
.PHONY: fuzz
fuzz:
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	      -DVESK_FUZZ=ON -DVESK_TESTS=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_all
# Fuzzing end

# Desktop install
# `make install` builds the release program and installs it under PREFIX
# (default /usr/local) with its desktop entry, icons and file types;
# `make uninstall` removes what that install put there.
PREFIX ?= /usr/local
.PHONY: install uninstall
install: build
	cmake --install $(RELEASE_DIR) --prefix $(PREFIX)

uninstall:
	cmake --build $(RELEASE_DIR) --target uninstall
# Desktop install end
