# The two set-up commands are `make run` and `make test`; both install what
# is missing, then build. Output lands in build/.
BUILD      := build
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release
SAMPLE_DB  := $(BUILD)/sample/snippets.mdb
SAMPLE_N   ?= 400

.PHONY: all deps build native native-asan win64 win32 run test fuzz test-native test-win64 dist deb test-package bench clean

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD)/native/Makefile: | deps
	cmake -S . -B $(BUILD)/native $(CMAKE_GEN)
# The driver again under AddressSanitizer and UndefinedBehaviorSanitizer;
# every finding ends the program, so it fails the test that met it.
SANITIZE   := -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
$(BUILD)/native-asan/Makefile: | deps
	cmake -S . -B $(BUILD)/native-asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_FLAGS="$(SANITIZE)" -DCMAKE_CXX_FLAGS="$(SANITIZE)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE)" -DCMAKE_MODULE_LINKER_FLAGS="$(SANITIZE)" \
	  -DCMAKE_SHARED_LINKER_FLAGS="$(SANITIZE)" -DTALLIX_ODBC_DIR=$(CURDIR)/$(BUILD)/native-asan/odbc
# The driver's fuzz targets, built by clang with libFuzzer (make fuzz).
$(BUILD)/fuzz/Makefile: | deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)/fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_FLAGS="$(SANITIZE) -fsanitize=fuzzer-no-link" \
	  -DCMAKE_CXX_FLAGS="$(SANITIZE) -fsanitize=fuzzer-no-link" \
	  -DTALLIX_FUZZ=ON -DTALLIX_ODBC_DIR=$(CURDIR)/$(BUILD)/fuzz/odbc
$(BUILD)/win64/Makefile: | deps
	cmake -S . -B $(BUILD)/win64 $(CMAKE_GEN) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake
$(BUILD)/win32/Makefile: | deps
	cmake -S . -B $(BUILD)/win32 $(CMAKE_GEN) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake

native: deps $(BUILD)/native/Makefile
	cmake --build $(BUILD)/native -j $(JOBS)
native-asan: deps $(BUILD)/native-asan/Makefile
	cmake --build $(BUILD)/native-asan -j $(JOBS)
win64: deps $(BUILD)/win64/Makefile
	cmake --build $(BUILD)/win64 -j $(JOBS)
win32: deps $(BUILD)/win32/Makefile
	cmake --build $(BUILD)/win32 -j $(JOBS)

build: native win64

# The sample database is made once, through the project's own driver.
$(SAMPLE_DB): | native
	@mkdir -p $(dir $@)
	ODBCSYSINI=$(CURDIR)/$(BUILD)/odbc $(BUILD)/native/bin/make-sample-db $@ $(SAMPLE_N)

run: build $(SAMPLE_DB)
	@bash scripts/run-program.sh $(SAMPLE_DB)

test-native: native
	ctest --test-dir $(BUILD)/native --output-on-failure -j $(JOBS)
test-win64: native win64
	ctest --test-dir $(BUILD)/win64 --output-on-failure

# The i686 tree's test programs are built, so the compiler checks them,
# but not run: 32-bit programs cannot start on these machines.
test: build native-asan win32
	@bash scripts/run-tests.sh

# Each fuzz target for FUZZ_SECONDS; findings land in driver/fuzz/corpus.
FUZZ_SECONDS ?= 60
fuzz: deps $(BUILD)/fuzz/Makefile
	cmake --build $(BUILD)/fuzz -j $(JOBS) --target fuzz_sql fuzz_connection_string fuzz_access_file
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash scripts/run-fuzz.sh

# The Debian package of the x86_64 build, and its test: installs it on this
# machine (as root), starts it for a scratch user, purges it again.
deb: build
	@bash scripts/make-deb.sh
test-package: build
	@bash tests/package/run-package-test.sh "$$(bash scripts/make-deb.sh)"

bench: native
	bash scripts/run-bench.sh

dist: native win64 win32
	@bash scripts/make-dist.sh

clean:
	rm -rf $(BUILD)/native $(BUILD)/native-asan $(BUILD)/fuzz $(BUILD)/win64 $(BUILD)/win32 $(BUILD)/dist $(BUILD)/deb
