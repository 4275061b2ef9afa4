#pragma once
// The component of the very first scene: it opens the main menu.
#include "platform/scene/component.h"

namespace KT {

class Init : public bg::Component {
 public:
  void Start() override;
};

}  // namespace KT
