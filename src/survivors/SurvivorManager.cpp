#include "survivors/SurvivorManager.h"

#include "core/DayManager.h"
#include "platform/scene/registry.h"

namespace KT {

void SurvivorManager::NewDay() {
  DayManager* days = DayManager::Instance();
  if (days && days->Day() == 1) IsFirst = true;
  BeginCreate = false;
}

BG_REGISTER_COMPONENT(SurvivorManager);

}  // namespace KT
