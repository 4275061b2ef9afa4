#pragma once
// Plans and brings the day's survivors. For now only the day's flags; the roster, the spawning and
// the queue come with the survivors' own work.
#include "platform/scene/singleton.h"

namespace KT {

class SurvivorManager : public bg::Singleton<SurvivorManager> {
 public:
  void NewDay();

  // The next survivor initialised becomes the guided first survivor (day 1).
  bool IsFirst = false;
  // Today's first survivor has been created (the guide of day 3 sets it too, to open the bed).
  bool BeginCreate = false;
};

}  // namespace KT
