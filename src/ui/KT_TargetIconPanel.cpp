/*
 * Answers the guide's show and hide events by moving pointers between two lists, m_Shown for those
 * over a target and m_TargetIcons for idle ones. Show takes a pointer through GetTargetIcon, and
 * Hide gives it back through RecycleTargetIcon. Those two leave m_Shown alone, so a pointer taken
 * directly from GetTargetIcon is not found by IconFor or Hide.
 */
#include "ui/KT_TargetIconPanel.h"

#include <algorithm>

#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/visibility_group.h"
#include "ui/KT_TargetIcon.h"

namespace KT {

void KT_TargetIconPanel::Awake() {
  Singleton::Awake();
  Layer();
  GameEvents& events = GameEvents::Get();
  m_Listeners.Listen(events.GuideShown, [this](bg::Transform* target) { Show(target); });
  m_Listeners.Listen(events.GuideHidden, [this](bg::Transform* target) { Hide(target); });
}

KT_TargetIcon* KT_TargetIconPanel::GetTargetIcon(bg::Transform* target) {
  KT_TargetIcon* icon = nullptr;
  // Takes the one idle longest; an entry that reads null is dropped and the next is tried.
  while (!icon && !m_TargetIcons.empty()) {
    icon = m_TargetIcons.front().get();
    m_TargetIcons.erase(m_TargetIcons.begin());
  }
  if (!icon) icon = bg::GameObject::Create("TargetIcon", Layer())->AddComponent<KT_TargetIcon>();
  icon->SetTarget(target);
  return icon;
}

void KT_TargetIconPanel::RecycleTargetIcon(KT_TargetIcon* icon) {
  if (!icon) return;
  icon->SetShowIcon(false);
  m_TargetIcons.emplace_back(icon);
}

// Icons sit on a full-screen layer of their own that never takes a touch.
bg::Transform* KT_TargetIconPanel::Layer() {
  if (!m_Parent) {
    bg::GameObject* layer = bg::GameObject::Create("TargetIcons", transform());
    auto* group = layer->AddComponent<bg::VisibilityGroup>();
    group->SetBlocksRaycasts(false);
    group->SetInteractable(false);
    bg::RectOf(group)->Stretch();
    m_Parent = layer->transform();
  }
  return m_Parent.get();
}

KT_TargetIcon* KT_TargetIconPanel::IconFor(const bg::Transform* target) const {
  for (const auto& icon : m_Shown)
    if (icon && target && icon->Target() == target) return icon.get();
  return nullptr;
}

void KT_TargetIconPanel::Show(bg::Transform* target) {
  if (!target) return;
  m_Shown.emplace_back(GetTargetIcon(target));
}

void KT_TargetIconPanel::Hide(bg::Transform* target) {
  // Null entries go first because the search below dereferences each one unchecked.
  std::erase_if(m_Shown, [](const bg::Ref<KT_TargetIcon>& icon) { return !icon; });
  auto it = std::find_if(m_Shown.begin(), m_Shown.end(),
                         [target](const bg::Ref<KT_TargetIcon>& icon) { return icon->Target() == target; });
  if (it == m_Shown.end()) return;
  // Recycled before the erase, which invalidates the iterator. One call takes back one pointer, so
  // a place shown twice needs two.
  RecycleTargetIcon(it->get());
  m_Shown.erase(it);
}

BG_REGISTER_COMPONENT(KT_TargetIconPanel);

}  // namespace KT
