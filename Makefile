# A thin layer over the CMake presets: `make run` and `make test` are the two
# commands of the README.
PRESET ?= default
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

# Debian packages the build, the programs and the tests need.
PACKAGES = build-essential cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev \
           nlohmann-json3-dev libncurses-dev libsdl2-dev libsdl2-ttf-dev libfreetype-dev \
           libpng-dev libarchive-dev libarchive-tools fonts-pc libvterm-dev xvfb xauth clang \
           libclang-rt-14-dev

.PHONY: deps build run test clean

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  sudo=""; [ "$$(id -u)" -eq 0 ] || sudo="sudo"; \
	  $$sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $$sudo apt-get install -y -qq $$missing; \
	fi

build: deps
	cmake --preset $(PRESET) $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset $(PRESET) -j$(JOBS)

run: build
	cd art && ../build/$(PRESET)/viewer/viewer

test: build
	ctest --preset $(PRESET) -j$(JOBS)

clean:
	rm -rf build
