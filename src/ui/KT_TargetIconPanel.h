#pragma once
// The guide's pointers: one over each place the game points at (GuideShown) until it stops
// (GuideHidden). Pointers are handed back for reuse and never destroyed; an idle one is taken
// before a new one is made.
#include <utility>
#include <vector>

#include "core/GameEvents.h"
#include "platform/scene/singleton.h"

namespace KT {

class KT_TargetIcon;

class KT_TargetIconPanel : public bg::Singleton<KT_TargetIconPanel> {
 public:
  void Awake() override;
  void OnDestroy() override { m_Listeners.Clear(); }

  KT_TargetIcon* GetTargetIcon(bg::Transform* target);
  void RecycleTargetIcon(KT_TargetIcon* icon);
  // The pointer shown over that place, or null.
  KT_TargetIcon* IconFor(const bg::Transform* target) const;

  int idleCount() const { return static_cast<int>(m_TargetIcons.size()); }

 private:
  bg::Transform* Layer();
  void Show(bg::Transform* target);
  void Hide(bg::Transform* target);

  GameListeners m_Listeners;
  bg::Ref<bg::Transform> m_Parent;
  std::vector<bg::Ref<KT_TargetIcon>> m_TargetIcons;
  std::vector<bg::Ref<KT_TargetIcon>> m_Shown;
};

}  // namespace KT
