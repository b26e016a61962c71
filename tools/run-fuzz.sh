#!/usr/bin/env bash
# Fuzzes, with libFuzzer (clang-14, AddressSanitizer, UndefinedBehaviorSanitizer),
# every reader of data from outside the program, one after the other within
# a chosen total time, 60 seconds by default:
#   tools/run-fuzz.sh [SECONDS]
#   - the frame record decoder, two thirds of the time; seeds: the 54
#     committed records and a few small corrupt ones;
#   - the XSETTINGS blob and the resource text on the X server (the desktop's
#     scale), the other third; seeds: tests/fuzz/xsettings_seeds.py.
# Builds in build-fuzz/; needs clang-14 and libclang-rt-14-dev
# (tools/build-and-test.sh installs them) and python3.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
xsettings_seconds=$((seconds / 3 > 0 ? seconds / 3 : 1))
record_seconds=$((seconds - xsettings_seconds > 0 ? seconds - xsettings_seconds : 1))
CXX=clang++-14 cmake -S . -B build-fuzz -DQUILMORANT_FUZZ=ON -DQUILMORANT_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --target record_fuzzer xsettings_fuzzer -j"$(nproc)" >/dev/null

# fuzz NAME SECONDS MAX_LEN: runs build-fuzz/NAME_fuzzer on the seeds in
# build-fuzz/NAME/seeds; stops the script with the fuzzer's report when it
# finds a problem.
fuzz() {
    local name=$1 time=$2 max_len=$3 status=0 log=build-fuzz/$1/fuzz.log
    echo "== Fuzzing with ${name}_fuzzer for ${time} s"
    "build-fuzz/${name}_fuzzer" -max_total_time="$time" -print_final_stats=1 -max_len="$max_len" \
        -artifact_prefix="build-fuzz/${name}/" "build-fuzz/${name}/corpus" "build-fuzz/${name}/seeds" \
        > "$log" 2>&1 || status=$?
    grep -E '^#[0-9]+\s+(INITED|DONE)|^Done|^stat::(number_of_executed_units|average_exec_per_sec|new_units_added)' \
        "$log" || true
    if [ "$status" -ne 0 ]; then
        echo "== The fuzzer found a problem (status $status):"
        tail -n 60 "$log"
        exit "$status"
    fi
}

# fresh NAME: empty seed and corpus folders for NAME.
fresh() {
    rm -rf "build-fuzz/$1" && mkdir -p "build-fuzz/$1/seeds" "build-fuzz/$1/corpus"
}

fresh record
seeds=build-fuzz/record/seeds
cp frames/data/*.rec "$seeds"/
head -c 7 frames/data/Image1.rec > "$seeds"/header-cut
head -c 62 frames/data/Image1.rec > "$seeds"/bitmap-cut
head -c 7069 frames/data/Image2.rec > "$seeds"/one-byte-short
{ cat frames/data/Image3.rec; printf 'x'; } > "$seeds"/one-byte-long
{ printf 'lt\0\0\x58\x1b\0\0'; tail -c 7062 frames/data/Image4.rec; } > "$seeds"/length-7000
fuzz record "$record_seconds" 8192

fresh xsettings
python3 tests/fuzz/xsettings_seeds.py build-fuzz/xsettings/seeds
fuzz xsettings "$xsettings_seconds" 4096
echo "== No crash, no sanitizer report"
