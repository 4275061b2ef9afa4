/*
 * Passes open and close requests on to the leaves of a door and remembers the last request, which
 * Switch then reverses.
 */
#include "player/KT_Door.h"

#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
#include "player/KT_DoorLeaf.h"

namespace KT {

void KT_Door::VisitFields(bg::FieldVisitor& v) { v.Field("m_DoorLeaves", m_DoorLeaves); }

void KT_Door::Open(const glm::vec3& pos, std::function<void()> action) {
  // Set when the motion begins, not when it ends, so a Switch halfway through turns the door back.
  m_IsOpen = true;
  // Only the last index can receive `action`; with three leaves, indexes 0 and 1 get an empty
  // function.
  for (size_t i = 0; i < m_DoorLeaves.size(); ++i)
    if (KT_DoorLeaf* leaf = m_DoorLeaves[i].get())
      leaf->Open(pos, i + 1 == m_DoorLeaves.size() ? std::move(action) : std::function<void()>());
}

void KT_Door::Close(std::function<void()> action) {
  m_IsOpen = false;
  for (size_t i = 0; i < m_DoorLeaves.size(); ++i)
    if (KT_DoorLeaf* leaf = m_DoorLeaves[i].get())
      leaf->Close(i + 1 == m_DoorLeaves.size() ? std::move(action) : std::function<void()>());
}

void KT_Door::Switch(const glm::vec3& pos) {
  if (m_IsOpen)
    Close();
  else
    Open(pos);
}

BG_REGISTER_COMPONENT(KT_Door);

}  // namespace KT
