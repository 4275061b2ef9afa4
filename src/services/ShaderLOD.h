#pragma once
// At the lowest quality the scene's lit materials take a cheaper shader without normal maps: a
// second after it wakes, and again whenever the level changes, it goes through every renderer of
// the scene (inactive ones included) and switches each shared material on the standard lit shader
// to the low shader; when the level rises again, and when the scene goes, they get their own back
// (the materials are shared with the next scene). Materials that carry a survivor's marks or the
// clothing dissolve keep their shader: those show what the player inspects.
#include <string>
#include <vector>

#include "platform/render/material.h"
#include "platform/scene/component.h"
#include "platform/time/event.h"

namespace KT {

class ShaderLOD : public bg::Component {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void Apply(int level);
  // Whether a material would be switched at the lowest level.
  bool Switchable(const bg::Material& m) const;

  // The materials switched to the low shader now.
  std::vector<bg::MaterialPtr> materials;
  std::string lowShader = "SimpleLit";
  std::string m_StandardShader = "Standard";
  // The levels at which the low shader is used (the lowest by default).
  int m_LowUpTo = 0;
  // Seconds after waking before the first pass, so the scene's objects have built their meshes.
  float m_Delay = 1.0f;

 private:
  void Switch();
  void Restore();

  struct Kept {
    bool normalMap = false;
  };
  std::vector<Kept> m_Kept;  // beside `materials`
  bg::EventToken m_Token;
  bool m_Ready = false;
};

}  // namespace KT
