#!/usr/bin/env bash
# The formatting and lint checks of CI: every tracked C++ file as clang-format would write
# it, and the Python files clean under pyflakes' checks (.flake8).
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
git ls-files -z '*.py' | xargs -0 flake8
