# The two set-up commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)
CMAKE ?= cmake
BUILD_TYPE_FLAGS = -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: run test bench fuzz format format-check setup setup-run app build-test build-bench \
	build-fuzz install uninstall

# What building and running need; `setup` adds what tests, benchmarks and fuzzing need.
setup-run:
	@./scripts/setup run

setup:
	@./scripts/setup test

build/release/CMakeCache.txt:
	$(CMAKE) -S . -B build/release $(BUILD_TYPE_FLAGS) -DCLACKWAVE_BUILD_TESTS=OFF

app: setup-run build/release/CMakeCache.txt
	$(CMAKE) --build build/release --target clackwave -j $(JOBS)

run: app
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "clackwave: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set); start it from a desktop session" >&2; \
	  exit 1; \
	fi
	./build/release/src/app/clackwave

# For the current user, no root: the bundle under $(PREFIX), the launcher entry and icon under
# $XDG_DATA_HOME. Running it again installs the new build over the old one.
PREFIX ?= $(HOME)/.local/opt

install: app
	PREFIX="$(PREFIX)" ./scripts/install-user install build/release

uninstall:
	PREFIX="$(PREFIX)" ./scripts/install-user uninstall

build-test: setup
	$(CMAKE) -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DCLACKWAVE_SANITIZE=ON -DCLACKWAVE_WERROR=ON
	$(CMAKE) --build build/test -j $(JOBS)

# CI runs this: the sources as clang-format writes them, every test, then each fuzzer for a
# short while.
test: FUZZ_SECONDS ?= 15
test: format-check build-test
	cd build/test && ctest --output-on-failure -j $(JOBS)
	$(MAKE) fuzz FUZZ_SECONDS=$(FUZZ_SECONDS)

build-bench: setup
	$(CMAKE) -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DCLACKWAVE_BUILD_TESTS=OFF -DCLACKWAVE_BUILD_BENCH=ON \
	  -DCLACKWAVE_WERROR=ON
	$(CMAKE) --build build/bench -j $(JOBS)

# One after the other, each with its figures shown.
bench: build-bench
	cd build/bench/bench && ctest --verbose

# libFuzzer runs, FUZZ_SECONDS each (60, and 15 in `make test`). Corpora grow under build/fuzz.
FUZZERS = fuzz_update_response fuzz_theme_catalogue fuzz_settings_store fuzz_dbus_menu

build-fuzz: setup
	CC=clang CXX=clang++ $(CMAKE) -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCLACKWAVE_BUILD_TESTS=OFF -DCLACKWAVE_BUILD_FUZZ=ON -DCLACKWAVE_WERROR=ON
	$(CMAKE) --build build/fuzz -j $(JOBS) --target $(FUZZERS)

fuzz: FUZZ_SECONDS ?= 60
fuzz: build-fuzz
	@set -e; for fuzzer in $(FUZZERS); do \
	  corpus=build/fuzz/corpus/$${fuzzer#fuzz_}; mkdir -p $$corpus; \
	  echo "== $$fuzzer ($(FUZZ_SECONDS) s)"; \
	  ASAN_OPTIONS=detect_leaks=1 ./build/fuzz/fuzz/$$fuzzer -max_total_time=$(FUZZ_SECONDS) \
	    -max_len=65536 -print_final_stats=1 $$corpus fuzz/corpus/$${fuzzer#fuzz_}; \
	done

FORMATTED = find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0

format:
	$(FORMATTED) | xargs -0 -r clang-format -i

# Fails, naming the places, where a file differs from what `make format` would write.
format-check: setup
	$(FORMATTED) | xargs -0 -r clang-format --dry-run --Werror
