# The two ways in: `make run` builds everything and starts qorv on the shipped
# catalogue; `make test` builds twice (plain, and with ASan/UBSan) and runs every test.
JOBS  ?= $(shell nproc)
BUILD ?= build
ASAN  ?= build-asan
RUNDIR ?= run

.PHONY: all deps build run test test-plain test-asan clean

all: build

deps:
	@bash scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD) -j $(JOBS)

# The user store lives in $(RUNDIR) and survives rebuilds; the catalogue files
# beside it are refreshed from the build on every run.
run: build
	bash scripts/run-qorv $(BUILD) $(RUNDIR)

test: test-plain test-asan

test-plain: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B $(ASAN) -G Ninja -DQORV_SANITIZE=ON -DQORV_BENCH=OFF
	cmake --build $(ASAN) -j $(JOBS)
	ctest --test-dir $(ASAN) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) $(ASAN)
