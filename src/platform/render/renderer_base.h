#pragma once
// What mesh and skinned mesh renderers share: the mesh, one material per submesh, shadow flags.
#include <vector>

#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/scene/component.h"

namespace bg {

class RendererBase : public Component {
 public:
  MeshPtr mesh;
  std::vector<MaterialPtr> materials;  // shared materials, one per submesh (the last repeats)
  bool castShadows = true;
  bool receiveShadows = true;

  // The shared material of a slot (null when out of range).
  MaterialPtr sharedMaterial(int index = 0) const;
  // This renderer's own copy of a slot's material, made on first use (like editing one survivor).
  MaterialPtr material(int index = 0);
  void SetMaterial(int index, MaterialPtr m);
  int materialCount() const { return static_cast<int>(materials.size()); }

  // World-space box used for culling.
  virtual Bounds worldBounds() const;
  virtual bool skinned() const { return false; }

  void VisitFields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::vector<bool> m_instanced;
};

}  // namespace bg
