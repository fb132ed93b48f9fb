#!/usr/bin/env bash
# Checks that this tree builds the same bytes twice: it copies the tree to two folders under
# different paths and builds each copy, the second with another umask, time zone, locale and
# (where it may) host name, then compares the SHA-256 of every artifact. On a difference it
# shows diffoscope's first lines for each artifact that differs, and fails.
#
#   scripts/check_reproducible.sh [--programs] [--jobs N] [WORK]
#   scripts/check_reproducible.sh [--programs] --compare FIRST SECOND
#
# By default it compares what `make package` makes (the Debian package, the Windows installer
# and ZIP, SHA256SUMS) and the programs inside them; --programs only the programs
# (build/release/app/varnelo with its two modules, build/windows/app/varnelo.exe with the
# debug file its .gnu_debuglink names), which takes a fraction of the time. The first copy is
# built in WORK (default build/reproducible), the second in a new folder under TMPDIR (/tmp):
# their paths differ from the first character, since some tools keep only the start of a
# path. WORK keeps the build logs; the copies are removed when the builds agree and kept for a
# closer look when they differ. --compare builds nothing: it compares two trees built before.
#
# The copies hold the files git tracks or would track, as they are in the working tree (so a
# change not yet committed is checked too), and the banner's face set-up fetched into
# third_party/. Both builds get the same SOURCE_DATE_EPOCH: the caller's, else the last
# commit's time. The tools and packages must be installed (the Makefile's check-reproducible
# target does that first).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
what=packages
jobs=$(nproc)
work=
compare_only=()
while (($#)); do
  case $1 in
    --programs) what=programs ;;
    --jobs) jobs=$2; shift ;;
    --compare)
      (($# >= 3)) || { echo "check_reproducible: --compare needs two trees" >&2; exit 2; }
      compare_only=("$2" "$3"); shift 2 ;;
    -*) echo "check_reproducible: unknown option $1 (use --programs, --jobs N or --compare)" >&2
        exit 2 ;;
    *) work=$1 ;;
  esac
  shift
done
work=${work:-$here/build/reproducible}

# Two places that share nothing but the sources: different paths, depths and lengths.
first=$work/one/varnelo

# The programs, and what `make package` left in build/package (the same names in both).
programs=(build/release/app/varnelo build/release/app/libvarnelo_a11y.so
          build/windows/app/varnelo.exe
          build/windows/app/varnelo.exe.debug)
artifacts_of() {  # tree
  printf '%s\n' "${programs[@]}"
  if [[ $what == packages ]]; then
    (cd "$1" && find build/package -maxdepth 1 -type f | LC_ALL=C sort)
  fi
}

copy_tree() {  # destination
  mkdir -p "$1"
  (
    cd "$here"
    git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' file; do
      # Not a file deleted but not yet committed.
      if [[ -e $file || -L $file ]]; then printf '%s\0' "$file"; fi
    done | tar --null -T - -cf -
  ) | tar -C "$1" -xf -
  if [[ -d $here/third_party ]]; then cp -a "$here/third_party" "$1/"; fi
}

# One build in a shell of its own: cd TREE, name the host (when given), build WHAT.
# shellcheck disable=SC2016  # expanded by that shell, from its arguments
build_commands='
  set -euo pipefail
  tree=$1 what=$2 jobs=$3 host=$4
  cd "$tree"
  if [[ -n $host ]]; then hostname "$host"; fi
  if [[ $what == packages ]]; then
    make package JOBS="$jobs"
  else
    JOBS=$jobs scripts/windows_deps.sh build/windows-deps
    cmake --preset release
    cmake --build --preset release -j "$jobs" --target varnelo
    cmake --preset windows
    cmake --build --preset windows -j "$jobs" --target varnelo
  fi'

build() {  # tree, log, host name (or empty: this machine's)
  local tree=$1 log=$2 host=$3 launcher=()
  [[ -z $host ]] || launcher=(unshare --uts)
  copy_tree "$tree"
  "${launcher[@]}" bash -c "$build_commands" build "$tree" "$what" "$jobs" "$host" \
    >"$log" 2>&1 || {
    tail -n 40 "$log" >&2
    echo "check_reproducible: the build in $tree failed (the end of $log is above)" >&2
    exit 1
  }
}

# Compares the artifacts of two built trees: 0 when every one is the same, else 1 after
# diffoscope's first lines (or the first differing bytes) for each that differs.
compare() {  # first tree, second tree
  local first=$1 second=$2 artifact tree one two
  local -a artifacts differ=()
  mapfile -t artifacts < <(artifacts_of "$first")
  if [[ $(artifacts_of "$first") != "$(artifacts_of "$second")" ]]; then
    diff <(artifacts_of "$first") <(artifacts_of "$second") >&2 || true
    echo "check_reproducible: the two builds made different files (above)" >&2
    return 1
  fi
  for artifact in "${artifacts[@]}"; do
    for tree in "$first" "$second"; do
      [[ -f $tree/$artifact ]] || {
        echo "check_reproducible: $tree/$artifact was not built" >&2
        return 1
      }
    done
    one=$(sha256sum <"$first/$artifact" | cut -d' ' -f1)
    two=$(sha256sum <"$second/$artifact" | cut -d' ' -f1)
    if [[ $one == "$two" ]]; then
      echo "  same       $one  $artifact"
    else
      echo "  DIFFERENT  $one  $two  $artifact"
      differ+=("$artifact")
    fi
  done
  ((${#differ[@]})) || return 0
  for artifact in "${differ[@]}"; do
    echo
    echo "--- $artifact: how the two builds differ"
    if command -v diffoscope >/dev/null; then
      diffoscope --no-progress --text - "$first/$artifact" "$second/$artifact" 2>&1 |
        head -n 60 || true
    else
      echo "(diffoscope is missing: Debian's diffoscope-minimal shows what differs; the first"
      echo " differing bytes follow)"
      cmp -l "$first/$artifact" "$second/$artifact" 2>&1 | head -n 10 || true
    fi
  done
  echo
  echo "check_reproducible: ${#differ[@]} artifacts differ between $first and $second" >&2
  return 1
}

if ((${#compare_only[@]})); then
  compare "${compare_only[@]}"
  exit
fi

if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
  SOURCE_DATE_EPOCH=$(git -C "$here" log -1 --format=%ct 2>/dev/null) || {
    echo "check_reproducible: no SOURCE_DATE_EPOCH and no git history to take it from;" \
         "set SOURCE_DATE_EPOCH to a time (seconds since 1970)" >&2
    exit 2
  }
fi
export SOURCE_DATE_EPOCH

started=$SECONDS
rm -rf "$work"
mkdir -p "$work"
second_top=$(mktemp -d "${TMPDIR:-/tmp}/varnelo-second.XXXXXX")
second=$second_top/a/deeper/place/varnelo-copy
# The second build runs under another host name where this user may make a UTS namespace.
second_host=
if unshare --uts true 2>/dev/null; then second_host=varnelo-second-host; fi
echo "check_reproducible: building the $what twice (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH)"
echo "  1: $first  umask 022, TZ=UTC, LC_ALL=C.UTF-8"
echo "  2: $second  umask 002, TZ=CST-8, LC_ALL=C${second_host:+, host name $second_host}"
(umask 022; export TZ=UTC LANG=C.UTF-8 LC_ALL=C.UTF-8; build "$first" "$work/one.log" "")
(umask 002; export TZ=CST-8 LANG=C LC_ALL=C; build "$second" "$work/second.log" "$second_host")

if compare "$first" "$second"; then
  echo "check_reproducible: $((SECONDS - started)) s"
  rm -rf "$second_top" "$work/one"
  echo "check_reproducible: both builds gave the same bytes"
  exit 0
fi
echo "check_reproducible: $((SECONDS - started)) s; the two trees are kept" >&2
exit 1
