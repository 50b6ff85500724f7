#!/bin/bash
# Time from starting the game to its main window mapped, and its memory and CPU once at rest.
# Usage: startup.sh [path/to/pentalink]   (default ../build/pentalink next to this script)
# Without a DISPLAY it runs its own Xvfb on :97.
set -u

here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/pentalink}
title='Pentalink v1.0 by Dorvek'
runs=10
rest=2        # seconds at rest before reading the memory
limit_ms=5000 # the longest any one wait may take

if [[ ! -x $bin ]]; then
    echo "startup.sh: no program at $bin" >&2
    exit 1
fi

# Every process started here, stopped on the way out whatever happens.
started=()
cleanup() {
    local p
    for p in "${started[@]}"; do
        kill "$p" 2>/dev/null
        wait "$p" 2>/dev/null
    done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

now_ms() { echo $(($(date +%s%N) / 1000000)); }

if [[ -z ${DISPLAY:-} ]]; then
    if [[ -e /tmp/.X97-lock ]]; then
        echo "startup.sh: display :97 is taken; set DISPLAY or free it" >&2
        exit 1
    fi
    Xvfb :97 -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    started+=($!)
    export DISPLAY=:97
    deadline=$(($(now_ms) + limit_ms))
    until xwininfo -root >/dev/null 2>&1; do
        if (($(now_ms) > deadline)); then
            echo "startup.sh: Xvfb did not come up" >&2
            exit 1
        fi
        sleep 0.05
    done
fi

# CPU nanoseconds of all threads of a process, from the scheduler's own count.
cpu_ns() {
    local f total=0 ns
    for f in /proc/"$1"/task/*/schedstat; do
        read -r ns _ <"$f" 2>/dev/null && total=$((total + ns))
    done
    echo "$total"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

shown=() rss=() idle=()
for ((i = 1; i <= runs; i++)); do
    t0=$(now_ms)
    QT_QPA_PLATFORM=xcb "$bin" >/dev/null 2>&1 &
    pid=$!
    started+=($pid)
    # Polled every 10 ms: the figure is good to about that.
    until xwininfo -name "$title" 2>/dev/null | grep -q 'IsViewable'; do
        if (($(now_ms) - t0 > limit_ms)) || ! kill -0 "$pid" 2>/dev/null; then
            echo "startup.sh: run $i: no window \"$title\" within ${limit_ms} ms" >&2
            exit 1
        fi
        sleep 0.01
    done
    shown+=($(($(now_ms) - t0)))

    sleep 1
    c0=$(cpu_ns "$pid") w0=$(date +%s%N)
    sleep $((rest - 1))
    c1=$(cpu_ns "$pid") w1=$(date +%s%N)
    rss+=($(awk '/^VmRSS:/ { print $2 }' /proc/"$pid"/status))
    idle+=($(awk -v c=$((c1 - c0)) -v w=$((w1 - w0)) 'BEGIN { printf "%.3f", 100 * c / w }'))

    kill "$pid"
    wait "$pid" 2>/dev/null
    left=()
    for p in "${started[@]}"; do [[ $p == "$pid" ]] || left+=("$p"); done
    started=("${left[@]}")
done

shown_median=$(printf '%s\n' "${shown[@]}" | median)
rss_median=$(printf '%s\n' "${rss[@]}" | median)
idle_median=$(printf '%s\n' "${idle[@]}" | median)
echo "start to window shown, $runs runs (ms): ${shown[*]}"
echo "start to window shown: median ${shown_median} ms  [budget < 300: $( ((${shown_median%.*} < 300)) && echo met || echo MISSED)]"
echo "resident memory after ${rest} s at rest (kB): ${rss[*]}"
echo "resident memory: median $((${rss_median%.*} / 1024)) MB (${rss_median} kB)  [budget < 60 MB: $( ((${rss_median%.*} < 60 * 1024)) && echo met || echo MISSED)]"
echo "CPU at rest, last second before the reading (% of one core): ${idle[*]}"
