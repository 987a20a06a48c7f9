#!/usr/bin/env bash
# Installs what the glTF validator check needs, as .ci/run does: Node.js and npm from Debian
# when missing, then the validator pinned by package-lock.json (npm ci in this folder).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if ! command -v npm > /dev/null; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends nodejs npm
fi
(cd "$here" && npm ci --no-audit --no-fund)
