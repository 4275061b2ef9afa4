#pragma once
// A viewing stage for the survivors: a row of generated survivors of one day under daylight, with
// the scanner's dissolve on or off, or one survivor's papers photo close up. Used to look at the
// bodies, clothes and signs (content/scenes/survivor_lineup*.json).
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/scene/component.h"

namespace KT {

class KT_Survivor;

class KT_SurvivorLineup : public bg::Component {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Start() override;

 private:
  void BuildStage();
  void BuildLineup();
  void ShowVioletLight(const std::vector<KT_Survivor*>& row);
  void ShowPhoto();

  int m_Day = 5;
  int m_Count = 12;
  int m_Seed = 7;
  float m_Spacing = 0.72f;
  bool m_Dissolve = false;
  bool m_PhotoCloseup = false;
  // Shines a violet light over the row: traces only it reveals show up.
  bool m_Violet = false;
  // How far the violet light slides to and fro along the row, in metres (0: it stays put).
  float m_VioletSweep = 0.0f;
  glm::vec3 m_CameraPosition{0.0f, 1.2f, -5.2f};
  glm::vec3 m_CameraRotation{2.0f, 0.0f, 0.0f};
  float m_FieldOfView = 50.0f;
};

}  // namespace KT
