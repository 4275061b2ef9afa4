#pragma once
// Everything the player can use in the world. The interaction driver aims at a collider, takes the
// IInteract of its object or of the nearest parent that has one, shows the action word on the
// Interact button while CanInteract holds, and calls Interact when the button is pressed. Bodies
// walking through a trigger (the automatic doors) use Interact and InteractEnd as touch and leave.
#include <string>

namespace bg {
class Collider;
}

namespace KT {

class IInteract {
 public:
  virtual ~IInteract() = default;
  // The localised action word on the Interact button; empty for things used by touch.
  virtual std::string GetInteractName() const = 0;
  virtual bool CanInteract() const = 0;
  virtual void Interact(bg::Collider* collider = nullptr) = 0;
  // Whether InteractEnd should be called when a touching body leaves.
  virtual bool ShouldEnd() const = 0;
  virtual void InteractEnd(bg::Collider* collider = nullptr) = 0;
};

}  // namespace KT
