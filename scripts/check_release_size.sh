#!/usr/bin/env bash
# Prints the size of each Windows release program and fails when one is
# larger than shops are promised a download of: 2 MiB.
#   check_release_size.sh LABEL=PROGRAM.exe...
# TW_SIZE_LIMIT overrides the limit in bytes.
set -euo pipefail
limit=${TW_SIZE_LIMIT:-2097152}
if [ $# -eq 0 ]; then
  echo "usage: $0 LABEL=PROGRAM.exe..." >&2
  exit 2
fi
status=0
for entry in "$@"; do
  label=${entry%%=*}
  file=${entry#*=}
  if [ ! -f "$file" ]; then
    echo "size: $label: no program at $file" >&2
    status=1
    continue
  fi
  size=$(stat -c %s "$file")
  if [ "$size" -le "$limit" ]; then
    verdict="within $limit"
  else
    verdict="OVER the limit of $limit by $((size - limit))"
    status=1
  fi
  printf 'size: %s %d bytes (%.2f MiB), %s\n' "$label" "$size" "$(awk -v s="$size" 'BEGIN { print s / 1048576 }')" "$verdict"
done
exit "$status"
