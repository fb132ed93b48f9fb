#!/usr/bin/env bash
# The format check in a repository of its own: it passes on formatted sources, fails on a
# misformatted tracked file and names it (and not the formatted one beside it, nor an
# untracked file), and --fix lays the file out so that the check passes again.
#
#   format_check_test.sh CHECK-SCRIPT CLANG-FORMAT-FILE
set -uo pipefail
check=$1
style=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "format_check_test: $*" >&2
  failures=$((failures + 1))
}

repo="$work/repo"
mkdir -p "$repo/scripts" "$repo/src"
cp "$check" "$repo/scripts/check_format.sh"
cp "$style" "$repo/.clang-format"
printf 'int Good() { return 1; }\n' >"$repo/src/good.cc"
printf 'int  Bad( ) {return 2;}\n' >"$repo/src/bad.cc"
printf 'int  Untracked( ) {return 3;}\n' >"$repo/src/untracked.cc"
git -C "$repo" init -q
git -C "$repo" add .clang-format scripts src/good.cc src/bad.cc

out=$(bash "$repo/scripts/check_format.sh" 2>&1) && fail "passed with src/bad.cc misformatted"
[[ "$out" == *"src/bad.cc"* ]] || fail "did not name src/bad.cc: $out"
[[ "$out" == *"1 of 2 sources"* ]] || fail "did not count one of two sources: $out"
[[ "$out" != *"src/good.cc"* ]] || fail "named the formatted src/good.cc: $out"
[[ "$out" != *"untracked"* ]] || fail "looked at an untracked file: $out"

bash "$repo/scripts/check_format.sh" --fix || fail "--fix failed"
[[ "$(cat "$repo/src/bad.cc")" == "int Bad() { return 2; }" ]] ||
  fail "--fix laid src/bad.cc out as: $(cat "$repo/src/bad.cc")"
[[ "$(cat "$repo/src/untracked.cc")" == "int  Untracked( ) {return 3;}" ]] ||
  fail "--fix touched an untracked file"
out=$(bash "$repo/scripts/check_format.sh" 2>&1) || fail "failed after --fix: $out"

((failures == 0))
