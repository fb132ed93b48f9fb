#!/usr/bin/env bash
# Runs clang-tidy (Debian's clang-tidy-14, which the set-up installs) with the checked-in
# .clang-tidy over the C and C++ sources of the given folders, as the build tree compiles them.
# Ends with 1 when it finds anything.
#
#   scripts/lint.sh BUILD-DIR [JOBS] [FOLDER...]
#
# BUILD-DIR is a configured and built Linux tree (build/debug: its generated sources must
# exist). FOLDERs are relative to the source tree; without them, the program's own code:
# app, handlers, runtime, platform and tools.
set -euo pipefail

tidy=clang-tidy-14
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: scripts/lint.sh BUILD-DIR [JOBS] [FOLDER...]}" && pwd)
jobs=${2:-$(nproc)}
shift $(($# >= 2 ? 2 : 1))
folders=("$@")
((${#folders[@]})) || folders=(app handlers runtime platform tools)

if ! command -v "$tidy" >/dev/null 2>&1; then
  echo "lint: $tidy is not installed: run scripts/setup.sh --lint (make test installs it)" >&2
  exit 1
fi
if [[ ! -f "$build/compile_commands.json" ]]; then
  echo "lint: $build has no compile_commands.json: configure and build it first" \
       "(cmake --preset debug && cmake --build --preset debug)" >&2
  exit 1
fi

# clang reads string literals as UTF-8 only: the sources GCC converts to GBK
# (-fexec-charset=GBK) are read as they are written, which changes nothing clang-tidy checks.
db="$build/lint"
mkdir -p "$db"
mapfile -d '' files < <(python3 - "$build/compile_commands.json" "$db/compile_commands.json" \
                          "$here" "${folders[@]}" <<'EOF'
import json, os, sys
source, target, root, folders = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
prefixes = [os.path.join(root, f.strip("/")) + "/" for f in folders]
entries = []
for entry in json.load(open(source)):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if path.endswith((".cc", ".c")) and any(path.startswith(p) for p in prefixes):
        entry["command"] = entry["command"].replace(" -fexec-charset=GBK", "")
        entries.append(entry)
json.dump(entries, open(target, "w"), indent=1)
sys.stdout.write("".join(e["file"] + "\0" for e in entries))
EOF
)
if ((${#files[@]} == 0)); then
  echo "lint: no sources of ${folders[*]} in $build/compile_commands.json" >&2
  exit 1
fi

# One clang-tidy per file, its report printed whole once it ends, so that parallel reports
# do not interleave.
export tidy db
lint_one() {
  local out
  if ! out=$("$tidy" -p "$db" --quiet --use-color=false --warnings-as-errors='*' "$1" 2>&1); then
    printf '%s\n' "$out"
    return 1
  fi
}
export -f lint_one
if ! printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$jobs" bash -c 'lint_one "$1"' lint; then
  echo "lint: clang-tidy found problems (above) in ${folders[*]}; fix them at their cause, or" \
       "for a false positive add // NOLINT(check-name) with the reason on that line" >&2
  exit 1
fi
echo "lint: ${#files[@]} sources of ${folders[*]} are clean"
