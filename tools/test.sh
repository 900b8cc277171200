#!/bin/sh
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test
# under a virtual X display, with the dummy audio driver.
set -e
cd "$(dirname "$0")/.."
jobs=$(nproc)
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUV_SANITIZE=ON -DQUV_BENCH=ON
cmake --build build-test -j "$jobs"
export SDL_AUDIODRIVER=dummy
# ThreadSanitizer: the tests of the subsystems that run threads of their own (network server, audio mixer).
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUV_TSAN=ON -DQUV_SANITIZE=OFF -DQUV_BENCH=OFF
tsan_targets=""
for t in test_network test_audio; do
  if cmake --build build-tsan --target help | grep -q "^$t:"; then tsan_targets="$tsan_targets $t"; fi
done
if [ -n "$tsan_targets" ]; then
  cmake --build build-tsan -j "$jobs" --target $tsan_targets
  xvfb-run -a -s "-screen 0 1280x720x24" ctest --test-dir build-tsan -L 'network|audio' -LE fuzz --output-on-failure -j "$jobs"
fi
xvfb-run -a -s "-screen 0 1280x720x24" ctest --test-dir build-test --output-on-failure -j "$jobs"
