/*
 * Keeps a shelf's goods in m_SupplyList and tops them up to an ordered total. CreateGoods either
 * fills the spawn places or, when AutoDelivers holds, starts Deliver, which drops goods into the
 * linked area over time. Goods leave the list when KT_SupplyItem exits the shelf's volume and
 * calls RemoveSupply, not when Interact sends them off. Saving writes just the count, and Load
 * rebuilds the goods from it through CreateGoods.
 */
#include "base/KT_GoodsShelves.h"

#include <algorithm>

#include "base/BaseManager.h"
#include "base/KT_BaseArea.h"
#include "base/KT_GoodsCart.h"
#include "base/KT_SupplyItem.h"
#include "core/DayManager.h"
#include "core/GameEvents.h"
#include "core/GameManager.h"
#include "core/KT_GameHelper.h"
#include "platform/log/log.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/prefab.h"
#include "platform/scene/registry.h"
#include "platform/text/json.h"

namespace KT {

void KT_GoodsShelves::GoodsShelvesData::VisitFields(bg::FieldVisitor& v) { v.Field("Count", Count); }

void KT_GoodsShelves::VisitFields(bg::FieldVisitor& v) {
  KT_Base::VisitFields(v);
  v.Field("m_GoodsSaveKey", m_GoodsSaveKey, bg::Required);
  v.Field("m_SupplyItemType", m_SupplyItemType);
  v.Field("m_SupplyPre", m_SupplyPre);
  v.Field("m_MaxGoodsCount", m_MaxGoodsCount);
  v.Field("m_GoodsSpawns", m_GoodsSpawns);
  v.Field("m_Target", m_Target);
  v.Field("m_BaseArea", m_BaseArea);
}

int KT_GoodsShelves::LevelCount() const {
  // The longer of the two lists decides, with at least one level: three capacities and two upgrade
  // prices give 3, two empty lists give 1.
  return std::max({1, static_cast<int>(m_MaxGoodsCount.size()), static_cast<int>(m_UpgradeMoney.size())});
}

int KT_GoodsShelves::CurrentCount() const {
  return static_cast<int>(std::count_if(m_SupplyList.begin(), m_SupplyList.end(), [](const auto& r) { return r; }));
}

std::string KT_GoodsShelves::GetDescKey() const {
  const std::string fill = CurrentCount() < MaxGoodsCount() ? "GOOD" : "BAD";
  std::string key = m_BuildDesc;
  // Only the first placeholder is filled; a key without one is returned as it stands.
  if (const size_t at = key.find("{0}"); at != std::string::npos) key.replace(at, 3, fill);
  return key;
}

std::string KT_GoodsShelves::BuildDesc() const { return KT_GameHelper::GetLocalizedText(GetDescKey()); }

void KT_GoodsShelves::ShowIcon() {
  // The flag pairs the events: repeated calls raise GuideShown once, and HideIcon stays silent
  // unless the icon was shown.
  if (!m_Target || m_IconShown) return;
  m_IconShown = true;
  GameEvents::Get().GuideShown.Invoke(m_Target.get());
}

void KT_GoodsShelves::HideIcon() {
  if (!m_IconShown) return;
  m_IconShown = false;
  GameEvents::Get().GuideHidden.Invoke(m_Target.get());
}

std::string KT_GoodsShelves::GetInteractName() const {
  return KT_GameHelper::GetLocalizedText("CONTEXT_TAKE_AUTO");
}

void KT_GoodsShelves::Interact(bg::Collider*) {
  BaseManager* base = BaseManager::Instance();
  KT_GoodsCart* cart = base ? base->GoodsCart() : nullptr;
  if (!cart) return;
  // Searches from the back, so the item added last goes first. It stays in the list until it has
  // left the shelf's volume.
  for (auto it = m_SupplyList.rbegin(); it != m_SupplyList.rend(); ++it) {
    KT_SupplyItem* item = it->get();
    // An item already on its way is not sent twice.
    if (!item || item->Cart()) continue;
    item->GlideTo(cart->GetAutoInPos(), 5.0f);
    return;
  }
}

bool KT_GoodsShelves::AutoDelivers() const {
  const DayManager* days = DayManager::Instance();
  // The day must be past 3; through day 3 goods go to the shelf even with the setting on.
  return KT_GameHelper::AutoSupplyOn() && days && days->Day() > 3 && m_BaseArea;
}

KT_SupplyItem* KT_GoodsShelves::MakeItem(const glm::vec3& position, const glm::quat& rotation) {
  if (!m_SupplyPre) {
    bg::log::Warn("KT_GoodsShelves %s: no goods template", name().c_str());
    return nullptr;
  }
  bg::GameObject* copy = bg::Instantiate(m_SupplyPre, nullptr, position, rotation);
  // Null when the copy carries no KT_SupplyItem, so a caller that uses the result has to test it.
  return copy ? copy->GetComponent<KT_SupplyItem>() : nullptr;
}

void KT_GoodsShelves::CreateGoods(int count) {
  if (AutoDelivers()) {
    StartRoutine(Deliver(count));
    return;
  }
  // Destroyed goods are dropped first, so that the list holds only live items before new ones are
  // appended.
  std::erase_if(m_SupplyList, [](const auto& r) { return !r; });
  const int have = CurrentCount();
  // The count is a total to reach, not a number to add: with 4 goods present and 6 ordered, places
  // 4 and 5 are filled.
  if (have >= count) return;
  // One place per item: a shelf never holds more goods than it has places for.
  const int last = std::min(count, static_cast<int>(m_GoodsSpawns.size()));
  if (last < count)
    bg::log::Warn("KT_GoodsShelves %s: %d goods ordered, only %d places", name().c_str(), count, last);
  for (int i = have; i < last; ++i) {
    bg::Transform* place = m_GoodsSpawns[static_cast<size_t>(i)].get();
    // A place that is not set is passed over, so the shelf can end up with fewer goods than
    // ordered.
    if (!place) continue;
    if (KT_SupplyItem* item = MakeItem(place->position(), place->rotation())) m_SupplyList.emplace_back(item);
  }
  RaiseCount();
}

// Works through the order half a second apart. With 3 goods on the shelf and 5 ordered, it moves
// those 3 and then makes 2 more.
bg::Routine KT_GoodsShelves::Deliver(int count) {
  std::erase_if(m_SupplyList, [](const auto& r) { return !r; });
  if (CurrentCount() >= count) co_return;
  // The goods already on the shelf go first, one every half second. They leave the shelf's list
  // as they leave its volume, so the ones to move are taken down before the first one goes.
  const std::vector<bg::Ref<KT_SupplyItem>> onShelf = m_SupplyList;
  for (const bg::Ref<KT_SupplyItem>& ref : onShelf) {
    // Looked up again on each pass, because the area can disappear while the routine waits.
    KT_BaseArea* area = m_BaseArea.get();
    if (!area) co_return;
    if (KT_SupplyItem* item = ref.get()) {
      // Clears the body's speed and wakes it, so that it drops from its new position.
      item->SetFrozen(false);
      item->transform()->SetPosition(area->GetRandomPos());
    }
    co_await bg::Wait(0.5f);
  }
  // Then the rest of the order, made where it is needed: what was on the shelf counts towards it.
  for (int j = static_cast<int>(onShelf.size()); j < count; ++j) {
    KT_BaseArea* area = m_BaseArea.get();
    if (!area) co_return;
    // These goods never join m_SupplyList, so they do not count as shelf stock.
    MakeItem(area->GetRandomPos(), glm::quat(1, 0, 0, 0));
    co_await bg::Wait(0.5f);
  }
}

void KT_GoodsShelves::RemoveSupply(KT_SupplyItem* item) {
  auto it = std::find(m_SupplyList.begin(), m_SupplyList.end(), item);
  // Items the shelf does not list are ignored, so goods merely carried through its volume change
  // nothing.
  if (!item || it == m_SupplyList.end()) return;
  m_SupplyList.erase(it);
  RaiseCount();
  const DayManager* days = DayManager::Instance();
  // On day 3 the last item to leave takes the guide icon away before the manager checks the day's
  // progress.
  if (CurrentCount() == 0 && days && days->Day() == 3) {
    HideIcon();
    if (BaseManager* base = BaseManager::Instance()) base->CheckDay3();
  }
}

void KT_GoodsShelves::Save() {
  KT_Base::Save();
  if (GameManager* game = GameManager::Instance())
    game->SetSaveData(m_GoodsSaveKey, bg::ToJsonText(GoodsShelvesData{CurrentCount()}));
}

void KT_GoodsShelves::Load() {
  KT_Base::Load();
  GameManager* game = GameManager::Instance();
  const std::string text = game ? game->GetSaveData(m_GoodsSaveKey) : std::string();
  // No record yet: the shelf keeps its present state and raises no count.
  if (text.empty()) return;
  const std::optional<GoodsShelvesData> record = bg::FromJsonText<GoodsShelvesData>(text);
  if (!record) {
    bg::log::Warn("KT_GoodsShelves %s: the record under \"%s\" is not readable; the shelf starts empty",
                  name().c_str(), m_GoodsSaveKey.c_str());
    return;
  }
  if (record->Count > 0) CreateGoods(record->Count);
  // Raised here too, because CreateGoods is skipped for a count of 0 and returns without raising
  // it when it delivers automatically.
  RaiseCount();
}

bool KT_GoodsShelves::RecordReadable() const {
  if (!KT_Base::RecordReadable()) return false;
  GameManager* game = GameManager::Instance();
  const std::string text = game ? game->GetSaveData(m_GoodsSaveKey) : std::string();
  // An empty text means nothing was saved and counts as readable; only text that fails to parse
  // does not.
  return text.empty() || bg::FromJsonText<GoodsShelvesData>(text).has_value();
}

BG_REGISTER_COMPONENT(KT_GoodsShelves);

}  // namespace KT
