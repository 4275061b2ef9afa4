#pragma once
// One object carried in a bag: its kind, how many table cells it needs and how it rests there.
// The player confiscates it from the check table.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "player/IInteract.h"
#include "survivors/SurvivorTypes.h"

namespace bg {
class Collider;
class Transform;
}  // namespace bg

namespace KT {

class KT_PlaceObjectSlot;

class KT_Object : public bg::Component, public IInteract {
 public:
  void VisitFields(bg::FieldVisitor& v) override;

  int Index() const { return m_Index; }
  KT::ObjectType ObjectType() const { return m_ObjectType; }
  int OccupyGrid() const { return m_OccupyGrid; }
  const glm::vec3& PlacePos() const { return m_PlacePos; }
  const glm::vec3& PlaceAng() const { return m_PlaceAng; }

  // The player's view of it.
  std::string GetInteractName() const override;
  bool CanInteract() const override { return Interactable; }
  // Confiscation: money by kind, the cells freed, out of the bag and into the player's pocket.
  void Interact(bg::Collider* collider = nullptr) override;
  bool ShouldEnd() const override { return false; }
  void InteractEnd(bg::Collider* = nullptr) override {}

  // Lays it on those cells of the check table (marks them taken).
  void PlaceObject(const std::vector<KT_PlaceObjectSlot*>& occupyGridList);
  // Frees its cells and jumps it back into the bag.
  void BackToBag(bg::Transform* parent);
  // Its owner died at the check: free the cells and go.
  void SurvivorDeath();
  void FreeCells();

  // A copy of a template (the scene's bag objects), with its looks.
  static KT_Object* CopyTemplate(const KT_Object& original, bg::Transform* parent = nullptr);

  bool TakeInfectionMarkers = false;
  std::vector<bg::Ref<KT_PlaceObjectSlot>> OccupyGridList;
  bool Interactable = true;

  // Content setters for templates built in code.
  void SetTemplate(int index, KT::ObjectType type, int occupyGrid, const glm::vec3& placePos, const glm::vec3& placeAng,
                   bool infectionMarkers);

 private:
  int m_Index = 0;
  KT::ObjectType m_ObjectType = KT::ObjectType::Normal;
  int m_OccupyGrid = 1;
  glm::vec3 m_PlacePos{0.0f};
  glm::vec3 m_PlaceAng{0.0f};
};

}  // namespace KT
