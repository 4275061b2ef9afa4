#pragma once
// The goods cart's small control overlay: how to drive and how to get out, shown while the player
// sits in the cart.
#include "core/GameEvents.h"
#include "platform/scene/singleton.h"

namespace bg {
class VisibilityGroup;
}

namespace KT {

class KT_GoodsCartPanel : public bg::Singleton<KT_GoodsCartPanel> {
 public:
  void Awake() override;
  void OnDestroy() override { m_Listeners.Clear(); }
  void SetActive(bool isActive);
  bool IsActive() const;

 private:
  void Build();
  GameListeners m_Listeners;
  bg::Ref<bg::VisibilityGroup> m_CG;
  bool m_Driving = false;
};

}  // namespace KT
