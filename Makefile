# The two commands a newcomer needs: `make run` and `make test`. Both install what is
# missing first (scripts/setup.sh), then build with CMake presets.

JOBS ?= $(shell nproc)

.PHONY: all setup debug release run test fuzz bench clean

all: debug

setup:
	@scripts/setup.sh

debug: setup
	cmake --preset debug >/dev/null
	cmake --build --preset debug -j $(JOBS)

release: setup
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

# The tool on this machine's display; without one, on a private Xvfb with a screenshot.
run: setup
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target varnelo
	@if [ -n "$$DISPLAY" ] || [ -n "$$WAYLAND_DISPLAY" ]; then \
	  build/release/app/varnelo; \
	else \
	  scripts/run_headless_display.sh build/release/app/varnelo; \
	fi

# Every test, in the sanitizer build, then the fuzz targets over their corpora.
test: debug fuzz
	ctest --preset debug -j $(JOBS)
	scripts/run_fuzz_corpus.sh build/fuzz

fuzz: setup
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)

bench: release
	scripts/run_benchmarks.sh build/release

clean:
	rm -rf build
