#pragma once
// A named place to look at the scene from: `--camera NAME` shows the scene through the viewpoint
// whose object has that name, instead of through the player's eyes. Screenshots of the places use it.
#include <string>

#include "platform/scene/component.h"

namespace KT {

class KT_Viewpoint : public bg::Component {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Start() override;

  // Makes this viewpoint the one the screen shows: its own camera on top, every other off.
  void Activate();
  bool active() const { return m_Active; }

  // The viewpoint named in the command line, if the scene has it.
  static KT_Viewpoint* Find(const std::string& name);

  float m_FieldOfView = 60;
  // Frozen player while looking from here, so the look controls do not move the body.
  bool m_FreezePlayer = true;

 private:
  bool m_Active = false;
};

}  // namespace KT
