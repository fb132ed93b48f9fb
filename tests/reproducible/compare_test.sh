#!/usr/bin/env bash
# The comparison of scripts/check_reproducible.sh on two small trees laid out as two builds
# leave theirs: each case changes the second tree (or both) and states the exit code and a
# line the report must hold.
#
#   compare_test.sh CHECK_REPRODUCIBLE.SH
set -uo pipefail
check=$1
name=compare_test
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

programs=(build/release/app/varnelo build/release/app/libvarnelo_a11y.so
          build/windows/app/varnelo.exe
          build/windows/app/varnelo.exe.debug)
packages=(build/package/SHA256SUMS build/package/varnelo_0.1.0_amd64.deb
          build/package/varnelo-0.1.0-win32.zip)

make_tree() {  # folder
  local file
  for file in "${programs[@]}" "${packages[@]}"; do
    mkdir -p "$1/$(dirname "$file")"
    printf 'the bytes of %s\n' "$file" >"$1/$file"
  done
}

# What diffoscope prints first for a file, or the byte listing when it is not installed.
shown_difference() {  # artifact
  if command -v diffoscope >/dev/null; then echo "--- $work/one/$1"; else echo "differing bytes"; fi
}

# case | mode (--programs or "") | what is done to the trees | exit code | a line of the report
cases=(
  "the same bytes|--programs|:|0|  same       "
  "the same packages||:|0|build/package/varnelo_0.1.0_amd64.deb"
  "a program differs|--programs|printf x >>two/build/windows/app/varnelo.exe|1|  DIFFERENT  "
  "diffoscope shows it|--programs|printf x >>two/build/windows/app/varnelo.exe|1|$(shown_difference build/windows/app/varnelo.exe)"
  "a package differs||printf x >>two/build/package/varnelo-0.1.0-win32.zip|1|--- build/package/varnelo-0.1.0-win32.zip: how the two builds differ"
  "a package outside the programs' comparison|--programs|printf x >>two/build/package/varnelo-0.1.0-win32.zip|0|  same       "
  "a package made by one build||printf x >two/build/package/varnelo-0.1.0-setup.exe|1|the two builds made different files"
  "a program neither build made|--programs|rm one/build/release/app/varnelo two/build/release/app/varnelo|1|one/build/release/app/varnelo was not built"
)

for entry in "${cases[@]}"; do
  IFS='|' read -r case mode change expected line <<<"$entry"
  rm -rf "$work/one" "$work/two"
  make_tree "$work/one"
  make_tree "$work/two"
  (cd "$work" && eval "$change")
  code=0
  # shellcheck disable=SC2086  # mode is one option or none
  report=$(bash "$check" $mode --compare "$work/one" "$work/two" 2>&1) || code=$?
  if ((code != expected)); then
    echo "$name: $case: exit code $code, not $expected; the report: $report" >&2
    failures=$((failures + 1))
  elif [[ $report != *"$line"* ]]; then
    echo "$name: $case: the report does not hold '$line': $report" >&2
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))
