#pragma once
// What the game tells its panels, and the little the panels show that the game waits on.
// The game raises these events and never includes a panel header; panels (src/ui) listen from
// Awake to OnDestroy through a GameListeners set. The events live for the whole run, so a
// listener dropped at any time (even while the program exits) finds its event still there.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/ETCButtonType.h"
#include "platform/time/event.h"

namespace bg {
class Transform;
}

namespace KT {

class KT_SpeakData;
class KT_ComposedText;
class KT_Survivor;

struct GameEvents {
  // ---- money and days --------------------------------------------------------------------------
  bg::Event<int> MoneyChange;  // the purse after every change
  bg::Event<int> DayChange;    // the day just set
  bg::Event<> DayEnded;        // the day's accounts are closed: time for the report
  bg::Event<> DroneConsoleArmed;     // the report closed on a corpse-tide day: the tide waits at the console
  bg::Event<> DefencePurchaseShown;  // the report closed on an evacuation day: the convoy's defence is bought
  bg::Event<> BattleWon;             // the tide or the convoy's defence is won
  bg::Event<> BattleLost;            // the wall or the truck has fallen

  // ---- notices and speech ----------------------------------------------------------------------
  bg::Event<const std::string&, float> Notice;            // text, seconds
  bg::Event<const std::string&, int, float> MoneyNotice;  // text, money shown beside it, seconds
  bg::Event<const KT_ComposedText&, float> ComposedNotice;  // lines from several keys, seconds
  bg::Event<const KT_SpeakData&, bool> SpeakShown;        // the line, and whether it hides by itself
  bg::Event<> SpeakHidden;

  // ---- the base's counts (raised after every change, also while a save is loaded) -----------
  bg::Event<int, int> BlockSurvivorChange;   // Block survivors, beds in the tents
  bg::Event<int> SurvivorChange;             // Block survivors
  bg::Event<int> HealthySurvivorChange;      // Block survivors who are not sick
  bg::Event<int> SickSurvivorChange;         // Block survivors who are sick
  bg::Event<int> ProvisionConsumeChange;     // provisions the Block eats a day
  bg::Event<int> MedkitsConsumeChange;       // medkits the Block's sick use a day
  bg::Event<int> QuarantineSurvivorChange;   // survivors held in the Quarantine
  bg::Event<int> TentsBedCountChange;        // beds in all unlocked tents
  bg::Event<int> SmallTentsBedCountChange;   // beds in the unlocked small tents
  bg::Event<int> BigTentsBedCountChange;     // beds in the unlocked big tents
  bg::Event<int> SmallTentsEnergyConsumeChange;   // energy drawn by the connected small tents
  bg::Event<int> BigTentsEnergyConsumeChange;     // energy drawn by the connected big tents
  bg::Event<int> DiningRoomSeatChange;            // seats in the unlocked dining rooms
  bg::Event<int> DiningRoomEnergyConsumeChange;   // energy drawn by the connected dining rooms
  bg::Event<int> DiningRoomProvisionChange;       // provisions lying in the dining rooms' drop areas
  bg::Event<int> ClinicSeatChange;                // seats in the unlocked clinics
  bg::Event<int> ClinicEnergyConsumeChange;       // energy drawn by the connected clinics
  bg::Event<int> ClinicMedkitsCountChange;        // medkits lying in the clinics' drop areas
  bg::Event<int> TowerEnergyConsumeChange;        // energy drawn by the connected towers
  bg::Event<int> BuildingEnergyConsumeChange;     // energy every unlocked consumer wants
  bg::Event<int> FuelConsumeChange;               // fuel wanted a day
  bg::Event<int> GeneratorEnergySupplyChange;     // the unlocked generators' capacity
  bg::Event<int> GeneratorFuelChange;             // fuel lying in the generators' drop areas
  bg::Event<> BuySupplyItemSuccess;               // an order reached the shelves
  // The base map's power lines: locked, connected and disconnected line numbers.
  bg::Event<const std::vector<int>&, const std::vector<int>&, const std::vector<int>&> ConnectLinesChanged;
  bg::Event<bool> GoodsCartDriven;                // the player got into (true) or out of the goods cart

  // ---- the on-screen controls ------------------------------------------------------------------
  bg::Event<bool> HudShown;                                      // the controls and the corner panel
  bg::Event<ETCButtonType, bool, const std::string&> ButtonShown;  // button, shown, interact name
  bg::Event<ETCButtonType, bool> ButtonLit;                      // a toggle the body keeps is on
  bg::Event<int, bool> WeaponButtonShown;                        // hand slot, shown
  bg::Event<int, const std::string&> WeaponInfo;                 // hand slot, its piece's name key
  bg::Event<int> WeaponSelected;                                 // the hand slot held now, -1 for none
  bg::Event<int> DroneWeaponSelected;                            // the drone slot held now
  bg::Event<int> RegistryCountChange;                            // the analyzer's charges left
  bg::Event<int> FlashlightModeChange;                           // 0 off, 1 on, 2 violet
  bg::Event<bool> NextOneInteractable;                           // the next-survivor button
  bg::Event<bool> AutoSupplyShown;                               // the auto-supply switch is offered
  bg::Event<bool> AutoSupplyChanged;                             // the auto-supply setting

  // ---- the tablet ------------------------------------------------------------------------------
  bg::Event<> NewGameStarted;                // every tab but the symptom guide locks
  bg::Event<int, bool> TabletTabInteractable;  // tab, interactable
  bg::Event<bool> TabletButtonShown;          // the corner panel's tablet button
  bg::Event<KT_Survivor*> SurvivorAtCheck;    // the survivor standing at a check, or none
  bg::Event<KT_Survivor*> SurvivorMeasured;   // a tool read this survivor's values for the first time

  // ---- the consoles ----------------------------------------------------------------------------
  bg::Event<> DefencePurchaseOpened;  // the drone console was used: the defence purchase opens
  bg::Event<> EvacuationStarted;      // the evacuation console was used: the sorting begins
  bg::Event<> EvacuationConsoleArmed;  // an evacuation day's last survivor left: the console may be used

  // ---- the fights ----------------------------------------------------------------------------
  bg::Event<bool> DronePanelShown;       // the drone's controls replace the HUD (true) or go
  bg::Event<float> DefenceHPChange;      // the wall's or the trucks' hit points over their maximum
  bg::Event<int, int> EquipmentCountChange;  // kind (0 bombs, 1 bait, 2 air strikes), stock
  bg::Event<bool> EvacuationShown;                       // the sorting onto the trucks opens or ends
  bg::Event<KT_Survivor*, int, int> EvacuationSurvivorShown;  // survivor (or none), index, Block count

  // ---- guide pointers --------------------------------------------------------------------------
  bg::Event<bg::Transform*> GuideShown;   // a pointer over this place, until hidden
  bg::Event<bg::Transform*> GuideHidden;  // the pointer over this place goes

  static GameEvents& Get() {
    // Never destroyed: panels torn down at exit still unsubscribe from a live event.
    static GameEvents* events = new GameEvents();
    return *events;
  }
};

// Panel state the game reads. The panels write it; the game only looks.
struct PanelState {
  bool speakShown = false;        // a spoken line's subtitle is up
  bool captainSpeaking = false;   // the captain's voice is playing (a guided line can stay up after it)

  static PanelState& Get() {
    static PanelState* state = new PanelState();
    return *state;
  }
};

// Subscriptions held together and dropped together: a panel keeps one, fills it in Awake and
// clears it in OnDestroy (clearing again on destruction is harmless).
class GameListeners {
 public:
  GameListeners() = default;
  GameListeners(const GameListeners&) = delete;
  GameListeners& operator=(const GameListeners&) = delete;
  ~GameListeners() { Clear(); }

  template <class... Args, class F>
  void Listen(bg::Event<Args...>& event, F&& listener) {
    const bg::EventToken token = event.Subscribe(std::forward<F>(listener));
    m_drops.push_back([&event, token] { event.Unsubscribe(token); });
  }
  void Clear() {
    std::vector<std::function<void()>> drops;
    drops.swap(m_drops);
    for (auto& drop : drops) drop();
  }
  bool empty() const { return m_drops.empty(); }

 private:
  std::vector<std::function<void()>> m_drops;
};

}  // namespace KT
