#pragma once
// The player's body. For now only the flags the game flow sets and reads; walking, looking and the
// trigger areas come with the movement work.
#include "platform/scene/singleton.h"

namespace KT {

class KT_CharacterMovement : public bg::Singleton<KT_CharacterMovement> {
 public:
  bool CanMove() const { return m_CanMove; }
  void SetCanMove(bool canMove) { m_CanMove = canMove; }

  // The body is the drone.
  bool InDrone = false;
  // The player stands in the "CheckPoint" trigger area.
  bool InCheckPoint = false;

 private:
  bool m_CanMove = true;
};

}  // namespace KT
