#!/usr/bin/env bash
# Passes when the executable's import table names only DLLs that the Windows
# loader never takes from the program's folder or the current one: the
# KnownDLLs every supported Windows maps, with their own imports, from its own
# copy. Any other DLL must be bound on its first call (delay-loaded) after the
# program has narrowed the search to the system folder; imported directly, a
# planted copy beside a setup in Downloads would run with administrator
# rights before main. comctl32 is no exception: the manifest's side-by-side
# assembly names its file, but not the files it imports in turn (UxTheme).
#   check_imports.sh OBJDUMP EXECUTABLE
set -uo pipefail
objdump=$1 exe=$2
# The KnownDLLs of Windows 7 through 11, and the loader's own two.
allowed=" advapi32.dll comdlg32.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll
  rpcrt4.dll shell32.dll shlwapi.dll user32.dll ws2_32.dll ntdll.dll kernelbase.dll "
allowed=" $(echo $allowed) "

table=$("$objdump" -p "$exe") || { echo "cannot read $exe with $objdump"; exit 1; }
# Only the import table proper: the delay-import table that follows it lists
# what is bound late, which is the point.
imports=$(printf '%s\n' "$table" | awk '
  /^The Import Tables/ { inside = 1; next }
  /^The / { inside = 0 }
  inside && /DLL Name:/ { print tolower($3) }')
if [ -z "$imports" ]; then
  echo "no import table found in $exe: the check would pass on anything"
  exit 1
fi
status=0
for dll in $imports; do
  case "$allowed" in
    *" $dll "*) echo "ok       $dll" ;;
    *) echo "IMPORTED $dll: not a KnownDLL, so the loader would look beside the program first"; status=1 ;;
  esac
done
exit $status
