# The two commands that set everything up: `make test` and `make run`.
BUILD_DIR ?= build
SANITIZE_BUILD_DIR ?= build-asan
THREAD_SANITIZE_BUILD_DIR ?= build-tsan
JOBS ?= $(shell nproc)

.PHONY: deps test-deps configure configure-tests build build-tests test test-sanitizers test-thread-sanitizer run web \
        bench package test-windows package-windows clean release-suites sanitizer-suites thread-sanitizer-suites windows-suites

# What building and running need; test-deps adds the test tools.
deps:
	./scripts/install-deps.sh

test-deps:
	./scripts/install-deps.sh --test

# A first configure for running leaves the suites and benchmarks out, so that no test library
# is needed; a build folder that has them keeps them.
configure: deps
	@if [ -f $(BUILD_DIR)/CMakeCache.txt ]; then cmake -S . -B $(BUILD_DIR); \
	else cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DTOMELIQ_BUILD_TESTS=OFF -DTOMELIQ_BUILD_BENCH=OFF; fi

configure-tests: test-deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DTOMELIQ_BUILD_TESTS=ON -DTOMELIQ_BUILD_BENCH=ON

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

build-tests: configure-tests
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The page first, which every build embeds; then the plain build and its suites, the sanitizer
# passes and the Windows suites under wine at the same time, each with a log of its own
# (scripts/run-stages.sh). The plain build leads, as the window tests after it are the longest
# chain; the browser, window and wine tests wait on timeouts, so the Windows build yields to them
# (niceness 5) and the sanitizer passes take what is left (10). The -j values share the cores
# among the builds that run at once.
STAGE_LOGS = $(BUILD_DIR)/stage-logs
SANITIZE_JOBS ?= 10
THREAD_SANITIZE_JOBS ?= 5
WINDOWS_JOBS ?= 10
# The Windows suites run wherever wine and the script are there.
WINDOWS_SUITES = $(shell { command -v wine64 || [ -x /usr/lib/wine/wine64 ]; } >/dev/null 2>&1 && [ -f scripts/test-windows.sh ] && echo yes)
test: configure-tests
	cmake --build $(BUILD_DIR) --target frontend_dist
	@./scripts/run-stages.sh $(STAGE_LOGS) \
	  'release=$(MAKE) --no-print-directory release-suites' \
	  'sanitizers=nice -n 10 $(MAKE) --no-print-directory sanitizer-suites JOBS=$(SANITIZE_JOBS)' \
	  'thread-sanitizer=nice -n 10 $(MAKE) --no-print-directory thread-sanitizer-suites JOBS=$(THREAD_SANITIZE_JOBS)' \
	  $(if $(WINDOWS_SUITES),'windows=$(MAKE) --no-print-directory windows-suites JOBS=$(WINDOWS_JOBS)')

# The plain build and all its suites.
release-suites:
	cmake --build $(BUILD_DIR) -j $(JOBS)
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The C++ suites once more under AddressSanitizer and UndefinedBehaviorSanitizer; the page, the
# browser and window tests and the benchmarks are left to the plain build. The page files that
# the shells embed come from the plain build's run of npm.
test-sanitizers: build-tests
	@$(MAKE) --no-print-directory sanitizer-suites

sanitizer-suites:
	cmake -S . -B $(SANITIZE_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DTOMELIQ_SANITIZE=ON \
	  -DTOMELIQ_BUILD_FRONTEND=OFF -DTOMELIQ_BUILD_BENCH=OFF
	cmake --build $(SANITIZE_BUILD_DIR) -j $(JOBS)
	ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:strict_string_checks=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan_suppressions.txt \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --test-dir $(SANITIZE_BUILD_DIR) --output-on-failure -j $(JOBS) -LE e2e

# The suites that run threads of their own (the store's lock, the watcher, the history's
# writer, the web shell's workers and streams, the App's calls and change feed) once more under
# ThreadSanitizer, which ends a suite at the first data race. The shells' call runner is theirs too.
THREAD_SANITIZE_SUITES = store_tests watch_tests history_tests web_shell_tests shell_bridge_tests app_tests
test-thread-sanitizer: build-tests
	@$(MAKE) --no-print-directory thread-sanitizer-suites

thread-sanitizer-suites:
	cmake -S . -B $(THREAD_SANITIZE_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DTOMELIQ_SANITIZE_THREAD=ON \
	  -DTOMELIQ_BUILD_FRONTEND=OFF -DTOMELIQ_BUILD_BENCH=OFF
	cmake --build $(THREAD_SANITIZE_BUILD_DIR) -j $(JOBS) --target $(THREAD_SANITIZE_SUITES)
	@# GoogleTest's cases are the ones named Suite.Case; the script and browser tests are not built here.
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  ctest --test-dir $(THREAD_SANITIZE_BUILD_DIR) --output-on-failure -j $(JOBS) \
	  -L '^(store|watch|history|shell|app)$$' -LE e2e -R '[.]'

run: build
	./$(BUILD_DIR)/tomeliq

web: build
	./$(BUILD_DIR)/tomeliq-web

bench: build-tests
	./scripts/install-deps.sh --bench
	./$(BUILD_DIR)/bench/tomeliq_bench

# build/tomeliq_<version>_amd64.deb, from the same install rules as `cmake --install`.
package: test-deps build
	cd $(BUILD_DIR) && cpack -G DEB

test-windows: test-deps
	./scripts/test-windows.sh

# As make test runs it: the page is built, and the other builds read it meanwhile.
windows-suites:
	TOMELIQ_PAGE_IS_BUILT=1 BUILD_NICENESS=5 JOBS=$(JOBS) ./scripts/test-windows.sh

# build-windows/Tomeliq-<version>-windows-x64.zip: tomeliq.exe and its README, cross-built.
package-windows: test-deps
	./scripts/test-windows.sh --build-only
	@ls -l build-windows/Tomeliq-*-windows-x64.zip

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_BUILD_DIR) $(THREAD_SANITIZE_BUILD_DIR) build-windows
