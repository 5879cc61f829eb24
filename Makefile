# Brovista: `make run` and `make test` do all set-up on a fresh Debian machine.
BUILD    ?= build
JOBS     ?= $(shell nproc)
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 60
# What each fuzz target runs: seconds, or executions written "<n>runs" ("1Mruns"); FUZZ_LIMITS
# gives targets limits of their own ("pcd=600 ini=2Mruns"), FUZZ_TARGETS picks targets.
FUZZ_LIMIT ?= $(FUZZ_SECONDS)

.PHONY: all deps configure build check test run bench fuzz asan tsan clean

all: build

deps:
	@bash scripts/deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The house rules: dependencies run one way through the layers, every file as .clang-format has it.
check:
	python3 scripts/layer-check.py
	bash scripts/format-check.sh

test: build check
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 300

run: build
	$(BUILD)/bin/Brovista $(ARGS)

bench: deps
	cmake -S . -B $(BUILD)-bench -G Ninja -DBROVISTA_BENCH=ON -DBROVISTA_TESTS=OFF
	cmake --build $(BUILD)-bench -j $(JOBS)
	@for b in $(BUILD)-bench/bin/bench_*; do echo "== $$b"; $$b; done
	@echo "== start-up beside ImageMagick's display"; $(BUILD)-bench/bin/bench-startup
	bash bench/compare.sh $(BUILD)-bench

# The fuzz targets of the decoders and of the other readers of outside input: a clang build with the
# sanitizers in $(BUILD)-fuzz, seed files, then every target for FUZZ_LIMIT; fails when a target
# found a crash (kept in $(BUILD)-fuzz/crashes).
fuzz: deps
	cmake -S . -B $(BUILD)-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DBROVISTA_FUZZ=ON -DBROVISTA_TESTS=OFF
	cmake --build $(BUILD)-fuzz -j $(JOBS) --target fuzzers
	bash scripts/make-fuzz-seeds.sh $(BUILD)-fuzz
	bash fuzz/run-fuzzers.sh $(BUILD)-fuzz $(FUZZ_LIMIT)

# The picture, core and upper layers' tests and the codec bridge's built with AddressSanitizer in
# $(BUILD)-asan: no leak, no use after free, no read outside a block. The shared libraries the
# bridge's tests load (libBridge.so and the codec engines) and the MFC library's test module are
# built with it too.
ASAN_TESTS ?= test_picture test_core test_loaders_service test_tools test_toolpanels test_effects test_app test_bridge \
  test_platform_vcl test_platform_user test_gui test_app_windows test_effects_framework test_fxdriver \
  test_browser test_platform_mfc test_platform_mfc_vclhost test_pano test_platform_twain
# SANE's backends leak a few bytes that their unloading hides from the leak checker: the tests that
# ask SANE's devices run everywhere but here (the scanner import's lying source manager runs here).
ASAN_GTEST_FILTER ?= -*Sane*:HasLocalScanDevice*:SourceManagerTest.*:PImportTest.*
asan: deps
	cmake -S . -B $(BUILD)-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS="-O1 -fsanitize=address -fno-omit-frame-pointer" -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address \
	  -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address
	cmake --build $(BUILD)-asan -j $(JOBS) --target $(ASAN_TESTS)
	@mkdir -p $(BUILD)-asan/no-scanners
	@# The scanner library's backends, loaded when a window asks whether a scanner is there, keep
	@# memory that is lost once the library unloads them: not ours to find, so none are configured.
	@for t in $(ASAN_TESTS); do echo "== $$t"; \
	  SANE_CONFIG_DIR=$(CURDIR)/$(BUILD)-asan/no-scanners \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/lsan.supp $(BUILD)-asan/bin/$$t --gtest_brief=1 \
	  --gtest_filter='$(ASAN_GTEST_FILTER)' || exit 1; done

# The preview box's tests built with ThreadSanitizer in $(BUILD)-tsan: its worker thread and the
# user-interface thread share nothing outside the box's lock; with them the threads of the kernel and
# of the MFC library. Function entries are not instrumented:
# the resolvers of the pixel loops' CPU variants run before the sanitizer's runtime is ready (races
# are still found, their reports show fewer frames).
TSAN_GTEST_FILTER ?= PreviewBox*:PreviewWindow*
# The MFC library's worker threads: started suspended, waited for, and sending to the creator's window
# while it waits; its lock held across threads; the quiet modal loop ended from a worker.
TSAN_MFC_FILTER ?= MfcFixture.*Worker*:MfcFixture.CriticalSection*:MessageMaps.Modeless*
# The installer's worker threads: the stop request, the wait that serves sent messages, and the
# unzip thread's progress, questions and final messages.
TSAN_STUB_FILTER ?= WorkerThread.*:Unzipper.*
tsan: deps
	cmake -S . -B $(BUILD)-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS="-O1 -g -fsanitize=thread --param=tsan-instrument-func-entry-exit=0 -fno-omit-frame-pointer" \
	  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
	  -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread
	cmake --build $(BUILD)-tsan -j $(JOBS) --target test_effects_framework test_platform_mfc test_platform_kernel test_stub
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" $(BUILD)-tsan/bin/test_effects_framework --gtest_brief=1 \
	  --gtest_filter='$(TSAN_GTEST_FILTER)'
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" $(BUILD)-tsan/bin/test_platform_mfc --gtest_brief=1 \
	  --gtest_filter='$(TSAN_MFC_FILTER)'
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" $(BUILD)-tsan/bin/test_platform_kernel --gtest_brief=1 \
	  --gtest_filter='Thread*:PerformanceCounter*'
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" $(BUILD)-tsan/bin/test_stub --gtest_brief=1 \
	  --gtest_filter='$(TSAN_STUB_FILTER)'

clean:
	rm -rf $(BUILD) $(BUILD)-bench $(BUILD)-fuzz $(BUILD)-asan $(BUILD)-tsan
