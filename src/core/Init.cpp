/*
 * Loads the MainMenu scene when the first scene's component starts.
 */
#include "core/Init.h"

#include "platform/scene/registry.h"
#include "platform/scene/scene_manager.h"

namespace KT {

void Init::Start() { bg::SceneManager::LoadScene("MainMenu"); }

BG_REGISTER_COMPONENT(Init);

}  // namespace KT
