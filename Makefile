# The two commands that set everything up: `make test` and `make run`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: deps configure build test run web bench test-windows clean

deps:
	./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)
	@if { command -v wine64 || [ -x /usr/lib/wine/wine64 ]; } >/dev/null 2>&1 && [ -f scripts/test-windows.sh ]; then $(MAKE) test-windows; fi

run: build
	./$(BUILD_DIR)/tomeliq

web: build
	./$(BUILD_DIR)/tomeliq-web

bench: build
	./$(BUILD_DIR)/bench/tomeliq_bench

test-windows: deps
	./scripts/test-windows.sh

clean:
	rm -rf $(BUILD_DIR) build-windows
