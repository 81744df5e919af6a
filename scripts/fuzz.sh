#!/usr/bin/env bash
# Builds the fuzzer (clang, ASan and UBSan on everything) and runs it over what the device can send.
#
#   scripts/fuzz.sh                          ten minutes, one process
#   scripts/fuzz.sh --time 36000 --workers 4 ten hours in four processes (libFuzzer's -fork)
#   scripts/fuzz.sh --runs 100000 --time 180 at most 100,000 inputs and three minutes (CI)
#   scripts/fuzz.sh --workers 40 -entropic=0 any -flag=value goes to libFuzzer as it stands
#
# New inputs go to build-fuzz/fuzz-corpus (kept between runs, seeded from tests/fuzz/corpus),
# a crash, hang or failed check to build-fuzz/fuzz-artifacts/, the whole log to
# build-fuzz/fuzz.log. Exits non-zero on any crash, hang, failed check or leak.
#
# The closing line gives the inputs run, the edges covered, the inputs whose messages arrived
# late and the replies dropped on the way. Edges are counted the same way whatever the mode: the
# corpus at the end of the run is run once more in one process, and its "cov" is the number of
# code edges of the device object (and of the input decoder) that the corpus reaches. An input is late when the messages it feeds
# in the device's place arrived after the reply time-out of the exchange they answer had passed:
# that exchange may have been given up already, so the input tested less than it says. A reply is
# dropped when it reaches the device object after its request was given up (the emulated device
# stamps its replies in the target `several`): a late generic reply would pass for the next one's.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=-1
seconds=600
workers=1
extra=()
while [ $# -gt 0 ]; do
    case "$1" in
        --runs) runs="$2"; shift 2 ;;
        --time) seconds="$2"; shift 2 ;;
        --workers) workers="$2"; shift 2 ;;
        -[a-z_]*=*) extra+=("$1"); shift ;;
        *) echo "usage: $0 [--runs N] [--time SECONDS] [--workers N] [-libfuzzer_flag=value ...]" >&2; exit 2 ;;
    esac
done

dir=build-fuzz
if [ "${ZARVO_FUZZ_NO_BUILD:-0}" != "1" ]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DZARVO_FUZZ=ON \
          -DZARVO_BUILD_TESTS=OFF -DZARVO_BUILD_EDITOR=OFF -DZARVO_BUILD_BENCH=OFF >/dev/null
    cmake --build "$dir" --parallel "${ZARVO_FUZZ_BUILD_JOBS:-$(nproc)}" --target zarvo_fuzz_device
fi

corpus="$dir/fuzz-corpus"
artifacts="$dir/fuzz-artifacts"
log="$dir/fuzz.log"
mkdir -p "$corpus" "$artifacts"

# Per-input leak checks would stop the world at every input of a threaded target: leaks are
# checked once, when the run ends. Stdout is closed: the target has nothing to say there.
# Inputs stay short: a long one costs as much as hundreds of short ones and rarely finds more.
# Hangs are the harness's to find: its watchdog gives one input ten seconds by the monotonic
# clock. libFuzzer's own time-out goes by the wall clock, which jumps when the host pauses the
# machine (a pause of half a minute once ended a long run with four "timeouts"): it is only a
# backstop behind the watchdog.
backstop=600
flags=(-close_fd_mask=1 -detect_leaks=0 -timeout=$backstop -rss_limit_mb=4096 -max_len=8192 -print_final_stats=1
       -max_total_time="$seconds" -artifact_prefix="$artifacts/")
[ "$runs" -ge 0 ] && flags+=(-runs="$runs")
[ "$workers" -gt 1 ] && flags+=(-fork="$workers" -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0)
flags+=("${extra[@]+"${extra[@]}"}")

# A smaller quarantine and shorter allocation stacks take about a fifth off each input and
# three quarters off the memory of each process; a use soon after a free is still caught.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=1:quarantine_size_mb=16:malloc_context_size=8"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export ZARVO_FUZZ_HISTORY_DIR="$PWD/$artifacts"
stats="$dir/fuzz-stats"
rm -rf "$stats" && mkdir -p "$stats"
export ZARVO_FUZZ_STATS_DIR="$PWD/$stats"
export LSAN_OPTIONS="suppressions=$PWD/tests/fuzz/lsan.supp:print_suppressions=0"

# Runs every input of the corpus once, in one process, into the log named; fails at the first
# crash, hang or failed check.
replayCorpus() {
    env -u ZARVO_FUZZ_STATS_DIR "$dir/tests/fuzz/zarvo_fuzz_device" -runs=0 -close_fd_mask=1 -detect_leaks=0 -timeout=$backstop \
        -max_len=8192 -artifact_prefix="$artifacts/" "$corpus" tests/fuzz/corpus >"$1" 2>&1
}

status=0
rm -f "$dir/fuzz-summary.txt"
# Every crash, hang, leak or failed check leaves its input in the artifacts. In several processes
# libFuzzer's first merge of the corpus steps over such an input and goes on, and says nothing
# in the log: the run is watched for new inputs there, and ends at the first.
started="$dir/fuzz-started"
touch "$started"
newFailure() {
    find "$artifacts" -newer "$started" \( -name 'crash-*' -o -name 'timeout-*' -o -name 'leak-*' -o -name 'oom-*' \) -print -quit
}
setsid "$dir/tests/fuzz/zarvo_fuzz_device" "${flags[@]}" "$corpus" tests/fuzz/corpus >"$log" 2>&1 &
fuzzer=$!
failedInput=""
# In several processes each worker logs into libFuzzer's temporary folder, which goes when the
# run ends: a failing worker's log is kept in the artifacts first.
keepWorkerLogs() {
    local logs="${TMPDIR:-/tmp}/libFuzzerTemp.FuzzWithFork$fuzzer.dir"
    [ -d "$logs" ] || return 0
    grep -lE '==zarvo-fuzz==|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:' "$logs"/*.log 2>/dev/null \
        | while read -r workerLog; do cp "$workerLog" "$artifacts/worker-$(basename "$workerLog")"; done || true
}
while kill -0 "$fuzzer" 2>/dev/null; do
    failedInput=$(newFailure)
    if [ -n "$failedInput" ]; then
        keepWorkerLogs
        kill -- -"$fuzzer" 2>/dev/null || true
        break
    fi
    sleep 1
done
wait "$fuzzer" || status=$?
[ -z "$failedInput" ] && failedInput=$(newFailure)
[ -n "$failedInput" ] && status=1

# libFuzzer's last status line holds the inputs run, in either mode.
last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
inputs=$(grep -oE 'stat::number_of_executed_units: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+$' || true)
# A run of several processes that was stopped counts its inputs only in its status lines.
[ "${inputs:-0}" = 0 ] && inputs=$(echo "$last" | grep -oE '^#[0-9]+' | tr -d '#' || true)
elapsed=$(grep -oE 'Done [0-9]+ runs in [0-9]+ second' "$log" | tail -1 | grep -oE 'in [0-9]+' | grep -oE '[0-9]+' || true)
# Each process wrote "<inputs> <late> <dropped> <intent>" when it ended.
# A process that failed wrote none.
late=$( { cat "$stats"/zarvo-stats-* 2>/dev/null || true; } | awk '{ n += $2 } END { print n + 0 }')
dropped=$( { cat "$stats"/zarvo-stats-* 2>/dev/null || true; } | awk '{ n += $3 } END { print n + 0 }')

if [ "$status" -ne 0 ] || grep -qE '==zarvo-fuzz==|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:' "$log"; then
    grep -E '==zarvo-fuzz==|ERROR:|SUMMARY:|runtime error:|Test unit written' "$log" | head -20 >&2 || true
    [ -n "$failedInput" ] && echo "Failing input: $failedInput (rerun it with $dir/tests/fuzz/zarvo_fuzz_device $failedInput)" >&2
    for workerLog in "$artifacts"/worker-*.log; do
        [ -e "$workerLog" ] && [ "$workerLog" -nt "$started" ] && echo "The failing worker's log: $workerLog" >&2
    done
    echo "Fuzzer: FAILED after ${inputs:-?} inputs (log: $log, inputs kept in $artifacts/)" >&2
    exit 1
fi

# The edges the final corpus reaches, counted by one replay of it in one process.
replay="$dir/fuzz-replay.log"
if ! replayCorpus "$replay"; then
    grep -E '==zarvo-fuzz==|ERROR:|SUMMARY:|runtime error:' "$replay" | head -20 >&2 || true
    echo "Fuzzer: FAILED replaying the corpus (log: $replay)" >&2
    exit 1
fi
edges=$(grep -oE 'INITED cov: [0-9]+' "$replay" | tail -1 | grep -oE '[0-9]+$' || true)

summary="Fuzzer: ${inputs:-0} inputs ran${elapsed:+ in ${elapsed} s}, ${edges:-?} edges covered, ${late} late, ${dropped} replies dropped, no crash, hang, leak or failed check"
echo "$summary" | tee "$dir/fuzz-summary.txt"
