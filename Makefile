# Convenience targets around the CMake build.
#   make run        build the release binary in build/ and start it
#   make test       build everything in build/ and run the whole test suite
#   make test-asan  the whole suite under AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/)
#   make test-tsan  the threading and transcript tests under ThreadSanitizer (build-tsan/)
#   make deb        the Debian package build/tolvex_<version>_<arch>.deb (packaging/mkdeb.sh)

BUILD ?= build
# ON makes warnings stop the build (CI sets it).
TOLVEX_WERROR ?= OFF
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE ?= cmake
CTEST ?= ctest

export UBSAN_OPTIONS ?= print_stacktrace=1:halt_on_error=1

.PHONY: all build run test test-asan test-tsan clean deb

all: build

build:
	$(CMAKE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DTOLVEX_WERROR=$(TOLVEX_WERROR)
	$(CMAKE) --build $(BUILD) -j $(JOBS)

# The engine always ends with exit status 1 (also after quit); any other
# status, a crash for one, is still reported.
run: build
	@./$(BUILD)/tolvex || [ $$? -eq 1 ]

test: build
	cd $(BUILD) && $(CTEST) --output-on-failure -j $(JOBS)

test-asan:
	$(CMAKE) -S . -B build-asan -DSANITIZE=address -DCMAKE_BUILD_TYPE=Debug -DTOLVEX_WERROR=$(TOLVEX_WERROR)
	$(CMAKE) --build build-asan -j $(JOBS)
	cd build-asan && $(CTEST) --output-on-failure -j $(JOBS)

test-tsan:
	$(CMAKE) -S . -B build-tsan -DSANITIZE=thread -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVEX_WERROR=$(TOLVEX_WERROR)
	$(CMAKE) --build build-tsan -j $(JOBS)
	cd build-tsan && $(CTEST) --output-on-failure -j $(JOBS) -L 'thread|transcript'

clean:
	rm -rf build build-asan build-tsan

# The Debian package, built in $(BUILD)/deb with the package's layout.
deb:
	JOBS=$(JOBS) CMAKE=$(CMAKE) packaging/mkdeb.sh $(BUILD)
