# Convenience targets around the CMake build.
#   make run        build the release binary in build/ and start it
#   make test       build everything in build/ and run the whole test suite
#   make test-asan  the whole suite under AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/)
#   make test-tsan  the threading and transcript tests under ThreadSanitizer (build-tsan/)
#   make deb        the Debian package build/tolvex_<version>_<arch>.deb (packaging/mkdeb.sh)
#   make web        the engine as WebAssembly and the page that plays it (emscripten): the site
#                   a host serves in build-web/site/
#   make serve      serve build-web/site/ on http://127.0.0.1:$(PORT)/ (PORT=8000)
#   make test-web   the node build against the native one, and the page in headless Chromium

BUILD ?= build
# ON makes warnings stop the build (CI sets it).
TOLVEX_WERROR ?= OFF
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE ?= cmake
CTEST ?= ctest

export UBSAN_OPTIONS ?= print_stacktrace=1:halt_on_error=1

.PHONY: all build run test test-asan test-tsan clean deb web serve test-web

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
	rm -rf build build-asan build-tsan $(WEB_BUILD)

# The Debian package, built in $(BUILD)/deb with the package's layout.
deb:
	JOBS=$(JOBS) CMAKE=$(CMAKE) packaging/mkdeb.sh $(BUILD)

# --- The browser build (web/, emscripten) -----------------------------------
WEB_BUILD ?= build-web
EMCMAKE ?= emcmake
NPM ?= npm
PORT ?= 8000
# Emscripten's JavaScript optimiser loads acorn, which Debian's node-acorn
# puts in /usr/share/nodejs; a node that is not Debian's own looks there only
# when told to.
WEB_NODE_PATH := $(if $(NODE_PATH),$(NODE_PATH):)/usr/share/nodejs
NPM_CI = $(NPM) ci --no-audit --no-fund --loglevel=error

# npm ci again only when the package list has changed.
web/node_modules/.package-lock.json: web/package.json web/package-lock.json
	cd web && $(NPM_CI)

tests/web/node_modules/.package-lock.json: tests/web/package.json tests/web/package-lock.json
	cd tests/web && $(NPM_CI)

web: web/node_modules/.package-lock.json
	NODE_PATH=$(WEB_NODE_PATH) $(EMCMAKE) $(CMAKE) -S web -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DTOLVEX_WERROR=$(TOLVEX_WERROR)
	NODE_PATH=$(WEB_NODE_PATH) $(CMAKE) --build $(WEB_BUILD) -j $(JOBS)

serve:
	@test -f $(WEB_BUILD)/site/tolvex.js || { echo "no $(WEB_BUILD)/site/tolvex.js: run make web first"; exit 1; }
	python3 web/serve.py --port $(PORT) $(WEB_BUILD)/site

# The node build's thinking lines and moves against the native build's, then
# the page in headless Chromium (chromium on PATH, or TOLVEX_CHROMIUM).
test-web: build web tests/web/node_modules/.package-lock.json
	python3 tests/web/node_match.py --native $(BUILD) --web $(WEB_BUILD)
	node tests/web/browser_test.mjs --web $(WEB_BUILD)
