# A thin layer over the CMake presets: `make run` and `make test` are the two
# commands of the README; plain `make` builds the programs; `make package`
# makes the Debian packages.
PRESET ?= default
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

# Debian packages that building and running the programs need.
RUN_PACKAGES = build-essential cmake pkg-config libncurses-dev libsdl2-dev libfreetype-dev \
               libpng-dev libarchive-dev fonts-pc fonts-unifont hershey-fonts-data libavformat-dev libavcodec-dev libswscale-dev \
               libswresample-dev libavutil-dev libx11-dev
# What the tests, benchmarks, fuzz targets and the package's checks add.
TEST_PACKAGES = libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libvterm-dev \
                xvfb xauth clang clang-tidy clang-format libclang-rt-dev file lintian \
                desktop-file-utils appstream man-db libarchive-tools ansilove jlha-utils \
                libxml2-utils shared-mime-info libxml2-dev time libxtst-dev

# What the browser build and its tests add (the tests' npm packages are in
# tests/web/package.json; npm itself comes with some builds of nodejs).
WEB_PACKAGES = emscripten chromium nodejs python3
WEB_PORT ?= 8000
# Debian's emscripten finds its JavaScript modules (acorn) there.
export NODE_PATH := /usr/share/nodejs

# The programs and the tools that make their assets; the tests, benchmarks
# and fuzz targets come with `make test`.
PROGRAMS = viewer intro

.PHONY: all deps deps-test deps-web build build-programs run test package install web web-serve \
        web-test clean

all: build-programs

define install-missing
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  sudo=""; [ "$$(id -u)" -eq 0 ] || sudo="sudo"; \
	  $$sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$sudo apt-get install -y -qq $$missing; \
	fi
endef

deps:
	$(call install-missing,$(RUN_PACKAGES))

deps-test:
	$(call install-missing,$(RUN_PACKAGES) $(TEST_PACKAGES))

deps-web:
	$(call install-missing,$(RUN_PACKAGES) $(WEB_PACKAGES))
	@command -v npm >/dev/null || { sudo=""; [ "$$(id -u)" -eq 0 ] || sudo="sudo"; \
	  DEBIAN_FRONTEND=noninteractive $$sudo apt-get install -y -qq npm; }

build-programs: deps
	cmake --preset $(PRESET) -DMORVIK_TESTS=OFF -DMORVIK_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset $(PRESET) -j$(JOBS) --target $(PROGRAMS)

build: deps-test
	cmake --preset $(PRESET) -DMORVIK_TESTS=ON -DMORVIK_BENCH=ON $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset $(PRESET) -j$(JOBS)

run: build-programs
	cd art && ../build/$(PRESET)/viewer/viewer

test: build
	ctest --preset $(PRESET) -j$(JOBS)

# The .deb in build/package/, checked by lintian and unpacked into a
# temporary root to run its programs and render its pages.
package: deps-test
	cmake --preset package $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset package -j$(JOBS)
	cd build/package && cpack
	bash dist/check-package.sh build/package/*.deb

install: build-programs
	cmake --build --preset $(PRESET) -j$(JOBS) --target dist
	cmake --install build/$(PRESET) --prefix $(PREFIX)

# build/web/: the page, each program's loader .js and .wasm, the sample pack.
# The asset converters run natively, from the default build.
web: deps-web
	cmake --preset default -DMORVIK_TESTS=OFF -DMORVIK_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset default -j$(JOBS) --target converters
	cmake --preset web $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset web -j$(JOBS)

web-serve: web
	@echo "Serving the page at http://127.0.0.1:$(WEB_PORT)/ (Ctrl-C ends)"
	python3 -m http.server --bind 127.0.0.1 --directory build/web $(WEB_PORT)

# The page in headless Chromium against the native headless programs.
web-test: web build
	cd tests/web && npm ci --no-audit --no-fund --loglevel=error
	cd tests/web && MORVIK_WEB=$(CURDIR)/build/web MORVIK_NATIVE=$(CURDIR)/build/$(PRESET) \
	  node --test browser.test.mjs

clean:
	rm -rf build
