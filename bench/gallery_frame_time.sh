#!/usr/bin/env bash
# Median frame time and draw calls of the render gallery at 1280x720 under a virtual display.
# Usage: bench/gallery_frame_time.sh [build-dir] [frames] [quality]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
frames="${2:-300}"
quality="${3:-medium}"
BG_RENDER_STATS=1 ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy \
  xvfb-run -a -s "-screen 0 1920x1080x24" "$build/bastion-gate" --scene gallery --frames "$frames" \
  --windowed 1280x720 --quality "$quality" 2>&1 | grep "Renderer stats" || {
  echo "gallery run failed" >&2
  exit 1
}
