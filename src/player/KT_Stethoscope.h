#pragma once
// The stethoscope: held on a survivor it plays the survivor's breath and draws the pulse line,
// louder and faster the sicker the breath.
#include <memory>
#include <string>
#include <vector>

#include "player/KT_Weapon.h"

namespace bg {
class AudioClip;
class GameObject;
}  // namespace bg

namespace KT {

class PulseWave;

class KT_Stethoscope : public KT_Weapon {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void UseStart() override;
  void UseEnd() override;
  void HeldUpdate() override;

  bool IsUsing = false;
  float UseTime = 0;
  float targetTmp = 0;
  // The breath heard now (none when no survivor is under the ray).
  const bg::AudioClip* Playing() const;

 private:
  void StopSound();

  bg::Ref<bg::GameObject> m_BreatheRen;
  bg::Ref<PulseWave> m_PulseWave;
  float m_RayCastDis = 2.5f;
  std::vector<std::string> m_RayCastLayer;
  std::vector<float> pulseCurve;
  std::shared_ptr<bg::AudioClip> m_Normal, m_Sick, m_Virus;
  uint32_t m_Mask = 0;
};

}  // namespace KT
