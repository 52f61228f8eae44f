# Thin wrapper over CMake and Ninja.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
TSAN_BUILD ?= build-tsan
JOBS       ?= $(shell nproc)

.PHONY: all deps test-deps fuzz-deps build test shuffled-test asan-test tsan-test fuzz demo bench install package clean

all: build

# The packages each job needs, and no more (building never installs what only the tests
# use): installed when run as root, else the apt-get line to run is printed and make
# stops. The tests' set-up also makes the locales they run the programs in.
deps:
	tools/setup-deps build
test-deps: deps
	tools/setup-deps test
fuzz-deps: deps
	tools/setup-deps fuzz

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

test: build test-deps
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Each test program run whole, once, in a shuffled order (the seed is printed; SEED=
# runs an order again).
shuffled-test: build test-deps
	tests/run_whole_shuffled $(BUILD) $(SEED)

$(ASAN_BUILD)/build.ninja: | deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTALVEX_SANITIZE=ON

asan-test: deps test-deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# matlist's threads under the thread checker: its tests, with the program they run.
$(TSAN_BUILD)/build.ninja: | deps
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEX_TSAN=ON

tsan-test: deps test-deps $(TSAN_BUILD)/build.ninja
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target matlist test_matlist
	TSAN_OPTIONS=halt_on_error=1 $(TSAN_BUILD)/bin/test_matlist

$(FUZZ_BUILD)/build.ninja: | deps fuzz-deps
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEX_FUZZ=ON

# Short bounded fuzz runs of every target; FUZZ_SECONDS sets the time per target.
FUZZ_SECONDS ?= 30
fuzz: deps fuzz-deps $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_BIN=$(FUZZ_BUILD)/bin fuzz/run

demo: build
	tools/setup-deps demo
	examples/demo

bench: build
	tools/setup-deps bench
	bench/run

# Installs under PREFIX (staged under DESTDIR when given): the programs into bin (the
# installer as talvex-install), the manual pages, the examples.
PREFIX ?= /usr/local
install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package talvex_<version>_<arch>.deb in $(BUILD), checked by lintian.
package: build
	tools/setup-deps package
	cd $(BUILD) && cpack -G DEB
	lintian --fail-on error $(BUILD)/talvex_*.deb

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(TSAN_BUILD)
