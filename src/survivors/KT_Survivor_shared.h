#pragma once
// Small helpers the survivor's source files share; not part of the survivor's interface.
#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/scene/gameobject.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "survivors/SurvivorContent.h"

namespace KT::survivor_detail {

// How often a draw is tried again before it gives up.
constexpr int kMaxAttempts = 10000;
constexpr BodyType kClothing[] = {BodyType::Shirt, BodyType::Coat, BodyType::Leg, BodyType::Shoe};

template <class E>
bool Contains(const std::vector<E>& list, E value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

inline bool IsClothing(BodyType t) {
  return std::find(std::begin(kClothing), std::end(kClothing), t) != std::end(kClothing);
}

inline bg::GameObject* PartObject(const BodyPart& part) { return part.Skinned ? part.Skinned->gameObject() : nullptr; }

}  // namespace KT::survivor_detail
