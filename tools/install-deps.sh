#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing: Node.js and npm among them,
# which bundle the viewer of xfhost view (a machine's own Node.js and npm, wherever they come
# from, are used as they are).
set -euo pipefail

packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev libcairo2-dev pkg-config pybind11-dev python3-dev python3-numpy python3-pytest python3-matplotlib libtinygltf-dev libeigen3-dev libglib2.0-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
command -v node > /dev/null && command -v npm > /dev/null || missing+=(nodejs npm)
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
