#pragma once
// Thins out an effect's particles with the quality level: the effect's children are its particles,
// and each level shows as many of them as its count says; a count of 0 takes the whole effect away
// (the lowest level has none by default). It follows the level at once when the settings or the
// automatic step down change it, also while the effect sits inactive in a pool.
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/time/event.h"

namespace bg {
class GameObject;
}

namespace KT {

class ParticleSystemLOD : public bg::Component {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Particles shown at a level; -1 for all of them (a level past the list shows all).
  int CountAt(int level) const;
  void Apply(int level);

  // The effect; none means the effect on this object.
  bg::Ref<bg::GameObject> _particleSystem;
  std::vector<int> m_Counts{0};

 private:
  bg::GameObject* Effect() const;

  bg::EventToken m_Token;
  // The effect was put away by this component (and only then does it bring it back).
  bool m_Stripped = false;
};

}  // namespace KT
