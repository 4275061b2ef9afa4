// Registers the scene tests' components by name, as game components do in their own .cpp files.
#include "scene_test_support.h"

namespace scene_test {
BG_REGISTER_COMPONENT(FieldBag);
BG_REGISTER_COMPONENT(SceneProbe);
BG_REGISTER_COMPONENT(ProbeManager);
BG_REGISTER_COMPONENT(SceneChainer);
}  // namespace scene_test
