# The two commands a newcomer needs: `make run` and `make test`. Both install what is
# missing first (scripts/setup.sh), then build with CMake presets. `make package` makes what a
# user installs.

JOBS ?= $(shell nproc)

.PHONY: all setup setup-tests debug release run test fuzz bench package package-linux clean

all: debug

setup:
	@scripts/setup.sh

# The validators and packaging tools the tests of the installed program use.
setup-tests:
	@scripts/setup.sh --tests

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
test: setup-tests debug fuzz
	ctest --preset debug -j $(JOBS)
	scripts/run_fuzz_corpus.sh build/fuzz

fuzz: setup
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)

# Everything a user installs, in build/package: the Debian package here; the Windows installer
# and ZIP come beside it as a package-windows step.
package: package-linux

package-linux:
	@scripts/setup.sh --package
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target varnelo varnelo_theme_icons
	@rm -rf build/package
	cpack --config build/release/CPackConfig.cmake -G DEB -B build/package
	@rm -rf build/package/_CPack_Packages
	scripts/check_deb.sh build/package/varnelo_*_amd64.deb

bench: release
	scripts/run_benchmarks.sh build/release

clean:
	rm -rf build
