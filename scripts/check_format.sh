#!/usr/bin/env bash
# Checks that the tracked C and C++ sources are laid out as .clang-format says, or with --fix
# lays them out so. The clang-format is Debian's clang-format-14, which the set-up installs:
# another major version lays some constructs out differently, so the check names its version.
#
#   scripts/check_format.sh [--fix]
#
# The files are the ones git tracks (outside a git checkout, every .cc, .h and .c outside
# build/ and third_party/). Ends with 1 and names the files when any is not formatted.
set -euo pipefail

format=clang-format-14
fix=0
case "${1:-}" in
  --fix) fix=1 ;;
  "") ;;
  *) echo "format: unknown option $1 (use --fix)" >&2; exit 2 ;;
esac

cd "$(dirname "$0")/.."
if ! command -v "$format" >/dev/null 2>&1; then
  echo "format: $format is not installed: run scripts/setup.sh --lint (make test installs it)" >&2
  exit 1
fi

files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -d '' files < <(git ls-files -z -- '*.cc' '*.h' '*.c')
else
  mapfile -d '' files < <(find . \( -path ./build -o -path ./third_party -o -path ./.git \) -prune \
                            -o -type f \( -name '*.cc' -o -name '*.h' -o -name '*.c' \) -print0)
fi
if ((${#files[@]} == 0)); then
  echo "format: no C or C++ sources found under $(pwd)" >&2
  exit 1
fi

if ((fix)); then
  "$format" -i -- "${files[@]}"
  exit 0
fi

report=$("$format" --dry-run -- "${files[@]}" 2>&1) || {
  echo "$report" >&2
  echo "format: $format failed (above)" >&2
  exit 1
}
[[ -z "$report" ]] && exit 0
mapfile -t unformatted < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' \
                             <<<"$report" | sort -u)
# The first differences, so that the log shows what is meant.
head -n 40 <<<"$report" >&2
echo "format: ${#unformatted[@]} of ${#files[@]} sources are not laid out as .clang-format" \
     "says: ${unformatted[*]}" >&2
echo "format: run make format (scripts/check_format.sh --fix) and commit the result" >&2
exit 1
