# shellcheck shell=bash
# Sourced by the bench scripts: what Linux knows about the processes that run Windows
# programs under Wine. Every Windows process is one Linux process; its comm is the exe's
# name (cut to 15 characters).

# The Linux process that runs a just started Windows program: the one whose name is the
# exe's and whose command line is the exe and its arguments (never the wineserver, which
# does the server side of its calls for every program of the prefix). `wine prog.exe` runs
# the program in the process it was started as; if not, look within this prefix.
bench_windows_pid() {  # STARTED-PID EXE-PATH [ARGUMENT...]
    local started="$1" path="$2" candidate
    shift 2
    local comm wanted
    comm="$(basename "$path")"
    comm="${comm:0:15}"
    wanted="$(printf '%s\n' "$path" "$@")"
    runs_it() {  # PID
        [ "$(cat "/proc/$1/comm" 2>/dev/null)" = "$comm" ] &&
            [ "$(tr '\0' '\n' 2>/dev/null <"/proc/$1/cmdline" | sed '/^$/d')" = "$wanted" ]
    }
    if runs_it "$started"; then
        echo "$started"
        return 0
    fi
    for candidate in $(pgrep -x "$comm"); do
        if runs_it "$candidate" && tr '\0' '\n' 2>/dev/null <"/proc/$candidate/environ" |
            grep -qx "WINEPREFIX=$WINEPREFIX"; then
            echo "$candidate"
            return 0
        fi
    done
    return 1
}

# Wine's own background processes of this prefix (services, devices, desktop...), that
# is every process of the prefix except those given.
bench_helper_pids() {  # EXCLUDED-PID...
    local candidate
    for candidate in $(pgrep -u "$(id -u)"); do
        case " $* " in *" $candidate "*) continue ;; esac
        [ "$candidate" = "$$" ] && continue
        case "$(cat "/proc/$candidate/comm" 2>/dev/null)" in *.exe) ;; *) continue ;; esac
        if tr '\0' '\n' 2>/dev/null <"/proc/$candidate/environ" |
            grep -qx "WINEPREFIX=$WINEPREFIX"; then
            echo "$candidate"
        fi
    done
}

# User + system clock ticks of the processes, finished threads included.
bench_cpu_ticks() {  # PID...
    local total=0 pid fields
    for pid in "$@"; do
        # Fields after the parenthesised name: state is 1, utime 12, stime 13.
        fields="$(sed 's/^.*) //' "/proc/$pid/stat")"
        read -r -a f <<<"$fields"
        total=$((total + f[11] + f[12]))
    done
    echo "$total"
}

# Nanoseconds on the CPU of the processes' live threads.
bench_cpu_nanos() {  # PID...
    local total=0 pid file run _
    for pid in "$@"; do
        for file in /proc/"$pid"/task/*/schedstat; do
            read -r run _ <"$file" || continue
            total=$((total + run))
        done
    done
    echo "$total"
}

# Voluntary context switches of the processes' live threads: each is the thread going to
# sleep, so each is one wake-up later.
bench_voluntary_switches() {  # PID...
    local total=0 pid file
    for pid in "$@"; do
        for file in /proc/"$pid"/task/*/status; do
            total=$((total + $(awk '$1 == "voluntary_ctxt_switches:" { print $2 }' "$file" \
                2>/dev/null || echo 0)))
        done
    done
    echo "$total"
}

# The ids of the processes' live threads, sorted, on one line.
bench_thread_ids() {  # PID...
    local pid
    for pid in "$@"; do ls "/proc/$pid/task" 2>/dev/null; done | sort -n | tr '\n' ' '
}

bench_status_kib() {  # PID FIELD
    awk -v field="$2:" '$1 == field { print $2 }' "/proc/$1/status"
}

# The DLL names in the import table of a Windows executable, one per line.
bench_imported_dlls() {  # EXE
    x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p' | sort -u
}
