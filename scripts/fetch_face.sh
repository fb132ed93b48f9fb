#!/usr/bin/env bash
# Brings the banner's running-hand face from npm at a pinned version into
# third_party/face (ignored by git). The build embeds the subsets it needs.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
version=5.3.0
dest="$here/third_party/face"
stamp="$dest/node_modules/@fontsource/zhi-mang-xing/package.json"

if [[ -f "$stamp" ]] && grep -q "\"version\": \"$version\"" "$stamp"; then
  exit 0
fi
mkdir -p "$dest"
echo "setup: fetching @fontsource/zhi-mang-xing@$version"
(cd "$dest" && npm install --no-save --no-audit --no-fund --silent --prefix . "@fontsource/zhi-mang-xing@$version")
