/*
 * Shows or hides one line's image and keeps the flag in step, even while no image is set.
 */
#include "ui/base/KT_ConnectLine.h"

#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/ui/widgets/ui_image.h"

namespace KT {

void KT_ConnectLine::SetUnlock(bool isUnlock) {
  IsUnlock = isUnlock;
  if (bg::UiImage* line = Line.get()) line->gameObject()->SetActive(isUnlock);
}

BG_REGISTER_COMPONENT(KT_ConnectLine);

}  // namespace KT
