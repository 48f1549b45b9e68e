#!/usr/bin/env bash
# Times the unzip program on archives like those of ZipBenchmarks.cpp (small text files in 100
# folders, made by zip), for comparison with the benchmark's own times:
#   bash benchmarks/zip_vs_unzip.sh [counts...]      default: 500 5000 50000 100000
# Prints, per archive, the milliseconds of "unzip -p" (read every entry) and "unzip -l" (list).
set -euo pipefail
counts=("$@")
[[ ${#counts[@]} -gt 0 ]] || counts=(500 5000 50000 100000)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Milliseconds one command takes.
milliseconds() {
  local start=${EPOCHREALTIME/./}
  "$@" >/dev/null
  echo $(((${EPOCHREALTIME/./} - start) / 1000))
}

printf '%-8s %14s %14s\n' entries "unzip -p ms" "unzip -l ms"
for count in "${counts[@]}"; do
  src="$work/files$count"
  python3 - "$src" "$count" <<'PY'
import os, sys
root, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    folder = os.path.join(root, "d%d" % (i % 100))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "sound%d.txt" % i), "w") as f:
        f.write("sample %d of a library of small sounds, deflated or stored\n" % i)
PY
  (cd "$src" && zip -q -r "$work/files$count.zip" .)
  rm -rf "$src"
  printf '%-8s %14s %14s\n' "$count" "$(milliseconds unzip -p "$work/files$count.zip")" \
    "$(milliseconds unzip -l "$work/files$count.zip")"
done
