#pragma once
// The ears of the scene (usually on the player's camera). The last one enabled is the one heard.
#include "platform/scene/component.h"

namespace bg {

class AudioListener : public Component {
 public:
  ~AudioListener() override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace bg
