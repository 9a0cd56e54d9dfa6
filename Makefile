# A thin layer over the CMake presets: `make run` and `make test` are the two
# commands of the README; `make package` makes the Debian package.
PRESET ?= default
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

# Debian packages that building and running the programs need.
RUN_PACKAGES = build-essential cmake pkg-config libncurses-dev libsdl2-dev libfreetype-dev \
               libpng-dev fonts-pc libavformat-dev libavcodec-dev libswscale-dev \
               libswresample-dev libavutil-dev
# What the tests, benchmarks, fuzz targets and the package's checks add.
TEST_PACKAGES = libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libvterm-dev \
                xvfb xauth clang libclang-rt-dev file lintian desktop-file-utils appstream man-db

# The programs and the tools that make their assets; the tests, benchmarks
# and fuzz targets come with `make test`.
PROGRAMS = viewer intro

.PHONY: deps deps-test build build-programs run test package install clean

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
	bash dist/check-package.sh build/package/morvik_*.deb

install: build-programs
	cmake --build --preset $(PRESET) -j$(JOBS) --target dist
	cmake --install build/$(PRESET) --prefix $(PREFIX)

clean:
	rm -rf build
