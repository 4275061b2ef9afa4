#pragma once
// What a benchmark of the real city needs before its first load, done once per run: the generated
// clips, the spoken lines and the navmesh cache folder of the build.
void LoadGameAssetsOnce();
