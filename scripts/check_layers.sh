#!/usr/bin/env bash
# Checks that the layers depend one way, runtime <- framework <- resources <- calculator <- app:
# a file may include from its own layer and the layers below it, never from one above. Names each
# include that breaks this; exit status 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

layers=(runtime framework resources calculator app)
status=0
for i in "${!layers[@]}"; do
  layer=${layers[i]}
  above=("${layers[@]:i+1}")
  [ ${#above[@]} -gt 0 ] || continue
  pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($(IFS='|'; echo "${above[*]}"))/"
  while IFS= read -r hit; do
    rest=${hit#*:}
    echo "${hit%%:*}:${rest%%:*}: $layer includes a layer above it: ${rest#*:}"
    status=1
  done < <(grep -rnE --include='*.h' --include='*.cpp' "$pattern" "$layer" || true)
done
exit "$status"
