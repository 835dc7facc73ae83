# The two set-up commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)
CMAKE ?= cmake
BUILD_TYPE_FLAGS = -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: run test bench format setup app build-test build-bench

setup:
	@./scripts/setup

build/release/CMakeCache.txt:
	$(CMAKE) -S . -B build/release $(BUILD_TYPE_FLAGS) -DCLACKWAVE_BUILD_TESTS=OFF

app: setup build/release/CMakeCache.txt
	$(CMAKE) --build build/release --target clackwave -j $(JOBS)

run: app
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "clackwave: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); start it from a desktop session" >&2; \
	  exit 1; \
	fi
	./build/release/src/app/clackwave

build-test: setup
	$(CMAKE) -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DCLACKWAVE_SANITIZE=ON -DCLACKWAVE_WERROR=ON
	$(CMAKE) --build build/test -j $(JOBS)

test: build-test
	cd build/test && ctest --output-on-failure -j $(JOBS)

build-bench: setup
	$(CMAKE) -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DCLACKWAVE_BUILD_TESTS=OFF -DCLACKWAVE_BUILD_BENCH=ON
	$(CMAKE) --build build/bench -j $(JOBS)

bench: build-bench
	cd build/bench && ctest --output-on-failure

format:
	find src tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 -r clang-format -i
