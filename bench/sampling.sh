# What the benchmark scripts measure of the processes they run; sourced by them. Needs bc.

# The CPU each of a process's threads has used so far, a line each: its id and nanoseconds, the
# scheduler's own count, where /proc's tick counts go by hundredths of a second, too coarse for
# a program that uses a fraction of a percent.
thread_cpu() {
    local task
    for task in "/proc/$1/task/"*; do
        if [ -r "$task/schedstat" ]; then echo "${task##*/} $(cut -d' ' -f1 "$task/schedstat" 2>/dev/null)"; fi
    done
}

# Seconds of CPU the threads of `$2` (thread_cpu's lines now) used since `$1` (its lines
# before): a thread that began since counts whole, one that has ended no longer counts.
cpu_seconds_since() {
    awk 'NR == FNR { before[$1] = $2; next } $2 != "" { total += $2 - before[$1] }
         END { printf "%.6f", total / 1e9 }' <(echo "$1") <(echo "$2")
}

# How often a process's threads have gone to sleep of their own accord so far: its wake-ups.
wakeups() {
    cat "/proc/$1/task/"*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { total += $2 } END { print total + 0 }'
}

# Sleeps until `$1` seconds after `$started` (seconds since the epoch, set by the caller).
started=
wait_until() {
    local left
    left=$(echo "$started + $1 - $(date +%s.%N)" | bc)
    if [ "$(echo "$left > 0" | bc)" = 1 ]; then sleep "$left"; fi
}

# Samples the processes named from `$1` to `$2` seconds after `$started`: sets percent[pid]
# (CPU, in % of one core) and per_second[pid] (wake-ups a second).
declare -A percent per_second
sample() {
    local from=$1 to=$2 pid
    shift 2
    local -A cpu switches
    wait_until "$from"
    local wall_from
    wall_from=$(date +%s.%N)
    for pid in "$@"; do cpu[$pid]=$(thread_cpu "$pid"); switches[$pid]=$(wakeups "$pid"); done
    wait_until "$to"
    local wall
    wall=$(echo "$(date +%s.%N) - $wall_from" | bc)
    for pid in "$@"; do
        percent[$pid]=$(printf "%.3f" "$(echo "100 * $(cpu_seconds_since "${cpu[$pid]}" "$(thread_cpu "$pid")") / $wall" | bc -l)")
        per_second[$pid]=$(printf "%.0f" "$(echo "($(wakeups "$pid") - ${switches[$pid]}) / $wall" | bc -l)")
    done
}
