#!/usr/bin/env bash
# run_fuzz.sh BINARY SEEDS WORK SECONDS [LIBFUZZER-OPTIONS...]: fuzzes for
# SECONDS from the seeds, growing a fresh corpus in WORK/corpus.  An input
# that fails is kept as WORK/crash-* (or leak-*, timeout-*) and fails the run.
set -u
bin=$1 seeds=$2 work=$3 seconds=$4
shift 4
name=$(basename "$bin")
rm -rf "$work/corpus"
mkdir -p "$work/corpus"
log=$work/fuzz.log
"$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/" "$@" "$work/corpus" "$seeds" >"$log" 2>&1
rc=$?
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
if [ $rc -ne 0 ]; then
    tail -60 "$log"
    echo "$name failed (exit code $rc) after ${runs:-?} runs; the input is kept in $work"
    exit 1
fi
echo "$name: ${runs:-?} runs in $seconds s, corpus of $(ls "$work/corpus" | wc -l) inputs"
