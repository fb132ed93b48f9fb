# The two commands a newcomer needs: `make run` and `make test`. Both install what is
# missing first (scripts/setup.sh), then build with CMake presets. `make package` makes what a
# user installs.

JOBS ?= $(shell nproc)

# The one time stamp the builds write (the PE header, the files in the packages): the last
# commit's time unless the caller gives another, so a commit always builds the same bytes.
ifeq ($(origin SOURCE_DATE_EPOCH),undefined)
SOURCE_DATE_EPOCH := $(shell git log -1 --format=%ct 2>/dev/null)
endif
ifneq ($(SOURCE_DATE_EPOCH),)
export SOURCE_DATE_EPOCH
endif

.PHONY: all setup setup-tests setup-windows setup-lint debug release run windows windows-run test \
	fuzz bench format lint package package-linux package-windows check-reproducible clean

all: debug

setup:
	@scripts/setup.sh

# The Windows toolchain, Wine and the libraries built for Windows: only the targets that
# build or test the Windows program install them.
setup-windows: setup
	@scripts/setup_windows.sh

# The validators and packaging tools the tests of the installed program use.
setup-tests:
	@scripts/setup.sh --tests

# clang-format and clang-tidy at the version the format check holds the sources to.
setup-lint:
	@scripts/setup.sh --lint

# The debug build also holds the tests that run varnelo.exe under Wine, when it is told where
# the Windows build is (make test does).
debug: setup
	cmake --preset debug $(DEBUG_OPTIONS) >/dev/null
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

# varnelo.exe, PE32 for 32-bit Windows: build/windows/app/varnelo.exe.
windows: setup-windows
	cmake --preset windows >/dev/null
	cmake --build --preset windows -j $(JOBS)

# varnelo.exe under Wine, on this machine's display or, without one, on a private Xvfb.
windows-run: windows
	@if [ -n "$$DISPLAY" ]; then \
	  scripts/wine_run.sh build/windows/wine build/windows/app/varnelo.exe; \
	else \
	  scripts/run_headless_display.sh scripts/wine_run.sh build/windows/wine \
	    build/windows/app/varnelo.exe; \
	fi

# Every test: the Linux build with sanitizers (with the Wine tests of varnelo.exe), the Windows
# build's own tests under Wine, the fuzz targets over their corpora, clang-tidy over the
# program's own code, then two builds of the packages compared byte for byte.
test: DEBUG_OPTIONS = -DVARNELO_WINDOWS_BUILD=$(CURDIR)/build/windows -DVARNELO_PEER_SUITE=ON
test: setup-tests windows debug fuzz
	ctest --preset debug -j $(JOBS)
	ctest --preset windows
	scripts/run_fuzz_corpus.sh build/fuzz
	scripts/lint.sh build/debug $(JOBS)
	scripts/check_reproducible.sh --jobs $(JOBS)

fuzz: setup-tests
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)

# build/package/SHA256SUMS, for `sha256sum --check`: every file beside it, in order. Each
# packaging step writes it again, so it always lists what is there.
checksums = cd build/package && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%P\n' | \
	LC_ALL=C sort | xargs sha256sum >SHA256SUMS

# Everything a user installs, in build/package: the Debian package, then the Windows installer
# and portable ZIP beside it, with their SHA256SUMS. One after the other, whatever -j says:
# package-linux starts from an empty build/package.
package:
	$(MAKE) package-linux
	$(MAKE) package-windows

package-linux:
	@scripts/setup.sh --package
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target varnelo varnelo_theme_icons
	@rm -rf build/package
	@# CPack gives the members of the .deb the modes its own files get from the umask.
	umask 022 && cpack --config build/release/CPackConfig.cmake -G DEB -B build/package
	@rm -rf build/package/_CPack_Packages
	scripts/check_deb.sh build/package/varnelo_*_amd64.deb
	@$(checksums)

# The Windows build's installer and ZIP (dist/windows), made afresh so that no older version's
# files are copied beside the new ones.
package-windows: setup-windows
	cmake --preset windows >/dev/null
	@rm -rf build/windows/package
	cmake --build --preset windows -j $(JOBS) --target varnelo_windows_packages
	@mkdir -p build/package
	@rm -f build/package/varnelo-*-setup.exe build/package/varnelo-*-win32.zip
	cp build/windows/package/varnelo-*-setup.exe build/windows/package/varnelo-*-win32.zip \
	  build/package/
	@$(checksums)

# Builds the packages twice, in two copies of this tree under different paths, umasks, time
# zones and locales, and compares them byte for byte; diffoscope shows a difference.
check-reproducible: setup-windows
	@scripts/setup.sh --package --reproducible
	scripts/check_reproducible.sh --jobs $(JOBS)

bench: release
	scripts/run_benchmarks.sh build/release

# Lays the tracked C and C++ sources out as .clang-format says; make test checks that they are.
format: setup-lint
	scripts/check_format.sh --fix

# clang-tidy over the program's own code (app, handlers, runtime, platform, tools) as the debug
# build compiles it; LINT_FOLDERS="tests bench" looks at other folders instead.
lint: setup-lint debug
	scripts/lint.sh build/debug $(JOBS) $(LINT_FOLDERS)

clean:
	rm -rf build
