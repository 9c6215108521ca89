# The two set-up commands of the README are `make run` and `make test`; the rest are
# developer conveniences. Each build tree lays out its own run folder (build/*/run).
NPROC   := $(shell nproc)
CMAKE   := cmake
RELEASE := build/release
TEST    := build/test
FUZZ    := build/fuzz
SUPP    := $(CURDIR)/tests/support

# Sanitizer settings under which any report fails the test that caused it. A save game
# written by a test goes into the test tree (XDG_DATA_HOME), never into the home folder.
# llvmpipe draws on the calling thread (LP_NUM_THREADS=0): its rasteriser threads crashed
# the leak check's tracer at exit now and then, most likely by the TLS fault below.
# intercept_tls_get_addr=0: the sanitizer runtime of GCC 12 / clang 14 guesses the size
# of a dynamic TLS block (here libLLVM's, loaded by llvmpipe) from a pre-2.25 glibc
# header; when glibc's malloc'd block happens to sit 16 bytes past a 4 KiB boundary it
# reads two words of the allocator's chunk header as the block's range, and the leak
# check's tracer dies scanning it at exit ("Tracer caught signal 11", depending on the
# heap layout only; fixed in LLVM 17, google/sanitizers#1322). Leak checking keeps
# seeing pointers held in dynamic TLS: those blocks come from ld.so's allocations, which
# LeakSanitizer always scans.
TEST_ENV := SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe \
	LP_NUM_THREADS=0 \
	ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	LSAN_OPTIONS=suppressions=$(SUPP)/lsan.supp:print_suppressions=0 \
	XDG_DATA_HOME=$(CURDIR)/$(TEST)/xdg-data

.PHONY: all run build test bench format clean deps

all: build

deps:
	@tools/install-deps

$(RELEASE)/build.ninja:
	$(CMAKE) -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(TEST)/build.ninja:
	$(CMAKE) -S . -B $(TEST) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVOSTEK_SANITIZE=ON -DVOSTEK_WERROR=ON

# The libFuzzer targets need clang: a tree of their own, which builds only them.
$(FUZZ)/build.ninja:
	CC=clang CXX=clang++ $(CMAKE) -S . -B $(FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVOSTEK_SANITIZE=ON -DVOSTEK_FUZZ=ON

build: deps $(RELEASE)/build.ninja
	$(CMAKE) --build $(RELEASE)

# The game plays with the demo ad server beside it (tools/run-game); `make run ADS=0`
# plays without it.
ADS ?= 1
run: build
	tools/run-game $(RELEASE) $(ADS)

test: deps $(TEST)/build.ninja $(FUZZ)/build.ninja
	$(CMAKE) --build $(TEST)
	$(CMAKE) --build $(FUZZ) --target fuzzers
	$(TEST_ENV) tests/support/run-ctest $(TEST) $(NPROC)
	$(TEST_ENV) tests/fuzz/run-fuzzers $(FUZZ)

bench: build
	cd $(RELEASE)/run && for b in ../bench/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done

format:
	@git ls-files '*.cpp' '*.h' | xargs -r clang-format -i

clean:
	rm -rf build
