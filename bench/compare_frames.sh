#!/bin/sh
# Compares the overlay frames of this checkout with those of an older commit: builds
# bench/frame_dump (Release) here and in a detached worktree of the older commit under
# $TMPDIR, writes the older frames there and compares.
# Usage: bench/compare_frames.sh COMMIT [largest allowed channel difference, default 3]
set -eu
commit=${1:?usage: bench/compare_frames.sh COMMIT [tolerance]}
tolerance=${2:-3}
jobs=${JOBS:-3}
here=$(git rev-parse --show-toplevel)
sha=$(git -C "$here" rev-parse --short "$commit")
base=${TMPDIR:-/tmp}/clackwave-frames-$sha

if [ ! -d "$base/src" ]; then
    git -C "$here" worktree add --detach "$base" "$sha" >/dev/null
fi
# The older tree may predate the tool: give it this one (it uses only the canvas's own API).
cp "$here/bench/frame_dump.cpp" "$here/bench/CapacityModel.h" "$base/bench/"
# Older trees kept the random source under platform/.
if [ ! -f "$base/src/base/UniformRandom.h" ] && [ -f "$base/src/platform/UniformRandom.h" ]; then
    mkdir -p "$base/src/base"
    echo '#include "platform/UniformRandom.h"' >"$base/src/base/UniformRandom.h"
fi
if ! grep -q frame_dump "$base/bench/CMakeLists.txt"; then
    printf '\nadd_executable(frame_dump frame_dump.cpp)\ntarget_link_libraries(frame_dump PRIVATE clackwave_core)\n' \
        >>"$base/bench/CMakeLists.txt"
fi
for tree in "$base" "$here"; do
    cmake -S "$tree" -B "$tree/build/bench" -DCMAKE_BUILD_TYPE=Release \
        -DCLACKWAVE_BUILD_TESTS=OFF -DCLACKWAVE_BUILD_BENCH=ON >/dev/null
    cmake --build "$tree/build/bench" --target frame_dump -j "$jobs" >/dev/null
done
rm -rf "$base/frames"
"$base/build/bench/bench/frame_dump" write "$base/frames"
"$here/build/bench/bench/frame_dump" compare "$base/frames" "$tolerance"
