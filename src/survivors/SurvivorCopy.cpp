/*
 * Copies a scene object and then walks the original and the copy side by side to carry over what
 * Instantiate leaves behind.
 */
#include "survivors/SurvivorCopy.h"

#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/scene/prefab.h"
#include "platform/scene/transform.h"

namespace KT {
namespace {

// Pairs renderers by their position in the component list and children by their index, so it
// relies on the copy having the same order as the original. Where one side has more, the surplus
// is skipped.
void CopyRenderers(const bg::GameObject* from, bg::GameObject* to) {
  const auto src = from->GetComponents<bg::RendererBase>();
  const auto dst = to->GetComponents<bg::RendererBase>();
  for (size_t i = 0; i < src.size() && i < dst.size(); ++i) {
    dst[i]->mesh = src[i]->mesh;
    // The list is copied but the materials in it are shared, so changing one in place shows on the
    // original as well.
    dst[i]->materials = src[i]->materials;
    dst[i]->castShadows = src[i]->castShadows;
    dst[i]->receiveShadows = src[i]->receiveShadows;
    auto* s = dynamic_cast<const bg::SkinnedMeshRenderer*>(src[i]);
    auto* d = dynamic_cast<bg::SkinnedMeshRenderer*>(dst[i]);
    if (s && d) {
      d->SetSkeleton(s->skeleton());
      d->SetPose(s->pose());
    }
  }
  // Instantiate copies the camera's fields; its render target must be a new one per copy, so
  // every survivor's photo camera draws into its own.
  auto* fc = from->GetComponent<bg::Camera>();
  auto* tc = to->GetComponent<bg::Camera>();
  if (fc && tc && fc->targetTexture)
    tc->targetTexture = std::make_shared<bg::RenderTexture>(fc->targetTexture->width, fc->targetTexture->height);
  const bg::Transform* ft = from->transform();
  const bg::Transform* tt = to->transform();
  for (int c = 0; c < ft->childCount() && c < tt->childCount(); ++c)
    CopyRenderers(ft->GetChild(c)->gameObject(), tt->GetChild(c)->gameObject());
}

}  // namespace

bg::GameObject* CopyWithLooks(const bg::GameObject* original, bg::Transform* parent) {
  if (!original) return nullptr;
  bg::GameObject* copy = bg::Instantiate(original, parent);
  if (!copy) return nullptr;
  CopyRenderers(original, copy);
  // Comes last, so the copy already has its looks when it goes active. Only the root is switched;
  // children that were hidden in the original are not touched here.
  copy->SetActive(true);
  return copy;
}

}  // namespace KT
