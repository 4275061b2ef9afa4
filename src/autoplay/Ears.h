#pragma once
// What the player's ears take in: the sounds playing loud enough at the listener, where each comes
// from and which kind of sound it is. A cough, a sneeze or a hiccup is told from the clip that
// sounds (as a person tells them apart by ear), never from the survivor's record of its signs. It
// reads the mixer's own state, so it hears the same with the null output or no device at all.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "survivors/SurvivorTypes.h"

namespace KT::autoplay {

// A kind of sound the bot knows: clips whose names begin with `clipPrefix` are that sign.
struct SoundSign {
  std::string clipPrefix;
  PossibleInfector sign = PossibleInfector::Cough;
};

struct Heard {
  PossibleInfector sign;
  std::string clip;
  glm::vec3 from{0.0f};
  double at = 0;  // game time it was last heard
  const void* source = nullptr;
};

class Ears {
 public:
  Ears() = default;
  Ears(std::vector<SoundSign> known, float quietest) { Learn(std::move(known), quietest); }
  void Learn(std::vector<SoundSign> known, float quietest);
  // One frame's hearing: every known sound at least `quietest` loud is remembered for a while.
  void Listen();
  // The sound signs heard from within `radius` metres (on the ground) of `where` since game time
  // `since`, each kind once, in the order first heard.
  std::vector<PossibleInfector> HeardFrom(glm::vec3 where, float radius, double since) const;
  const std::vector<Heard>& Remembered() const { return m_heard; }
  // Which known sign a clip of this name is; false for any other sound.
  bool Recognise(const std::string& clip, PossibleInfector& sign) const;

 private:
  std::vector<SoundSign> m_known;
  float m_quietest = 0.02f;
  std::vector<Heard> m_heard;
};

}  // namespace KT::autoplay
