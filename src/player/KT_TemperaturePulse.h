#pragma once
// The thermometer and pulse multitool: held on a survivor, it reads body temperature and pulse
// once a second and shows each with its band (normal, elevated, extreme) on two lamps and the
// display. The first reading of a survivor goes on its record for the tablet.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "player/KT_Weapon.h"

namespace bg {
class AudioClip;
class GameObject;
class Transform;
}  // namespace bg

namespace KT {

class KT_TemperaturePulse : public KT_Weapon {
 public:
  // A reading's band: the lamp and text colours and the word beside the number.
  enum class Band { NoSurvivor, Normal, Elevated, Extreme };
  static Band TemperatureBand(float t);
  static Band PulseBand(float p);
  static const char* ResultKey(Band band, bool temperature);

  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  bool CanUse() const override { return !isChanging; }
  void UseStart() override;
  void Use() override;
  void UseEnd() override;
  void HeldUpdate() override;

  // One reading now, whatever the frame (the held update reads on every 60th frame).
  void Measure();

  bool IsUse = false;
  // What the display shows.
  std::string m_TemperatureValueTxt, m_PulseValueTxt, m_TemperatureResultTxt, m_PulseResultTxt;
  glm::vec4 m_TemperatureTxtCol{1}, m_PulseTxtCol{1};
  float m_TemperatureBar = 0;
  Band TemperatureShown() const { return m_TempBand; }
  Band PulseShown() const { return m_PulseBand; }

 private:
  glm::vec4 RenCol(Band b) const;
  glm::vec4 TxtCol(Band b) const;
  void SetLamp(const bg::Ref<bg::GameObject>& lamp, const glm::vec4& colour);

  bg::Ref<bg::GameObject> m_TemperatureObj, m_PulseObj;
  bg::Ref<bg::GameObject> m_TemperatureRenderer, m_PulseRenderer;
  bg::Ref<bg::Transform> m_TemperatureBarFill;
  float m_RayCastDis = 2.5f;
  std::vector<std::string> m_RayCastLayer;
  glm::vec4 m_RenNotHitCol{0.2f, 0.2f, 0.2f, 1}, m_RenNorCol{0.2f, 0.9f, 0.3f, 1}, m_RenWaringCol{1, 0.6f, 0.1f, 1},
      m_RenDangerCol{1, 0.1f, 0.1f, 1};
  glm::vec4 m_TxtNotHitCol{0.6f, 0.6f, 0.6f, 1}, m_TxtNorCol{0.3f, 0.9f, 0.4f, 1}, m_TxtWaringCol{1, 0.65f, 0.2f, 1},
      m_TxtDangerCol{1, 0.2f, 0.2f, 1};
  std::shared_ptr<bg::AudioClip> m_UseClip;
  uint32_t m_Mask = 0;
  Band m_TempBand = Band::NoSurvivor, m_PulseBand = Band::NoSurvivor;
};

}  // namespace KT
