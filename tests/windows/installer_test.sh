#!/usr/bin/env bash
# The Windows installer as a user meets it, under Wine in a prefix of this test's own, made
# fresh each run. For each way of installing (per machine, per user, per user into a folder
# given with /D= that has spaces and Chinese characters, per machine in English into a folder
# where the user then leaves a file of their own) it
#   - runs the installer silently (/S) and expects exit code 0;
#   - finds in the install folder exactly the portable ZIP's files, byte for byte, and the
#     uninstaller;
#   - reads the Apps & features entry (HKLM or HKCU ...\Uninstall\Varnelo) with reg query:
#     name, version, icon, publisher, location, the two uninstall commands, the size, and
#     NoModify/NoRepair; the other hive has none;
#   - loads the Start-menu shortcut through the shell (shortcut_report.exe): its target, working
#     folder and icon are the installed program, its description in the system's language
#     (Chinese in the prefix's own locale, English in the C locale);
#   - starts the program the shortcut names on a private Xvfb, in the locale the installer ran
#     in, closes it with Esc, expects 0;
#   - runs the entry's QuietUninstallString and expects the folder, the shortcut and the
#     entry to be gone; a file of the user's stays, and the folder with it.
#
#   installer_test.sh SETUP.EXE PORTABLE.ZIP VERSION SHORTCUT_REPORT.EXE WINE-DIR
# WINE-DIR is emptied first and removed after a passing run (kept after a failure, to look
# into). HOME points into it, so the Start-menu entries Wine mirrors for the desktop land
# there and not in the menus of the user running the tests.
set -uo pipefail
installer=$1 zip=$2 version=$3 shortcut_report=$4 wine_dir=$5
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../../scripts/wine_run.sh
name=installer_test

for program in wine wineserver unzip iconv; do
  command -v "$program" >/dev/null ||
    { echo "$name: $program is missing; run scripts/setup_windows.sh" >&2; exit 1; }
done
for file in "$installer" "$zip" "$shortcut_report"; do
  [[ -f "$file" ]] ||
    { echo "$name: $file is missing; build the windows preset first" >&2; exit 1; }
done

rm -rf "$wine_dir"
mkdir -p "$wine_dir/home"
wine_dir=$(cd "$wine_dir" && pwd)
export HOME=$wine_dir/home
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
# The prefix wine_run.sh makes in WINE-DIR. Not exported: wine_run.sh --stop-server ends every
# process whose environment names it, which must not include this script.
prefix=$wine_dir/prefix

failures=0
fail() {
  echo "$name: $*" >&2
  failures=$((failures + 1))
}

# The display first: the installed program needs it, and the prefix is made with it set.
source "$here/../install/desktop_session.sh" "$name"
finish() {
  end_session 2>/dev/null || true
  "$wine_run" "$wine_dir" --stop-server 2>/dev/null || true
  if ((failures == 0)); then
    rm -rf "$wine_dir"
  else
    echo "$name: the prefix is kept in $wine_dir" >&2
  fi
}
trap finish EXIT

# A Wine command, then the wait until every process it started has ended: the uninstaller
# copies itself elsewhere and returns before the copy has done its work.
# Returns the command's exit code, or 124 when its processes outlive the wait.
wine_wait() {
  local code=0
  "$wine_run" "$wine_dir" "$@" || code=$?
  if ! WINEPREFIX=$prefix timeout 120 wineserver -w; then
    echo "$name: Wine's processes still ran 120 s after '$*'" >&2
    return 124
  fi
  return $code
}

unix_path() {  # C:\a\b -> <prefix>/drive_c/a/b
  local p=${1#[Cc]:\\}
  printf '%s/drive_c/%s' "$prefix" "${p//\\//}"
}

# reg query writes in the console's code page, GBK here.
reg_query() {
  "$wine_run" "$wine_dir" reg query "$1" 2>/dev/null | iconv -f GBK -t UTF-8 | tr -d '\r'
}
reg_exists() {
  "$wine_run" "$wine_dir" reg query "$1" >/dev/null 2>&1
}
reg_value() {  # <reg query output> <name>: the value's data, or "<type> missing"
  awk -v name="$2" 'BEGIN { FS = "    " } $2 == name { print $3 " " $4; found = 1 }
                    END { if (!found) print "missing" }' <<<"$1"
}

work=$wine_dir/work
mkdir -p "$work/zip"
unzip -q "$zip" -d "$work/zip" || { echo "$name: cannot unpack $zip" >&2; exit 1; }
portable=$(find "$work/zip" -mindepth 1 -maxdepth 1 -type d)
[[ $(wc -l <<<"$portable") -eq 1 && -f "$portable/varnelo.exe" ]] ||
  { echo "$name: $zip holds not one folder with varnelo.exe: $(find "$work/zip")" >&2; exit 1; }
expected_files=$( (ls -A "$portable"; echo uninstall.exe) | sort)

# The prefix is made now, outside any case's timing and output.
wine_wait cmd /c exit 0 || { echo "$name: Wine cannot run in $wine_dir" >&2; exit 1; }
user=$(ls "$prefix/drive_c/users" | grep -vx Public | head -n1)
profile="C:\\users\\$user"
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Varnelo'
machine_menu='C:\ProgramData\Microsoft\Windows\Start Menu\Programs'
user_menu="$profile\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"
user_programs="$profile\\AppData\\Local\\Programs"
chinese="$profile\\我的 程序\\Varnelo 车牌查询"
# Latin only: Wine stores a shortcut's target in the ANSI code page, which in the C locale
# has no Chinese characters (Windows stores it in Unicode as well).
own_folder='C:\Varnelo tools'

# case | installer arguments | install mode | install folder | hive | Start-menu folder |
# the system's language while installing and running (zh: the prefix's own; en: the C locale,
# code page 1252) |
# a file of the user's put in the folder before uninstalling, which must stay (and the folder
# with it)
cases=(
  "per machine|/S|AllUsers|C:\\Program Files\\Varnelo|HKLM|$machine_menu|zh|"
  "per user|/S /CurrentUser|CurrentUser|$user_programs\\Varnelo|HKCU|$user_menu|zh|"
  "per user, /D= with spaces, Chinese|/S /CurrentUser /D=$chinese|CurrentUser|$chinese|HKCU|$user_menu|zh|"
  "per machine, English, a file of the user's|/S /AllUsers /D=$own_folder|AllUsers|$own_folder|HKLM|$machine_menu|en|笔记 1.txt"
)
declare -A description=([zh]="车牌号码查询" [en]="Plate-number query")
declare -A locale_of=([zh]=zh_CN.UTF-8 [en]=C.UTF-8)

for row in "${cases[@]}"; do
  IFS='|' read -r case args mode dir hive menu language own_file <<<"$row"
  # Word by word, so that Wine hands the installer the command line a user types: /D= takes
  # the rest of the line, spaces included, and must not be quoted.
  read -ra arguments <<<"$args"
  failures_before=$failures
  say() { fail "$case: $*"; }

  # Everything Wine runs for this case, the installed program included, runs in its locale.
  export VARNELO_WINE_LOCALE=${locale_of[$language]}
  wine_wait "$installer" "${arguments[@]}" || { say "the installer ended with $?"; continue; }

  folder=$(unix_path "$dir")
  if [[ ! -d "$folder" ]]; then
    say "nothing was installed in $dir"
    continue
  fi
  installed=$(ls -A "$folder" | sort)
  [[ "$installed" == "$expected_files" ]] ||
    say "$dir holds [$(echo $installed)], expected the ZIP's files and the uninstaller" \
        "[$(echo $expected_files)]"
  for file in $(ls -A "$portable"); do
    cmp -s "$portable/$file" "$folder/$file" || say "$file differs from the ZIP's"
  done

  entry=$(reg_query "$hive\\$uninstall_key")
  other=HKCU; [[ $hive == HKCU ]] && other=HKLM
  ! reg_exists "$other\\$uninstall_key" || say "an entry was written under $other too"
  uninstall="\"$dir\\uninstall.exe\" /$mode"
  while IFS='|' read -r value expected; do
    got=$(reg_value "$entry" "$value")
    [[ "$got" == "$expected" ]] ||
      say "$hive ...\\Uninstall\\Varnelo: $value is '$got', expected '$expected'"
  done <<EOF
DisplayName|REG_SZ Varnelo
DisplayVersion|REG_SZ $version
DisplayIcon|REG_SZ $dir\\varnelo.exe,0
Publisher|REG_SZ The Varnelo developers
InstallLocation|REG_SZ $dir
UninstallString|REG_SZ $uninstall
QuietUninstallString|REG_SZ $uninstall /S
NoModify|REG_DWORD 0x1
NoRepair|REG_DWORD 0x1
EOF
  # The size in KiB of what was installed, as Apps & features shows it.
  size=$(reg_value "$entry" EstimatedSize)
  bytes=$(cat "$folder"/* | wc -c)
  if [[ "$size" =~ ^REG_DWORD\ 0x([0-9a-f]+)$ ]]; then
    kib=$((16#${BASH_REMATCH[1]}))
    ((kib >= bytes / 1024 - 1 && kib <= bytes / 1024 + 4)) ||
      say "EstimatedSize is $kib KiB, the files hold $((bytes / 1024)) KiB"
  else
    say "EstimatedSize is '$size', expected a REG_DWORD"
  fi

  lnk="$menu\\Varnelo.lnk"
  [[ -f $(unix_path "$lnk") ]] || say "no shortcut $lnk"
  report=$(wine_wait "$shortcut_report" "$lnk") || say "the shell cannot load $lnk: $report"
  field() { sed -n "s/^$1=//p" <<<"$report"; }
  target=$(field target)
  [[ "$target" == "$dir\\varnelo.exe" ]] ||
    say "the shortcut names '$target', expected '$dir\\varnelo.exe'"
  [[ "$(field workdir)" == "$dir" ]] ||
    say "the shortcut starts in '$(field workdir)', expected '$dir'"
  [[ "$(field icon)" == "$dir\\varnelo.exe,0" ]] ||
    say "the shortcut's icon is '$(field icon)', expected the program's own ($dir\\varnelo.exe,0)"
  [[ "$(field description)" == "${description[$language]}" ]] ||
    say "the shortcut's description is '$(field description)', expected '${description[$language]}'"

  # Started as the Start menu starts it: the path the shortcut names. run_until_escape ends
  # the test on a failure (the window never shows, or the exit code is not 0).
  if [[ -n "$target" ]]; then
    run_until_escape "$wine_run" "$wine_dir" "$target"
    WINEPREFIX=$prefix timeout 120 wineserver -w ||
      say "Wine's processes still ran 120 s after the program ended"
  fi

  [[ -z "$own_file" ]] || echo "kept" >"$folder/$own_file"
  quiet=$(reg_value "$entry" QuietUninstallString)
  quiet=${quiet#REG_SZ }
  if [[ "$quiet" =~ ^\"([^\"]+)\"\ (.*)$ ]]; then
    read -ra uninstall_arguments <<<"${BASH_REMATCH[2]}"
    wine_wait "${BASH_REMATCH[1]}" "${uninstall_arguments[@]}" ||
      say "the uninstaller ended with $?"
  else
    # Without the entry's command the next case would find this one's files: stop here.
    say "no quiet uninstall command to run ('$quiet')"
    exit 1
  fi
  if [[ -z "$own_file" ]]; then
    [[ ! -e "$folder" ]] || say "the uninstaller left $dir: [$(ls -A "$folder" | tr '\n' ' ')]"
  else
    left=$(ls -A "$folder" 2>/dev/null)
    [[ "$left" == "$own_file" ]] ||
      say "$dir holds [$(echo $left)] after the uninstall, expected only the user's $own_file"
  fi
  [[ ! -e $(unix_path "$lnk") ]] || say "the uninstaller left the shortcut $lnk"
  ! reg_exists "$hive\\$uninstall_key" || say "the uninstaller left $hive\\$uninstall_key"

  ((failures == failures_before)) && echo "$name: $case: passed"
done

exit $((failures > 0))
