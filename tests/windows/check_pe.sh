#!/usr/bin/env bash
# Checks that a built program is what Windows users get: a PE32 GUI executable for i386 that
# imports only DLLs every Windows has (nothing of the compiler's runtime, no zlib or libjpeg
# DLL beside it).
#
#   tests/windows/check_pe.sh <objdump> <program.exe>
set -euo pipefail
objdump=$1
exe=$2
headers=$("$objdump" -p "$exe")
fail=0
grep -q 'file format pei-i386' <<<"$("$objdump" -f "$exe")" ||
  { echo "check_pe: $exe is not a PE file for i386" >&2; fail=1; }
grep -Eq '^Magic[[:space:]]+010b' <<<"$headers" ||
  { echo "check_pe: $exe is not PE32 (optional header magic 010b)" >&2; fail=1; }
grep -Eq '^Subsystem[[:space:]]+00000002' <<<"$headers" ||
  { echo "check_pe: $exe is not a Windows GUI program" >&2; fail=1; }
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
echo "check_pe: $(basename "$exe") imports $(tr '\n' ' ' <<<"$dlls")"
exit $fail
