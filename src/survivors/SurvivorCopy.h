#pragma once
// Copies of scene objects that carry their looks: Instantiate copies every declared field, and
// this also carries the renderers' meshes, materials and skeletons over to the copy.
#include "platform/scene/gameobject.h"

namespace KT {

// Instantiate plus the renderers of every object in the hierarchy; the copy is made active.
bg::GameObject* CopyWithLooks(const bg::GameObject* original, bg::Transform* parent = nullptr);

}  // namespace KT
