#pragma once
// The quarantine damper lever: pulling it clears the Quarantine pen. Before day 3 it only tells the
// player what it is for.
#include <functional>
#include <string>

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "player/IInteract.h"

namespace bg {
class GameObject;
class Transform;
}  // namespace bg

namespace KT {

class KT_QuarantineSwitch : public bg::Component, public IInteract {
 public:
  void VisitFields(bg::FieldVisitor& v) override;

  std::string GetInteractName() const override;
  bool CanInteract() const override { return !IsProcessing; }
  void Interact(bg::Collider* collider = nullptr) override;
  bool ShouldEnd() const override { return false; }
  void InteractEnd(bg::Collider* = nullptr) override {}

  bool IsProcessing = false;

 private:
  void Fade(float to);
  void Turn(float degrees, std::function<void()> done);

  bg::Ref<bg::Transform> m_Handle;
  bg::Ref<bg::GameObject> m_Renderer, m_DoorRenderer;
};

}  // namespace KT
