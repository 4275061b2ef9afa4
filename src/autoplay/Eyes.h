#pragma once
// What the player's eyes take in of a survivor: the marks the renderer draws on the parts that are
// on screen now. Skin and eyes in a sign's tint, scar pictures painted on the skin of the head (and
// of the body while the scanner has the clothing dissolved), and the traces that glow where the
// violet light falls. It reads the drawn materials and the camera, never the survivor's record of
// its signs, so what it reports is what a person at the post would see. Works headless too: the
// materials, bounds and camera are there without a window.
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "survivors/SurvivorTypes.h"

namespace bg {
class Camera;
}

namespace KT {
class KT_Survivor;
}

namespace KT::autoplay {

struct Sight {
  std::vector<NotInfector> harmless;
  std::vector<PossibleInfector> possible;
  std::vector<DefiniteInfector> definite;
  bool headSeen = false;   // the face was on screen
  bool skinBared = false;  // the body's skin was on screen, the clothing dissolved
  bool violetTrace = false;  // a trace glowed under the violet light

  void Add(NotInfector s);
  void Add(PossibleInfector s);
  void Add(DefiniteInfector s);
  // Everything of `other` this sight lacks.
  void Merge(const Sight& other);
  bool empty() const { return harmless.empty() && possible.empty() && definite.empty(); }
};

class Eyes {
 public:
  // The player's camera; null when there is no player.
  static bg::Camera* Camera();
  // A survivor seen standing within `radius` of `place` (on the ground), the nearest; null for none.
  static KT_Survivor* SurvivorNear(glm::vec3 place, float radius);
  // Where the face and the chest are drawn, for turning the view to them.
  static std::optional<glm::vec3> HeadPoint(const KT_Survivor& s);
  static std::optional<glm::vec3> ChestPoint(const KT_Survivor& s);
  // What is drawn of the survivor's marks on screen this frame.
  static Sight Look(const KT_Survivor& s);
};

}  // namespace KT::autoplay
