#!/usr/bin/env bash
# Installs the Debian packages of scripts/deps.txt that are not installed yet.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
want=$(grep -v '^\s*#' "$here/deps.txt" | awk 'NF{print $1}')
missing=()
for p in $want; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq </dev/null
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
