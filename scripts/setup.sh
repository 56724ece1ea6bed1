#!/usr/bin/env bash
# Installs whatever is missing, builds, and then either starts velmor (run)
# or runs every test (test). Debian 12, as root (or with sudo).
set -euo pipefail

mode="${1:-test}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELMOR_BUILD_DIR:-$here/build}"

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev
  libopenblas-dev liblapack-dev liblapacke-dev
  freeglut3-dev libgl-dev libglu1-mesa-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libx11-dev x11-utils
  xvfb xauth xdotool procps ccache clang-format
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  sudo_cmd=""
  if [ "$(id -u)" != 0 ]; then sudo_cmd="sudo"; fi
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

jobs="$(nproc)"
# A compiler job on the larger unity files holds up to about 1.6 GB; more of
# them than the free memory holds get killed by the kernel and fail the
# build, so the build's job count follows the free memory (2 GiB a job) as
# well as the cores.
build_jobs="$jobs"
avail_kb="$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo 2>/dev/null || true)"
if [ -n "$avail_kb" ]; then
  by_memory=$((avail_kb / (2 * 1024 * 1024)))
  if ((by_memory < 1)); then by_memory=1; fi
  if ((by_memory < build_jobs)); then build_jobs=$by_memory; fi
fi
# The test command's build stops at any warning of the project's own code
# (the option stays in the build folder's cache for later builds there).
flags=()
if [ "$mode" = test ]; then flags+=(-DVELMOR_WERROR=ON); fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}" >/dev/null
cmake --build "$build" -j "$build_jobs"

case "$mode" in
  run)
    exec "$build/src/velmor"
    ;;
  test)
    cd "$build"
    export QT_QPA_PLATFORM=offscreen OPENBLAS_NUM_THREADS=1
    bash "$here/scripts/with_display.sh" ctest --output-on-failure -j "$jobs" --timeout 600
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
