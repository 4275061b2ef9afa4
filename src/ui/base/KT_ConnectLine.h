#pragma once
// One power line on the base map: shown while the buildings it leads to are there to be bought or
// built, coloured by the base tab as connected or cut.
#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace bg {
class UiImage;
}

namespace KT {

class KT_ConnectLine : public bg::Component {
 public:
  void SetUnlock(bool isUnlock);
  bool IsUnlock = false;
  bg::Ref<bg::UiImage> Line;
};

}  // namespace KT
