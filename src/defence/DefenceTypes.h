#pragma once
// The defence's small enumerations: what a zombie attacks, the projectile kinds the pools are keyed
// by, and the attribute tag of a projectile.
#include <cstdint>

#include "platform/scene/enum_names.h"

namespace KT {

BG_ENUM(ZombieAttackType, int32_t, None = 0, Wall = 1, Bait = 2, Truck = 3);
BG_ENUM(BulletType, int32_t, HandgunBullet = 0, GatlingGunBullet = 1, CannonBullet = 2, HowitzerBullet = 3, Bomb = 4,
        Bait = 5, AirStrikeBullet = 6, AirStrikeBomb = 7);
BG_ENUM(SpAttr, int32_t, None = 0, Explosion = 1, Bait = 2);

}  // namespace KT

#include <glm/glm.hpp>

namespace KT {

// A ray as the projectiles cast it: where it starts and which way it points (normalised).
struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};
};

}  // namespace KT
