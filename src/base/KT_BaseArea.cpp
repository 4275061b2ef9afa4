/*
 * Keeps the list of supply items that count as a building's stock. TryAddSupplyItem and
 * TryRemoveSupplyItem change the list first and then raise the event the building listens to;
 * UseItem draws its items out through the same removal. Save stores just a number and a kind, and
 * Load starts a routine that creates that many new items and registers them one after another. The
 * list holds references that empty when an item is destroyed, so Save and UseItem clear those out
 * before they read it.
 */
#include "base/KT_BaseArea.h"

#include <algorithm>

#include "base/BaseManager.h"
#include "base/KT_SupplyItem.h"
#include "core/GameManager.h"
#include "platform/log/log.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/scene/transform.h"
#include "platform/text/json.h"
#include "platform/time/random.h"

namespace KT {

void KT_BaseArea::BaseAreaData::VisitFields(bg::FieldVisitor& v) {
  v.Field("SupplyItemCount", SupplyItemCount);
  v.Field("SupplyItemType", SupplyItemType);
}

void KT_BaseArea::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_SaveKey", m_SaveKey);
  v.Field("m_BaseAreaType", m_BaseAreaType);
}

SupplyItemType KT_BaseArea::TypeFor(BaseAreaType area) {
  switch (area) {
    case BaseAreaType::Generator: return SupplyItemType::Fuel;
    case BaseAreaType::DiningRoom: return SupplyItemType::Provision;
    case BaseAreaType::Clinic: return SupplyItemType::Medkits;
  }
  // Reached only by a value outside the three kinds, which is then treated as Fuel.
  return SupplyItemType::Fuel;
}

bool KT_BaseArea::CheckType(const KT_SupplyItem* item) const {
  return item && item->GetSupplyItemType() == TypeFor(m_BaseAreaType);
}

bool KT_BaseArea::Holds(const KT_SupplyItem* item) const {
  return std::find(m_SupplyKeyList.begin(), m_SupplyKeyList.end(), item) != m_SupplyKeyList.end();
}

void KT_BaseArea::TryAddSupplyItem(KT_SupplyItem* item) {
  // The Holds test makes a repeated report of the same item harmless: DropSavedItems registers an
  // item when placing it, and a later report must not count it twice.
  if (!item || Holds(item) || !CheckType(item)) return;
  m_SupplyKeyList.emplace_back(item);
  AddSupply.Invoke();
}

void KT_BaseArea::TryRemoveSupplyItem(KT_SupplyItem* item) {
  auto it = std::find(m_SupplyKeyList.begin(), m_SupplyKeyList.end(), item);
  // Null is refused explicitly, since an emptied reference in the list could compare equal to it.
  if (!item || it == m_SupplyKeyList.end()) return;
  m_SupplyKeyList.erase(it);
  RemoveSupply.Invoke();
}

// Stops early when the stock runs out: asked for 5 with 3 lying there, it uses 3. The clearing is
// repeated on each pass, so the draw cannot pick an emptied reference, which Consume would then be
// called on.
void KT_BaseArea::UseItem(int count) {
  for (int n = 0; n < count; ++n) {
    // Items destroyed elsewhere leave no stock behind.
    std::erase_if(m_SupplyKeyList, [](const bg::Ref<KT_SupplyItem>& r) { return !r; });
    if (m_SupplyKeyList.empty()) return;
    KT_SupplyItem* item = m_SupplyKeyList[static_cast<size_t>(bg::Random::Range(0, Count()))].get();
    // Taken off the list before it is consumed, so RemoveSupply listeners already see the lower
    // count.
    TryRemoveSupplyItem(item);
    item->Consume();
  }
}

glm::vec3 KT_BaseArea::GetRandomPos() const {
  const bg::Transform* t = transform();
  return t->position() + t->forward() * bg::Random::Range(-1.0f, 1.0f) + t->right() * bg::Random::Range(-0.5f, 0.5f) +
         glm::vec3(0, 0.8f, 0);
}

void KT_BaseArea::Save() {
  BaseAreaData data;
  std::erase_if(m_SupplyKeyList, [](const bg::Ref<KT_SupplyItem>& r) { return !r; });
  data.SupplyItemCount = Count();
  // One kind stands for the whole list, as CheckType admits a single kind per area. An empty list
  // writes Fuel as a filler; Load ignores it because the count is 0.
  data.SupplyItemType = m_SupplyKeyList.empty() ? KT::SupplyItemType::Fuel : m_SupplyKeyList.front()->GetSupplyItemType();
  if (GameManager* game = GameManager::Instance()) game->SetSaveData(m_SaveKey, bg::ToJsonText(data));
}

void KT_BaseArea::Load() {
  GameManager* game = GameManager::Instance();
  const std::string text = game ? game->GetSaveData(m_SaveKey) : std::string();
  if (text.empty()) return;
  const std::optional<BaseAreaData> record = bg::FromJsonText<BaseAreaData>(text);
  if (!record) {
    bg::log::Warn("KT_BaseArea %s: the record under \"%s\" is not readable; the area starts empty", name().c_str(),
                  m_SaveKey.c_str());
    return;
  }
  // Items already registered are not cleared, so the restored ones are added to them.
  if (record->SupplyItemCount > 0) StartRoutine(DropSavedItems(record->SupplyItemCount, record->SupplyItemType));
}

bool KT_BaseArea::RecordReadable() const {
  GameManager* game = GameManager::Instance();
  const std::string text = game ? game->GetSaveData(m_SaveKey) : std::string();
  // No record counts as readable, as in a new game.
  return text.empty() || bg::FromJsonText<BaseAreaData>(text).has_value();
}

namespace {
// Where the i-th saved item is dropped: spread over the area in rows, a layer higher for every full
// set of rows. Dropped at random places, items restored together landed on one another and now
// and then knocked one out of the area, so a continued game had one less than it saved.
glm::vec3 SavedItemPos(const bg::Transform* area, int i) {
  // Ten slots make a layer. Item 13 gets slot 3 on layer 1: 0.4 along, -0.25 across and 1.1 up.
  constexpr int kAlong = 5, kAcross = 2;
  const int slot = i % (kAlong * kAcross);
  const int layer = i / (kAlong * kAcross);
  const float along = -0.8f + 0.4f * static_cast<float>(slot % kAlong);
  const float across = -0.25f + 0.5f * static_cast<float>(slot / kAlong);
  return area->position() + area->forward() * along + area->right() * across +
         glm::vec3(0, 0.8f + 0.3f * static_cast<float>(layer), 0);
}
}  // namespace

bg::Routine KT_BaseArea::DropSavedItems(int count, SupplyItemType type) {
  for (int i = 0; i < count; ++i) {
    // Looked up again on each pass, because the base may disappear during the wait; the routine
    // then ends.
    BaseManager* base = BaseManager::Instance();
    if (!base) co_return;
    if (KT_SupplyItem* item = base->GetSupplyItem(type)) {
      item->transform()->SetPosition(SavedItemPos(transform(), i));
      // Counted as it is placed, not only once its fall is seen.
      TryAddSupplyItem(item);
    }
    co_await bg::Wait(0.2f);
  }
}

BG_REGISTER_COMPONENT(KT_BaseArea);

}  // namespace KT
