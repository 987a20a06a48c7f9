# Sourced by the glTF checks: a missing outside tool skips the check (exit 77), except where
# XF_REQUIRE_GLTF_TOOLS=1 (as in CI), where it fails.
skip_or_fail() {
  if [[ ${XF_REQUIRE_GLTF_TOOLS:-} == 1 ]]; then
    echo "FAILED: $1 (XF_REQUIRE_GLTF_TOOLS=1)"
    exit 1
  fi
  echo "SKIPPED: $1"
  exit 77
}
