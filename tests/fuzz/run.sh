#!/usr/bin/env bash
# Builds the fuzz targets (the fuzz preset) and runs them side by side, each from
# the committed seeds. New inputs go to build/fuzz/runs/<target>/corpus, inputs
# that break something to build/fuzz/runs/<target>/artifacts.
#
#   tests/fuzz/run.sh [seconds per target, default 60] [target ...]
#   tests/fuzz/run.sh --runs N [target ...]
#
# With --runs each target runs N inputs, however long that takes (the release
# check: --runs 10000000). libFuzzer's output goes to
# build/fuzz/runs/<target>/last-run.log (follow it with tail -f); printed are its
# final statistics, or the end of the log when the target failed, and at the end
# a summary of runs, time and findings per target.
# Needs only cmake, ninja and clang with its fuzzer runtime; installs any that
# are missing with apt-get.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"

all_targets=(command_line_fuzzer stored_values_fuzzer registry_values_fuzzer text_to_number_fuzzer)
limit=(-max_total_time=60)
described="60 s"
if [ "${1:-}" = --runs ]; then
    [ -n "${2:-}" ] || { echo "--runs needs a count" >&2; exit 2; }
    limit=(-runs="$2")
    described="$2 runs"
    shift 2
elif [ $# -gt 0 ]; then
    limit=(-max_total_time="$1")
    described="$1 s"
    shift
fi
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")
for target in "${targets[@]}"; do
    case " ${all_targets[*]} " in
        *" $target "*) ;;
        *) echo "unknown target $target; the targets: ${all_targets[*]}" >&2; exit 2 ;;
    esac
done

install_packages() {
    echo "Fuzzing needs Debian packages that are missing; installing: $*"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "$@"
}

# True when clang++ can link a fuzz target with the sanitizers.
fuzzer_runtime_works() {
    local probe
    probe="$(mktemp -d)"
    echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' \
        >"$probe/probe.cpp"
    local status=0
    clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" \
        >/dev/null 2>&1 || status=1
    rm -rf "$probe"
    return $status
}

missing=()
command -v cmake >/dev/null || missing+=(cmake)
command -v ninja >/dev/null || missing+=(ninja-build)
command -v clang++ >/dev/null || missing+=(clang)
[ ${#missing[@]} -eq 0 ] || install_packages "${missing[@]}"
if ! fuzzer_runtime_works; then
    # The fuzzer and sanitizer libraries come apart from clang itself.
    install_packages "libclang-rt-$(clang++ -dumpversion | cut -d. -f1)-dev"
    fuzzer_runtime_works || { echo "clang++ still cannot link a fuzz target" >&2; exit 1; }
fi

cmake --preset fuzz
cmake --build --preset fuzz

# The targets run side by side, each on one processor: they share nothing but the seeds,
# which they only read.
pids=()
for target in "${targets[@]}"; do
    work="build/fuzz/runs/$target"
    mkdir -p "$work/corpus" "$work/artifacts"
    options=()
    # Room for all eleven values at the reader's 2048-byte limit, each with its header.
    [ "$target" = registry_values_fuzzer ] && options+=(-max_len=$((11 * (3 + 2048))))
    log="$work/last-run.log"
    echo "=== $target for $described (log: $log)"
    # The first directory takes the new inputs, so the committed seeds stay as they are.
    "build/fuzz/tests/fuzz/$target" "${limit[@]}" -print_final_stats=1 \
        -dict=tests/fuzz/settings.dict -artifact_prefix="$work/artifacts/" "${options[@]}" \
        "$work/corpus" "tests/fuzz/corpus/$target" >"$log" 2>&1 &
    pids+=($!)
done

failed=()
summary=()
started=$SECONDS
for index in "${!targets[@]}"; do
    target=${targets[$index]}
    work="build/fuzz/runs/$target"
    log="$work/last-run.log"
    status=0
    wait "${pids[$index]}" || status=$?
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
    echo "=== $target"
    if [ "$status" -eq 0 ]; then
        grep -E '^(Done |stat::)' "$log" || true
    else
        tail -n 60 "$log"
        failed+=("$target")
    fi
    summary+=("$(printf '%-24s %12s runs %7s s  %s' "$target" "${runs:-?}" \
        "$((SECONDS - started))" "$([ "$status" -eq 0 ] && echo "no findings" ||
        echo "FINDING, see $work/artifacts")")")
done

echo "=== summary"
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
    echo "Failed: ${failed[*]}; the inputs are in build/fuzz/runs/<target>/artifacts" >&2
    exit 1
fi
echo "No failures in: ${targets[*]}"
