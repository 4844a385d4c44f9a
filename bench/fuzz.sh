#!/usr/bin/env bash
# Builds the fuzz targets of the converters' two readers with clang's libFuzzer and the
# address and undefined-behaviour sanitizers, in build-fuzz/, and runs each for the given
# number of seconds (60 unless given). Ends with a non-zero status when a target fails, after
# printing libFuzzer's report, which names the input that shows the fault.
#
# Usage: bash bench/fuzz.sh [seconds]
set -euo pipefail
seconds="${1:-60}"
cd "$(dirname "$0")/.."
out=build-fuzz
mkdir -p "$out/obj"
cxx="${FUZZ_CXX:-clang++-14}"
flags=(-std=c++20 -g -O1 -Iconverters -Itemporary_files
       -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)

# The converter library without the programs' main files, compiled side by side.
sources=()
for f in converters/*.cpp; do
    case "$f" in *_main.cpp) ;; *) sources+=("$f") ;; esac
done
printf '%s\n' "${sources[@]}" bench/fuzz/fuzz_smf_reader.cpp bench/fuzz/fuzz_csv_reader.cpp |
    xargs -P "$(nproc)" -I{} sh -c '"$0" "$@" -c {} -o "'"$out"'/obj/$(basename {} .cpp).o"' \
        "$cxx" "${flags[@]}"
library=()
for f in "${sources[@]}"; do
    library+=("$out/obj/$(basename "$f" .cpp).o")
done
for target in smf csv; do
    "$cxx" "${flags[@]}" "$out/obj/fuzz_${target}_reader.o" "${library[@]}" \
        -o "$out/fuzz_${target}_reader"
done

# Seeds: the fixture that holds every record, as MIDI and as CSV.
mkdir -p "$out/corpus-smf" "$out/corpus-csv"
cp tests/converters/fixtures/every_record.mid "$out/corpus-smf/"
cp tests/converters/fixtures/every_record.csv "$out/corpus-csv/"

run() {
    local target="$1" corpus="$2"
    shift 2
    local log="$out/${target}.log"
    echo "fuzzing the ${target} reader for ${seconds} s"
    if "$out/fuzz_${target}_reader" "$corpus" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -max_len=16384 -print_final_stats=1 \
        -artifact_prefix="$out/${target}-" "$@" >"$log" 2>&1; then
        grep -E '^Done|number_of_executed_units|new_units_added|peak_rss_mb' "$log"
    else
        tail -n 80 "$log"
        echo "the ${target} reader failed under the fuzzer; the log is in $log"
        return 1
    fi
}
run smf "$out/corpus-smf"
run csv "$out/corpus-csv" -dict=bench/fuzz/csv.dict
