#!/usr/bin/env bash
# Runs one libFuzzer target for a bounded time, starting from the committed seeds, which it
# leaves as they are. A crash, hang, leak or failed check ends it non-zero and keeps the
# input that did it in the findings folder.
#
#   run_fuzzer.sh FUZZER SEED_FOLDER FINDINGS_FOLDER [SECONDS]
set -euo pipefail
fuzzer=$1
seeds=$2
findings=$3
seconds=${4:-30}

mkdir -p "$findings"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# New inputs go to the first folder only: the scratch one.
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
  -print_final_stats=1 -artifact_prefix="$findings/" "$work" "$seeds"
