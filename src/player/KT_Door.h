#pragma once
// A door of one or more leaves that open and close together.
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace KT {

class KT_DoorLeaf;

class KT_Door : public bg::Component {
 public:
  void VisitFields(bg::FieldVisitor& v) override;

  // `action` runs once, 0.1 s after the last leaf has finished.
  void Open(const glm::vec3& pos, std::function<void()> action = {});
  void Close(std::function<void()> action = {});
  // Closes an open door, opens a closed one.
  void Switch(const glm::vec3& pos);
  bool IsOpen() const { return m_IsOpen; }

  std::vector<bg::Ref<KT_DoorLeaf>> m_DoorLeaves;

 private:
  bool m_IsOpen = false;
};

}  // namespace KT
