#pragma once
// The player's bed: lying down in it ends the day, once the day's survivors are all dealt with.
#include <string>

#include "platform/scene/component.h"
#include "player/IInteract.h"

namespace KT {

class KT_Bed : public bg::Component, public IInteract {
 public:
  std::string GetInteractName() const override;
  // Nobody left in the day's flow, the day's arrivals begun, no console armed, nobody to clear away.
  bool CanInteract() const override;
  void Interact(bg::Collider* collider = nullptr) override;
  bool ShouldEnd() const override { return false; }
  void InteractEnd(bg::Collider* = nullptr) override {}
};

}  // namespace KT
