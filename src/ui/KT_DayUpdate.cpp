/*
 * Writes the localized day caption and number into the label on its own object, adding one if
 * needed, at Awake, on DayChange and on a language change.
 */
#include "ui/KT_DayUpdate.h"

#include "core/DayManager.h"
#include "core/KT_GameHelper.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/text/string_table.h"
#include "platform/ui/widgets/label.h"

namespace KT {

void KT_DayUpdate::Awake() {
  m_DayTxt = gameObject()->GetComponent<bg::Label>();
  if (!m_DayTxt) m_DayTxt = gameObject()->AddComponent<bg::Label>();
  m_Listeners.Listen(GameEvents::Get().DayChange, [this](int day) { Refresh(day); });
  m_Listeners.Listen(bg::StringTables::onLanguageChanged(), [this] {
    const DayManager* days = DayManager::StoredInstance();
    Refresh(days ? days->Day() : 0);
  });
  // A DayChange sent before this point was missed, so the day is read once; without a DayManager
  // it shows 0.
  const DayManager* days = DayManager::StoredInstance();
  Refresh(days ? days->Day() : 0);
}

void KT_DayUpdate::Refresh(int day) {
  if (m_DayTxt) m_DayTxt->text = KT_GameHelper::GetLocalizedText("HUD_DAY") + " " + std::to_string(day);
}

BG_REGISTER_COMPONENT(KT_DayUpdate);

}  // namespace KT
