/*
 * Shows the player's money in a label on the same object, which is added if missing.
 */
#include "ui/KT_MoneyUpdate.h"

#include "core/GameManager.h"
#include "core/KT_GameHelper.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/ui/widgets/label.h"

namespace KT {

void KT_MoneyUpdate::Awake() {
  m_MoneyTxt = gameObject()->GetComponent<bg::Label>();
  if (!m_MoneyTxt) m_MoneyTxt = gameObject()->AddComponent<bg::Label>();
  m_Listeners.Listen(GameEvents::Get().MoneyChange, [this](int money) { Refresh(money); });
  // The event tells only of changes, so the first amount is read here; without a GameManager it
  // starts from 0.
  const GameManager* game = GameManager::StoredInstance();
  Refresh(game ? game->Money() : 0);
}

void KT_MoneyUpdate::Refresh(int money) {
  if (m_MoneyTxt) m_MoneyTxt->text = KT_GameHelper::MoneyFormat(money);
}

BG_REGISTER_COMPONENT(KT_MoneyUpdate);

}  // namespace KT
