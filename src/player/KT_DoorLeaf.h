#pragma once
// One leaf of a door: it slides between two local positions, or swings between local angles, the
// way the player came from deciding which way it swings.
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/time/timers.h"
#include "platform/time/tween.h"

namespace bg {
class AudioClip;
class AudioSource;
class Transform;
}  // namespace bg

namespace KT {

class KT_DoorLeaf : public bg::Component {
 public:
  void VisitFields(bg::FieldVisitor& v) override;

  // Opens towards pos (a swinging leaf swings away from the side nearest pos); `action` runs 0.1 s
  // after it has finished.
  void Open(const glm::vec3& pos, std::function<void()> action = {});
  void Close(std::function<void()> action = {});
  bool IsChanging() const { return m_IsChanging; }
  int OpenIndex() const { return m_OpenIndex; }

  bool m_IsRotate = false;
  // Closed and open: local positions (sliding) or local Euler angles (swinging), one per side.
  std::vector<glm::vec3> m_BeginValue, m_EndValue;
  std::vector<bg::Ref<bg::Transform>> m_CheckTrans;
  float m_OpenTime = 0.4f, m_CloseTime = 0.6f;
  bg::Ref<bg::AudioSource> m_Source;
  std::shared_ptr<bg::AudioClip> m_OpenClip, m_CloseClip;

 private:
  void Run(const glm::vec3& value, float duration, std::function<void()> action);
  static glm::vec3 At(const std::vector<glm::vec3>& values, int index);

  int m_OpenIndex = 0;
  bool m_IsChanging = false;
  bg::Tween m_Tween;
  bg::TimerHandle m_After;
};

}  // namespace KT
