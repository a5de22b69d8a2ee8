#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) in build/fuzz and runs
# each one for the given number of seconds over a fresh copy of its seeds.
# chmlib is compiled from Debian's source in the fuzz build, fetched once with
# scripts/chmlib-source.sh into build/fuzz/chmlib (needs the network the
# first time; without it the script stops and says so).
# Exits non-zero when any target finds a crash; the crashing input is kept in
# build/fuzz/work/<target>/ (crash-*, leak-*, timeout-*, oom-*).
# Usage: scripts/fuzz.sh [seconds-per-target] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then targets=(fuzz_text fuzz_jpeg fuzz_avi fuzz_path fuzz_chm fuzz_help_page fuzz_journal_import fuzz_photo); fi

root="$PWD"
build=build/fuzz
chmlib_source="$(bash scripts/chmlib-source.sh "$build/chmlib")"
san="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOVLANTA_FUZZ=ON -DOVLANTA_CHMLIB_SOURCE="$chmlib_source" -DOVLANTA_BUILD_UI=OFF -DOVLANTA_BUILD_TESTS=OFF -DOVLANTA_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link $san" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $san" \
  -DCMAKE_EXE_LINKER_FLAGS="$san" >/dev/null
cmake --build "$build" --target fuzz_seeds "${targets[@]}" -j2

# Seeds: generated fixtures, plus a few files of the sample deck when one was built.
seeds="$build/seeds"
rm -rf "$seeds"
deck=""
for d in build/release/deck build/dev/deck; do
  if [ -d "$d/card" ]; then deck="$d"; break; fi
done
ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/fuzz_seeds" "$seeds" $deck

# The backup reader streams: inputs of megabytes, mutated from the seed of
# nearly 4 MB, cross its 64 KiB blocks. Its limit on one value (25 MB) is
# beyond this length; the backup tests try that one.
declare -A max_len=([fuzz_text]=1048576 [fuzz_jpeg]=65536 [fuzz_avi]=65536 [fuzz_path]=256 [fuzz_chm]=131072 [fuzz_help_page]=65536 [fuzz_journal_import]=4000000 [fuzz_photo]=65536)
declare -A seed_dir=([fuzz_text]=text [fuzz_jpeg]=jpeg [fuzz_avi]=avi [fuzz_path]=path [fuzz_chm]=chm [fuzz_help_page]=help_page [fuzz_journal_import]=journal [fuzz_photo]=photo)

failed=()
for t in "${targets[@]}"; do
  work="$build/work/$t"
  rm -rf "$work"
  mkdir -p "$work/corpus"
  cp "$seeds/${seed_dir[$t]}"/* "$work/corpus/"
  echo "fuzz: $t for ${seconds}s"
  start=$(date +%s)
  if ! (cd "$work" && UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$root/$build/fuzz/$t" "$root/$work/corpus" -artifact_prefix="$root/$work/" -max_total_time="$seconds" -max_len="${max_len[$t]}" \
        -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 >"log.txt" 2>&1); then
    failed+=("$t")
    echo "fuzz: $t FAILED, see $work/log.txt:"
    grep -E "ERROR|SUMMARY|fuzz_[a-z]+: |Test unit written" "$work/log.txt" | head -20 || true
  fi
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$work/log.txt" | tr '\n' ' ' || true
  echo "($(( $(date +%s) - start )) s, corpus $(ls "$work/corpus" | wc -l) files)"
done

if [ "${#failed[@]}" -ne 0 ]; then
  echo "fuzz: crashes in ${failed[*]}"
  exit 1
fi
echo "fuzz: no crashes"
