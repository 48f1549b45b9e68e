#!/usr/bin/env bash
# Runs every benchmark that has a target (benchmarks/bench_table.py lists them), three
# repetitions each, and prints one table: the work, its size, the figure judged (min / median /
# max of the repetitions), the target and the verdict on the median ("FAILED" with the reason for
# a failed run or an impossible figure; "CRASHED" with the signal for the rows a program that
# crashed did not report, a line under the table naming it). Exits non-zero when a row missed its
# target or failed, or a program crashed. benchmarks/README.md shows the table as last measured.
#
#   bash tools/bench.sh                    every row
#   bash tools/bench.sh 'Grid|Filter'      the rows whose benchmark name matches (Python regex)
#   BENCH_REPETITIONS=5 bash tools/bench.sh
#
# Builds the benchmark programs in build/ first (configured by tools/test.sh) and runs them under
# an X server of their own with Vulkan on lavapipe, as the tests run. The figures are ratios
# against a baseline in the same run, but a busy machine still moves them: run it on a quiet one.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"
[[ -f "$build/build.ninja" ]] || { echo "bench: no build in $build; run bash tools/test.sh once" >&2; exit 1; }
prefix=$(bash "$root/tools/setup.sh" | tail -n 1)
source "$root/tools/build-env.sh"
programs=$(python3 -B -c "import sys; sys.path.insert(0, '$root/benchmarks'); import bench_table; \
print(' '.join(dict.fromkeys(row[0] for row in bench_table.ROWS)))")
# shellcheck disable=SC2086
cmake --build "$build" --target $programs

echo "bench: $(date -u '+%Y-%m-%d %H:%M UTC'), load average $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) processors"
export VK_ICD_FILENAMES=/usr/share/vulkan/icd.d/lvp_icd.x86_64.json
status=0
xvfb-run -a -s "-screen 0 1920x1080x24" python3 "$tools_dir/keep-window-contents.py" \
  python3 "$root/benchmarks/bench_table.py" "$build" "${BENCH_REPETITIONS:-3}" "$@" || status=$?
echo "bench: finished at load average $(cut -d' ' -f1-3 /proc/loadavg)"
exit "$status"
