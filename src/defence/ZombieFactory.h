#pragma once
// Builds the zombie templates from content/defence/zombies.json: procedural bodies on the shared
// humanoid skeleton with grey-green skin, sunken yellow eyes and torn, stained clothes, each with
// its agent, its one collider on the zombie layer and the zombie animator.
#include <vector>

#include "platform/scene/object.h"

namespace KT {

class KT_Zombie;

namespace ZombieFactory {

// The templates (inactive, made on first use and kept for the scene); empty when the content
// cannot be read.
std::vector<bg::Ref<KT_Zombie>> Templates();
// Forgets the built templates (a new scene, tests).
void Reset();

}  // namespace ZombieFactory
}  // namespace KT
