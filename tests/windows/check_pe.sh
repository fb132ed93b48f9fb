#!/usr/bin/env bash
# Checks that a built program is what Windows users get: a PE32 GUI executable for i386 that
# imports only DLLs every Windows has (nothing of the compiler's runtime, no zlib or libjpeg
# DLL beside it), carries no debug information (that stays in the build tree, in the file its
# .gnu_debuglink names), and whose header names Windows Vista (6.0), the oldest system its
# manifest names, as the oldest it runs on.
#
#   tests/windows/check_pe.sh <objdump> <program.exe | portable.zip>
# Given the portable ZIP, it checks the varnelo.exe inside it.
set -euo pipefail
objdump=$1
exe=$2
if [[ $exe == *.zip ]]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  unzip -q -j "$exe" '*/varnelo.exe' -d "$work" ||
    { echo "check_pe: $exe holds no varnelo.exe" >&2; exit 1; }
  exe=$work/varnelo.exe
fi
headers=$("$objdump" -p "$exe")
sections=$("$objdump" -h "$exe" | awk '$1 ~ /^[0-9]+$/ {print $2}')
fail=0
grep -q 'file format pei-i386' <<<"$("$objdump" -f "$exe")" ||
  { echo "check_pe: $exe is not a PE file for i386" >&2; fail=1; }
grep -Eq '^Magic[[:space:]]+010b' <<<"$headers" ||
  { echo "check_pe: $exe is not PE32 (optional header magic 010b)" >&2; fail=1; }
grep -Eq '^Subsystem[[:space:]]+00000002' <<<"$headers" ||
  { echo "check_pe: $exe is not a Windows GUI program" >&2; fail=1; }
for field in MajorOSystemVersion MajorSubsystemVersion; do
  version=$(awk -v f="$field" '$1 == f {print $2}' <<<"$headers")
  [[ $version == 6 ]] ||
    { echo "check_pe: $exe has $field $version, not 6 (Windows Vista)" >&2; fail=1; }
done
if grep -q '^\.debug' <<<"$sections"; then
  echo "check_pe: $exe carries debug sections: $(grep '^\.debug' <<<"$sections" | tr '\n' ' ')" >&2
  fail=1
fi
# In the build tree the debug information lies beside the program, under the name it gives.
if [[ $2 != *.zip ]]; then
  # The section holds the file's name up to a NUL, then its CRC; read it at its file offset.
  read -r size offset < <("$objdump" -h "$exe" | awk '$2 == ".gnu_debuglink" {print $3, $6}')
  link=""
  [[ -z "${size:-}" ]] ||
    link=$(tail -c +"$((16#$offset + 1))" "$exe" | head -c "$((16#$size))" | tr '\0' '\n' |
           head -n1)
  debug=$(dirname "$exe")/$link
  if [[ -z "$link" || ! -f "$debug" ]]; then
    echo "check_pe: $exe names no debug file beside it (.gnu_debuglink: '$link')" >&2
    fail=1
  elif ! "$objdump" -h "$debug" | grep -q '\.debug_info'; then
    echo "check_pe: $debug holds no debug information" >&2
    fail=1
  fi
fi
system_dlls='^(KERNEL32|USER32|GDI32|ADVAPI32|SHELL32|OLE32|msvcrt)\.dll$'
dlls=$(awk '/DLL Name:/ {print $3}' <<<"$headers")
[[ -n "$dlls" ]] || { echo "check_pe: $exe imports nothing?" >&2; fail=1; }
while read -r dll; do
  [[ -z "$dll" ]] && continue
  if ! grep -Eiq "$system_dlls" <<<"$dll"; then
    echo "check_pe: $exe imports $dll, which Windows does not have" >&2
    fail=1
  fi
done <<<"$dlls"
echo "check_pe: $(basename "$2") imports $(tr '\n' ' ' <<<"$dlls")"
exit $fail
