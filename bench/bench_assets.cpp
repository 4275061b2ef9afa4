/*
 * Runs the setup lambda through a function-local static, so only the first call loads anything; a
 * benchmark that changes the navmesh cache folder must put it back itself.
 */
#include "bench_assets.h"

#include <string>

#include "core/KT_SpeakData.h"
#include "platform/audio/audio_clip.h"
#include "platform/content/content.h"
#include "platform/nav/navigation.h"
#include "platform/scene/scene_manager.h"

void LoadGameAssetsOnce() {
  static const bool done = [] {
    bg::LoadClipsFromFolder(bg::SoundsFolder());
    KT::KT_SpeakData::RegisterLines(bg::SceneManager::ContentRoot() + "/audio/voices.json");
    bg::Navigation::SetCacheFolder(std::string(BG_BINARY_DIR) + "/navcache");
    return true;
  }();
  (void)done;
}
