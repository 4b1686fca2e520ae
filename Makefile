# Two commands do all set-up: `make run` and `make test`.
SANITIZE ?=
ifeq ($(SANITIZE),1)
BUILD := build-sanitize
CMAKE_FLAGS := -DOPORPLAN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
else
BUILD := build
CMAKE_FLAGS := -DCMAKE_BUILD_TYPE=RelWithDebInfo
endif
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test bench fuzz clean web serve-web scorm

deps:
	@tools/install-deps

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD) && ./oporplan $(ARGS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Every benchmark runs; each failure is named, and any failure fails the target.
bench: build
	@fail=0; for b in $(BUILD)/bench/bench_*; do \
	  [ -x "$$b" ] || continue; \
	  "$$b" || { echo "FAILED: $$b (exit code $$?)" >&2; fail=1; }; \
	done; exit $$fail

# The Debian package, in $(BUILD)/.
.PHONY: package
package: build
	cd $(BUILD) && cpack -G DEB

# Each fuzz target for FUZZ_SECONDS, all at once, in a clang build of their own.
FUZZ_SECONDS ?= 600
fuzz: deps
	bash fuzz/run.sh long build-fuzz $(FUZZ_SECONDS)

# The browser version: its page's files alone in build-web/dist/ (index.html, oporplan.js,
# oporplan.wasm, the packed files oporplan.data, favicon.ico; each with a .gz beside it).
# The generated tables come from the native build. serve-web serves that folder only.
WEB_PORT ?= 8066
web: build
	tools/build-web $(CURDIR)/$(BUILD) build-web $(JOBS)

serve-web: web
	tools/serve-web build-web/dist $(WEB_PORT)

# The SCORM 1.2 package of the browser version for a learning platform:
# build-web/oporplan-scorm12.zip. SCORM_ARGS: the launch's page parameters
# (methods=1,2,3&optimize=yes&var=17); SCORM_TITLE: its title; SCORM_MASTERY: the score
# that passes.
SCORM_TITLE ?= Oporplan
SCORM_ARGS ?=
SCORM_MASTERY ?= 75
scorm: web
	tools/build-scorm build-web/dist build-web/oporplan-scorm12.zip '$(subst ','\'',$(SCORM_TITLE))' \
	  '$(subst ','\'',$(SCORM_ARGS))' '$(subst ','\'',$(SCORM_MASTERY))'

clean:
	rm -rf build build-sanitize build-fuzz build-web
