// The base's buildings: loading and saving them, the power check, the stock totals the tablet
// shows, buying supplies and restocking automatically.
#include <algorithm>
#include <cmath>

#include "base/BaseManager.h"
#include "base/KT_Clinic.h"
#include "base/KT_DiningRoom.h"
#include "base/KT_Generator.h"
#include "base/KT_GoodsCart.h"
#include "base/KT_GoodsShelves.h"
#include "base/KT_SupplyItem.h"
#include "base/KT_Tents.h"
#include "base/KT_Tower.h"
#include "core/DayManager.h"
#include "core/GameEvents.h"
#include "core/GameManager.h"
#include "core/KT_GameHelper.h"
#include "platform/log/log.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/prefab.h"
#include "survivors/KT_Survivor.h"

namespace KT {

namespace {

// Upcasts each entry of a typed list to KT_Base and adds it to out, keeping the list's order.
// Empty references are left out, which is why LoadBuildings, SaveBuildings and
// UnreadableBuildingKey call through the pointers without testing them.
template <class T>
void Append(std::vector<KT_Base*>& out, const std::vector<bg::Ref<T>>& list) {
  for (const auto& b : list)
    if (b) out.push_back(b.get());
}

// The same for the buildings that draw power; T must derive from KT_ConsumeBase. Nulls are dropped
// here, so the loops over Consumers() need no test of their own.
template <class T>
void AppendConsumers(std::vector<KT_ConsumeBase*>& out, const std::vector<bg::Ref<T>>& list) {
  for (const auto& b : list)
    if (b) out.push_back(b.get());
}

// Energy of the unlocked and connected buildings of a list.
template <class T>
int ConnectedEnergy(const std::vector<bg::Ref<T>>& list) {
  int n = 0;
  for (const auto& b : list)
    if (b && b->IsUnlock() && b->IsConnect()) n += b->CurrentConsumeEnergy();
  return n;
}

// Keeps a line number from standing twice in a list when several buildings share that line; the
// order of first arrival is kept.
void AddOnce(std::vector<int>& list, int line) {
  if (std::find(list.begin(), list.end(), line) == list.end()) list.push_back(line);
}
void Drop(std::vector<int>& list, int line) { std::erase(list, line); }
bool In(const std::vector<int>& list, int line) { return std::find(list.begin(), list.end(), line) != list.end(); }

}  // namespace

// The strings are the names the visitor sees, so each must stay in step with the scene data. The
// tents' lists and the cart's spawn place are not visited here.
void BaseManager::VisitBuildingFields(bg::FieldVisitor& v) {
  v.Field("m_Generators", m_Generators);
  v.Field("m_DiningRooms", m_DiningRooms);
  v.Field("m_Clinics", m_Clinics);
  v.Field("m_Towers", m_Towers);
  v.Field("m_ProvisionShelves", m_ProvisionShelves);
  v.Field("m_MedkitsShelves", m_MedkitsShelves);
  v.Field("m_FuelShelves", m_FuelShelves);
  v.Field("m_SupplyPre", m_SupplyPre);
  v.Field("m_GoodsCart", m_GoodsCart);
}

std::vector<KT_Base*> BaseManager::AllBuildings() const {
  std::vector<KT_Base*> out;
  Append(out, m_Generators);
  Append(out, m_DiningRooms);
  Append(out, m_SmallTents);
  Append(out, m_BigTents);
  Append(out, m_Clinics);
  Append(out, m_Towers);
  // The shelves are single references, not lists, so Append does not fit and each is tested by
  // hand.
  for (KT_GoodsShelves* shelf : {m_ProvisionShelves.get(), m_MedkitsShelves.get(), m_FuelShelves.get()})
    if (shelf) out.push_back(shelf);
  return out;
}

// Generators and shelves are left out, as they draw no power. CollectBuildings hands this same
// order on to the balance, so moving a line here changes which consumers come first there too.
std::vector<KT_ConsumeBase*> BaseManager::Consumers() const {
  std::vector<KT_ConsumeBase*> out;
  AppendConsumers(out, m_DiningRooms);
  AppendConsumers(out, m_SmallTents);
  AppendConsumers(out, m_BigTents);
  AppendConsumers(out, m_Clinics);
  AppendConsumers(out, m_Towers);
  return out;
}

KT_GoodsShelves* BaseManager::ProvisionShelves() const { return m_ProvisionShelves.get(); }
KT_GoodsShelves* BaseManager::MedkitsShelves() const { return m_MedkitsShelves.get(); }
KT_GoodsShelves* BaseManager::FuelShelves() const { return m_FuelShelves.get(); }
KT_GoodsCart* BaseManager::GoodsCart() const { return m_GoodsCart.get(); }

// ---- persistence ---------------------------------------------------------------------------------

void BaseManager::LoadBuildings() {
  // Every building is loaded before any check runs, since the checks read unlock states,
  // connections and stocks across all of them.
  for (KT_Base* b : AllBuildings()) b->Load();
  // The power check comes before the counts: the energy sums and the towers' factor count
  // connected buildings only, so counting first would raise figures from before the check.
  CheckConnect(false);
  CheckTents();
  CheckDiningRoom();
  CheckClinic();
  CheckTower();
  ParkGoodsCart();
}

void BaseManager::SaveBuildings() {
  for (KT_Base* b : AllBuildings()) b->Save();
}

std::string BaseManager::UnreadableBuildingKey() const {
  for (KT_Base* b : AllBuildings())
    if (!b->RecordReadable()) return b->SaveKey();
  return {};
}

void BaseManager::ParkGoodsCart() {
  if (KT_GoodsCart* cart = m_GoodsCart.get()) cart->Park(m_GoodsCartSpawnTrans.get());
}

// ---- quantities ----------------------------------------------------------------------------------

BaseBuildings BaseManager::CollectBuildings() const {
  BaseBuildings out;
  for (const auto& g : m_Generators)
    if (g) out.Generators.push_back(g.get());
  for (const auto& d : m_DiningRooms)
    if (d) out.DiningRooms.push_back(d.get());
  for (const auto& c : m_Clinics)
    if (c) out.Clinics.push_back(c.get());
  for (KT_ConsumeBase* c : Consumers()) out.Consumers.push_back(c);
  return out;
}

// A missing shelf reads as an empty one, here and in the two below.
int BaseManager::GetProvisionShelves() const { return m_ProvisionShelves ? m_ProvisionShelves->CurrentCount() : 0; }
int BaseManager::GetMedkitsShelves() const { return m_MedkitsShelves ? m_MedkitsShelves->CurrentCount() : 0; }
int BaseManager::GetFuelShelves() const { return m_FuelShelves ? m_FuelShelves->CurrentCount() : 0; }

// ---- checks --------------------------------------------------------------------------------------

void BaseManager::CheckGenerator() {
  GameEvents& events = GameEvents::Get();
  events.GeneratorEnergySupplyChange.Invoke(GetEnergySupply());
  events.GeneratorFuelChange.Invoke(GeneratorFuel());
}

void BaseManager::RaiseTentsEnergy() {
  GameEvents& events = GameEvents::Get();
  events.SmallTentsEnergyConsumeChange.Invoke(ConnectedEnergy(m_SmallTents));
  events.BigTentsEnergyConsumeChange.Invoke(ConnectedEnergy(m_BigTents));
  // The base's total draw and fuel use are raised again after each kind's own figure, because a
  // change in one kind moves both totals.
  events.BuildingEnergyConsumeChange.Invoke(GetEneryConsume());
  events.FuelConsumeChange.Invoke(GetFuelConsume());
}

void BaseManager::CheckDiningRoom() {
  // Seats count in every unlocked dining room, connected or not, while the energy raised below
  // leaves the unconnected out. With two unlocked rooms of 8 seats and one cut off, 16 seats are
  // shown but only one room's draw.
  int seats = 0;
  for (const auto& d : m_DiningRooms)
    if (d && d->IsUnlock()) seats += d->CurrentSeatCount();
  GameEvents& events = GameEvents::Get();
  events.DiningRoomSeatChange.Invoke(seats);
  events.DiningRoomEnergyConsumeChange.Invoke(ConnectedEnergy(m_DiningRooms));
  events.DiningRoomProvisionChange.Invoke(DiningRoomProvision());
  events.BuildingEnergyConsumeChange.Invoke(GetEneryConsume());
  events.FuelConsumeChange.Invoke(GetFuelConsume());
}

void BaseManager::CheckClinic() {
  int seats = 0;
  for (const auto& c : m_Clinics)
    if (c && c->IsUnlock()) seats += c->CurrentSeat();
  GameEvents& events = GameEvents::Get();
  events.ClinicSeatChange.Invoke(seats);
  events.ClinicEnergyConsumeChange.Invoke(ConnectedEnergy(m_Clinics));
  events.ClinicMedkitsCountChange.Invoke(ClinicMedkitsCount());
  events.BuildingEnergyConsumeChange.Invoke(GetEneryConsume());
  events.FuelConsumeChange.Invoke(GetFuelConsume());
}

void BaseManager::CheckTower() {
  // The towers' factors multiply: connected towers of 0.9 and 0.8 give 0.72, so the wall takes 72
  // of 100 damage. With no tower connected the factor stays 1 and the wall takes it all.
  float cut = 1;
  for (const auto& t : m_Towers)
    if (t && t->IsUnlock() && t->IsConnect()) cut *= t->CurrentCut();
  // Worked out afresh each time, so this replaces whatever SetDamageCut had stored.
  m_DamageCut = cut;
  GameEvents& events = GameEvents::Get();
  events.TowerEnergyConsumeChange.Invoke(ConnectedEnergy(m_Towers));
  events.BuildingEnergyConsumeChange.Invoke(GetEneryConsume());
  events.FuelConsumeChange.Invoke(GetFuelConsume());
}

// Raises the stock alone, for when provisions change but seats and power do not.
void BaseManager::CheckDiningRoomProvision() {
  GameEvents::Get().DiningRoomProvisionChange.Invoke(DiningRoomProvision());
}

void BaseManager::CheckClinicMedkits() {
  GameEvents::Get().ClinicMedkitsCountChange.Invoke(ClinicMedkitsCount());
}

void BaseManager::CheckBuildingsAndLines() {
  CheckTents();
  CheckDiningRoom();
  CheckClinic();
  CheckTower();

  std::vector<int> locked, connected, disconnected;
  for (const auto& g : m_Generators) {
    // GetConnectLine is a callable that may be unset; a building without one has no lines on the
    // map and is passed over.
    if (!g || !g->GetConnectLine) continue;
    for (int line : g->GetConnectLine()) {
      // A generator has no connection to test: being unlocked is enough to light its lines.
      if (g->IsUnlock()) {
        Drop(locked, line);
        AddOnce(connected, line);
      } else if (!In(locked, line) && !In(connected, line)) {
        locked.push_back(line);
      }
    }
  }
  for (KT_ConsumeBase* b : Consumers()) {
    if (!b->GetConnectLine) continue;
    for (int line : b->GetConnectLine()) {
      if (b->IsUnlock() && b->IsConnect()) {
        Drop(disconnected, line);
        Drop(locked, line);
        AddOnce(connected, line);
      } else if (b->IsUnlock()) {
        if (!In(connected, line) && !In(disconnected, line)) disconnected.push_back(line);
      } else if (!In(locked, line) && !In(connected, line) && !In(disconnected, line)) {
        // A locked building claims a line only when no building before it has put that line in a
        // list.
        locked.push_back(line);
      }
    }
  }
  GameEvents::Get().ConnectLinesChanged.Invoke(locked, connected, disconnected);
}

// Moves the guide on at step 5 of day 3, once the provision and fuel shelves are both empty. The
// medkit shelf is not looked at, and on other days or steps the call does nothing.
void BaseManager::CheckDay3() {
  DayManager* days = DayManager::Instance();
  if (!days || days->Day() != 3 || days->DayStep() != 5) return;
  if (GetProvisionShelves() == 0 && GetFuelShelves() == 0) days->Advance(GuideTrigger::CartLoaded);
}

// ---- supplies ------------------------------------------------------------------------------------

void BaseManager::ShowShelveTarget() {
  if (m_ProvisionShelves) m_ProvisionShelves->ShowIcon();
  if (m_FuelShelves) m_FuelShelves->ShowIcon();
}

// CreateGoods takes the shelf's new total, not the number to add: with 3 on the shelf and 2
// ordered it is given 5. No money is taken here, and the success event is raised even for an order
// of zeros.
void BaseManager::BuySupply(int provision, int medkits, int fuel) {
  if (m_ProvisionShelves) m_ProvisionShelves->CreateGoods(m_ProvisionShelves->CurrentCount() + provision);
  if (m_MedkitsShelves) m_MedkitsShelves->CreateGoods(m_MedkitsShelves->CurrentCount() + medkits);
  if (m_FuelShelves) m_FuelShelves->CreateGoods(m_FuelShelves->CurrentCount() + fuel);
  GameEvents::Get().BuySupplyItemSuccess.Invoke();
}

void BaseManager::AutoSupplyItem() {
  GameManager* game = GameManager::Instance();
  // One row per supply: what the buildings hold, what the day will use, the shelf to fill and the
  // price of one item.
  struct Need {
    int stock, want;
    KT_GoodsShelves* shelf;
    int price;
  };
  const Need needs[] = {
      {DiningRoomProvision(), GetProvisionCount(), m_ProvisionShelves.get(), KT_GameHelper::Buy_Provision},
      {GeneratorFuel(), GetFuelActualConsume(), m_FuelShelves.get(), KT_GameHelper::Buy_Fuel},
      {ClinicMedkitsCount(), GetMedkitsConsume(), m_MedkitsShelves.get(), KT_GameHelper::Buy_Medkit},
  };
  for (const Need& n : needs) {
    // When the buildings' own stock covers the need, the shelf is not even counted.
    if (!n.shelf || n.stock >= n.want) continue;
    const int onShelf = n.shelf->CurrentCount();
    // Goods already on the shelf count towards the need. Wanting 10 with 4 in the buildings and 3
    // on the shelf leaves 3 missing: three are paid for and the shelf is set to 6.
    const int missing = n.want - (n.stock + onShelf);
    if (missing <= 0) continue;
    // The amount is negative because it is a cost; the number of items goes along with it. Without
    // a GameManager the shelf is still filled.
    if (game) game->GiveMoney(SettlementType::ResourcesCost, -n.price * missing, missing);
    n.shelf->CreateGoods(onShelf + missing);
  }
}

KT_SupplyItem* BaseManager::GetSupplyItem(SupplyItemType type) {
  // The cast to an unsigned type makes a negative value huge, so the single bound check below
  // turns it away too.
  const size_t i = static_cast<size_t>(type);
  if (i >= m_SupplyPre.size() || !m_SupplyPre[i]) {
    bg::log::Warn("BaseManager: no template for supply item %d", static_cast<int>(type));
    return nullptr;
  }
  // Each call makes a new object. The result is null when the copy fails or carries no
  // KT_SupplyItem, so callers must test it.
  bg::GameObject* copy = bg::Instantiate(m_SupplyPre[i]);
  return copy ? copy->GetComponent<KT_SupplyItem>() : nullptr;
}

}  // namespace KT
