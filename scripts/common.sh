# Shared by scripts/run and scripts/test: install packages, configure, build.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${TESSALINE_BUILD_DIR:-$root/build}"

"$root/scripts/setup-deps"
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" ${TESSALINE_CMAKE_ARGS:-} >/dev/null
# TESSALINE_BUILD_TARGETS builds only those targets (and what they need).
cmake --build "$build_dir" --parallel "$(nproc)" ${TESSALINE_BUILD_TARGETS:+--target $TESSALINE_BUILD_TARGETS}
