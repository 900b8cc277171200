#!/bin/bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and runs
# each for the given seconds, several at once. Installs clang and its runtime when they are missing.
#
#   tools/fuzz.sh [seconds per target, default 600] [targets at once, default 6] [target names...]
#
# Each target starts from its committed corpus (fuzz/corpus/<name>/) and grows a working corpus in
# build-fuzz/corpus/<name>/; crashes, hangs and memory faults are written as build-fuzz/esiti/<name>/.
# Logs go to build-fuzz/log/<name>.log.
set -e
cd "$(dirname "$0")/.."
root=$(pwd)
secondi=${1:-600}
paralleli=${2:-6}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] && shift

./tools/install-deps.sh clang libclang-rt-14-dev

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUV_SANITIZE=ON -DQUV_FUZZ=ON -DQUV_TESTS=OFF -DQUV_BENCH=OFF >/dev/null
if [ $# -gt 0 ]; then
  bersagli="$*"
else
  bersagli=$(ls fuzz/*.cpp | sed 's|fuzz/||; s|\.cpp$||')
fi
programmi=""
for b in $bersagli; do programmi="$programmi fuzz_$b"; done
cmake --build build-fuzz -j "$paralleli" --target $programmi

export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export SDL_AUDIODRIVER=dummy
mkdir -p build-fuzz/log

esegui() {
  b=$1
  lavoro="$root/build-fuzz/corpus/$b"
  esiti="$root/build-fuzz/esiti/$b"
  mkdir -p "$lavoro" "$esiti"
  inizio=$(date +%s)
  "$root/build-fuzz/fuzz/fuzz_$b" "$lavoro" "$root/fuzz/corpus/$b" \
    -max_total_time="$secondi" -timeout=5 -malloc_limit_mb=512 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$esiti/" >"$root/build-fuzz/log/$b.log" 2>&1 || true
  durata=$(( $(date +%s) - inizio ))
  esecuzioni=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$root/build-fuzz/log/$b.log" | grep -o '[0-9]*$')
  guasti=$(ls "$esiti" | wc -l)
  echo "$b: ${esecuzioni:-?} esecuzioni in ${durata}s, esiti: $guasti"
}

# At most $paralleli targets at once.
attivi=0
for b in $bersagli; do
  esegui "$b" &
  attivi=$((attivi + 1))
  if [ "$attivi" -ge "$paralleli" ]; then
    wait -n
    attivi=$((attivi - 1))
  fi
done
wait
# To shrink a grown corpus into the committed one:
#   build-fuzz/fuzz/fuzz_<name> -merge=1 fuzz/corpus/<name> build-fuzz/corpus/<name>
