#!/usr/bin/env bash
# Installs the SWF engine (Ruffle's web build) behind the Flash control into
# third_party/ruffle. Pinned version, checked against the registry's integrity
# value; nothing is downloaded at run time. Idempotent: an intact install of the
# pinned version is left alone.
set -euo pipefail

version="0.6.0"
integrity="sha512-P2X1zDENBoiLt2ZjPcsUzaDxoR7fVF2e1U/bi7hbIAQEjkykxljSoG8AgbywHvlVVzL9Y5tIZMRqDwIm31jgPA=="

root="$(cd "$(dirname "$0")/../.." && pwd)"
target="${LAUNCHER_RUFFLE_DIR:-$root/third_party/ruffle}"
stamp="$target/.installed-version"

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version $integrity" ] && [ -f "$target/ruffle.js" ]; then
  exit 0
fi

if ! command -v npm >/dev/null 2>&1; then
  echo "ruffle.sh: npm is missing; the Flash control will use its placeholder" >&2
  exit 0
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

echo "install-deps: fetching @ruffle-rs/ruffle@$version"
(cd "$work" && npm pack --silent "@ruffle-rs/ruffle@$version" >/dev/null)
tarball="$(ls "$work"/*.tgz)"

# npm's integrity value is "sha512-" followed by the base64 digest of the tarball.
actual="sha512-$(openssl dgst -sha512 -binary "$tarball" | base64 -w0)"
if [ "$actual" != "$integrity" ]; then
  echo "ruffle.sh: integrity mismatch for @ruffle-rs/ruffle@$version" >&2
  echo "  expected $integrity" >&2
  echo "  got      $actual" >&2
  exit 1
fi

mkdir -p "$work/unpacked"
tar -xzf "$tarball" -C "$work/unpacked"
rm -rf "$target.new"
mkdir -p "$(dirname "$target")"
mv "$work/unpacked/package" "$target.new"
echo "$version $integrity" >"$target.new/.installed-version"
rm -rf "$target"
mv "$target.new" "$target"
echo "install-deps: Ruffle $version installed in $target"
