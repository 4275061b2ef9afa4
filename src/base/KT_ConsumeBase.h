#pragma once
// A building that draws energy from the generators: its draw per level, its lights, and whether it
// is connected. The base cuts every consumer when the generators cannot carry them; the player
// reconnects them one by one from the building card.
#include <functional>
#include <vector>

#include "base/BaseBalance.h"
#include "base/KT_Base.h"

namespace KT {

class KT_ConsumeBase : public KT_Base, public IEnergyConsumer {
 public:
  void VisitFields(bg::FieldVisitor& v) override;

  // The draw at the current level (the first level's while locked).
  int CurrentConsumeEnergy() const override { return LevelValue(m_ConsumeEnergy); }
  bool IsUnlock() const override { return m_IsUnlock; }
  bool IsConnect() const override { return m_IsConnent; }
  // Switches the connection and lets the base check the power again.
  void SetIsConnect(bool value);
  // The same without the check (the base's own check uses it).
  void SetConnect(bool isConnect) override;
  void UnlockSuccess() override;

  bg::Event<bool> ConnectEvent;
  // The base map's line numbers that lead to this building; installed by its tile.
  std::function<std::vector<int>()> GetConnectLine;

 protected:
  std::vector<int> m_ConsumeEnergy;
  std::vector<bg::Ref<bg::GameObject>> m_Lights;
  bool m_IsConnent = true;
};

}  // namespace KT
