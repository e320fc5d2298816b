# The two commands of the README. Each first installs what is missing, then configures and builds.
JOBS ?= $(shell nproc)
FRAMES ?= 495
BUILD := build

.PHONY: play test setup setup-play bench fuzz clean

# What playing needs (the player, the story server, the sample story), and everything the tests need too.
setup-play:
	@scripts/setup play
setup:
	@scripts/setup test

$(BUILD)/release/build.ninja: CMakeLists.txt | setup-play
	cmake -S . -B $(BUILD)/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLAYER_TESTS=OFF

$(BUILD)/test/build.ninja: CMakeLists.txt | setup
	cmake -S . -B $(BUILD)/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DPLAYER_SANITIZE=ON -DPLAYER_SHARED=ON

$(BUILD)/fuzz/build.ninja: CMakeLists.txt | setup
	cmake -S . -B $(BUILD)/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DPLAYER_FUZZ=ON

# Plays one branch of the bundled sample story headless, its taps from a script, and prints what happened.
play: setup-play $(BUILD)/release/build.ninja
	cmake --build $(BUILD)/release -j $(JOBS) --target storyplayer storyserver_bin sample_story
	scripts/play $(BUILD)/release $(BUILD)/play

# Checks that no include runs up a layer, builds everything with sanitizers and runs every test, then every
# fuzz target for a bounded time.
test: setup $(BUILD)/test/build.ninja $(BUILD)/fuzz/build.ninja
	tools/check-layers
	cmake --build $(BUILD)/test -j $(JOBS)
	cd $(BUILD)/test && ctest -j $(JOBS) --output-on-failure --timeout 600
	cmake --build $(BUILD)/fuzz -j $(JOBS)
	cd $(BUILD)/fuzz && ctest -j $(JOBS) --output-on-failure -L fuzz

bench: setup
	cmake -S . -B $(BUILD)/bench -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD)/bench -j $(JOBS)
	bench/report $(BUILD)/bench

clean:
	rm -rf $(BUILD)
