/*
 * Moves one door leaf with a tween, either sliding it or swinging it. Open picks the side whose
 * check transform is nearest the given position and stores its index, and Close reads that index
 * again to find the matching closed value. Both end in Run, which replaces the motion under way
 * and schedules the caller's action after the new one.
 */
#include "player/KT_DoorLeaf.h"

#include <limits>

#include "core/KT_GameHelper.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
#include "platform/scene/transform.h"

namespace KT {

void KT_DoorLeaf::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_IsRotate", m_IsRotate);
  v.Field("m_BeginValue", m_BeginValue);
  v.Field("m_EndValue", m_EndValue);
  v.Field("m_CheckTrans", m_CheckTrans);
  v.Field("m_OpenTime", m_OpenTime);
  v.Field("m_CloseTime", m_CloseTime);
  v.Field("m_Source", m_Source);
  v.Field("m_OpenClip", m_OpenClip);
  v.Field("m_CloseClip", m_CloseClip);
}

// An index outside the list falls back to entry 0, and an empty list gives zero. With two check
// transforms but one end value, side 1 therefore uses value 0.
glm::vec3 KT_DoorLeaf::At(const std::vector<glm::vec3>& values, int index) {
  if (values.empty()) return glm::vec3(0.0f);
  if (index < 0 || index >= static_cast<int>(values.size())) index = 0;
  return values[static_cast<size_t>(index)];
}

void KT_DoorLeaf::Open(const glm::vec3& pos, std::function<void()> action) {
  m_IsChanging = true;
  if (m_Source && m_OpenClip) m_Source->PlayOneShot(m_OpenClip);
  if (m_IsRotate) {
    // The first of equal distances wins.
    float best = std::numeric_limits<float>::infinity();
    // Stays 0 when no check transform is set, since unset entries are skipped below.
    m_OpenIndex = 0;
    for (size_t i = 0; i < m_CheckTrans.size(); ++i) {
      if (!m_CheckTrans[i]) continue;
      const float d = glm::distance(m_CheckTrans[i]->position(), pos);
      if (d < best) {
        best = d;
        m_OpenIndex = static_cast<int>(i);
      }
    }
    Run(At(m_EndValue, m_OpenIndex), m_OpenTime, std::move(action));
  } else {
    Run(At(m_EndValue, 0), m_OpenTime, std::move(action));
  }
}

void KT_DoorLeaf::Close(std::function<void()> action) {
  if (m_Source && m_CloseClip) m_Source->PlayOneShot(m_CloseClip);
  Run(At(m_BeginValue, m_IsRotate ? m_OpenIndex : 0), m_CloseTime, std::move(action));
}

void KT_DoorLeaf::Run(const glm::vec3& value, float duration, std::function<void()> action) {
  // The old tween and any waiting action are dropped first, so two motions never compete for the
  // same transform.
  m_Tween.Kill();
  m_After.Cancel();
  bg::Transform* t = transform();
  m_Tween = m_IsRotate ? bg::Tweens::LocalRotate(t, bg::EulerDegrees(value), duration)
                       : bg::Tweens::LocalMove(t, value, duration);
  m_Tween.SetEase(bg::Ease::InOutSine).OnComplete([this, action = std::move(action)]() mutable {
    m_IsChanging = false;
    // The handle is kept so that a new Run can cancel an action still waiting out its 0.1 s.
    if (action) m_After = KT_GameHelper::DelayEvent(0.1f, std::move(action), this);
  });
}

BG_REGISTER_COMPONENT(KT_DoorLeaf);

}  // namespace KT
