#include "survivors/SurvivorCopy.h"

#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/scene/prefab.h"
#include "platform/scene/transform.h"

namespace KT {
namespace {

void CopyRenderers(const bg::GameObject* from, bg::GameObject* to) {
  const auto src = from->GetComponents<bg::RendererBase>();
  const auto dst = to->GetComponents<bg::RendererBase>();
  for (size_t i = 0; i < src.size() && i < dst.size(); ++i) {
    dst[i]->mesh = src[i]->mesh;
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
  // Cameras carry no scene fields yet: copy their settings, each copy drawing into its own target.
  auto* fc = from->GetComponent<bg::Camera>();
  auto* tc = to->GetComponent<bg::Camera>();
  if (fc && tc) {
    tc->fieldOfView = fc->fieldOfView;
    tc->nearClipPlane = fc->nearClipPlane;
    tc->farClipPlane = fc->farClipPlane;
    tc->orthographic = fc->orthographic;
    tc->orthographicSize = fc->orthographicSize;
    tc->clearFlags = fc->clearFlags;
    tc->backgroundColor = fc->backgroundColor;
    tc->cullingMask = fc->cullingMask;
    tc->depth = fc->depth;
    tc->rect = fc->rect;
    if (fc->targetTexture)
      tc->targetTexture = std::make_shared<bg::RenderTexture>(fc->targetTexture->width, fc->targetTexture->height);
  }
  auto* fl = from->GetComponent<bg::Light>();
  auto* tl = to->GetComponent<bg::Light>();
  if (fl && tl) {
    tl->type = fl->type;
    tl->color = fl->color;
    tl->intensity = fl->intensity;
    tl->range = fl->range;
    tl->spotAngle = fl->spotAngle;
    tl->innerSpotAngle = fl->innerSpotAngle;
    tl->shadows = fl->shadows;
  }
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
  copy->SetActive(true);
  return copy;
}

}  // namespace KT
