/*
 * Gives a renderer component its material slots, its culling box and, while enabled, its place in
 * the registry. Slots start out shared; material() swaps in a private copy and flags the slot in
 * m_instanced, and SetMaterial() clears that flag again.
 */
#include "platform/render/renderer_base.h"

#include "platform/render/render_registry.h"
#include "platform/scene/fields.h"
#include "platform/scene/transform.h"

namespace bg {

MaterialPtr RendererBase::sharedMaterial(int index) const {
  if (index < 0 || index >= materialCount()) return nullptr;
  return materials[index];
}

MaterialPtr RendererBase::material(int index) {
  if (index < 0 || index >= materialCount() || !materials[index]) return nullptr;
  // The public materials vector can grow without m_instanced, so the flags catch up here before
  // they are indexed; added slots count as shared.
  if (m_instanced.size() < materials.size()) m_instanced.resize(materials.size(), false);
  if (!m_instanced[index]) {
    materials[index] = materials[index]->Instance();
    m_instanced[index] = true;
  }
  return materials[index];
}

void RendererBase::SetMaterial(int index, MaterialPtr m) {
  if (index < 0) return;
  if (index >= materialCount()) materials.resize(index + 1);
  materials[index] = std::move(m);
  // The next material() call then copies the new material. A shorter m_instanced already means
  // shared.
  if (m_instanced.size() > size_t(index)) m_instanced[index] = false;
}

Bounds RendererBase::worldBounds() const {
  if (!mesh) return {};
  return mesh->bounds().Transformed(transform()->localToWorldMatrix());
}

void RendererBase::VisitFields(FieldVisitor& v) {
  v.Field("mesh", mesh);
  v.Field("materials", materials);
  v.Field("castShadows", castShadows);
  v.Field("receiveShadows", receiveShadows);
}

void RendererBase::OnEnable() { RenderRegistry::Add(RenderRegistry::renderers, this); }
void RendererBase::OnDisable() { RenderRegistry::Remove(RenderRegistry::renderers, this); }

}  // namespace bg
