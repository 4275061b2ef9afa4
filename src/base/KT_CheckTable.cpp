/*
 * Finds room for a bag's objects on a grid of slots. BuildGrid sorts the slots listed in the scene
 * into cells by their own coordinates, GetSlot searches those cells for a free run, and
 * PlaceObjects hands each object the run found. Whether a cell is taken is not stored here but
 * read from the slot's HasObject, so an object must have marked its cells before the next search.
 */
#include "base/KT_CheckTable.h"

#include "base/KT_PlaceObjectSlot.h"
#include "platform/log/log.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "survivors/KT_Object.h"

namespace KT {

void KT_CheckTable::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_PlaceBag", m_PlaceBag);
  v.Field("m_PlaceObjectSlots", m_PlaceObjectSlots);
}

void KT_CheckTable::Awake() { BuildGrid(); }

// Without a set place the bag goes to the table's own position.
bg::Transform* KT_CheckTable::PlaceBag() const { return m_PlaceBag ? m_PlaceBag.get() : transform(); }

void KT_CheckTable::BuildGrid() {
  // Emptied first, so a rebuild keeps no slot from an earlier layout. If two slots name the same
  // cell, the later one in the list wins.
  for (auto& row : PlaceObjectSlots) row.fill({});
  for (const auto& ref : m_PlaceObjectSlots) {
    KT_PlaceObjectSlot* s = ref.get();
    if (!s) continue;
    if (s->SlotX() < 0 || s->SlotX() >= Rows || s->SlotY() < 0 || s->SlotY() >= Columns) {
      bg::log::Warn("KT_CheckTable %s: slot (%d, %d) lies outside the 7 by 3 grid", name().c_str(), s->SlotX(), s->SlotY());
      continue;
    }
    PlaceObjectSlots[s->SlotX()][s->SlotY()] = s;
  }
  m_GridBuilt = true;
}

KT_PlaceObjectSlot* KT_CheckTable::Slot(int row, int column) const {
  if (row < 0 || row >= Rows || column < 0 || column >= Columns) return nullptr;
  return PlaceObjectSlots[row][column].get();
}

std::vector<KT_PlaceObjectSlot*> KT_CheckTable::GetSlot(int grid) {
  // Covers a call that arrives before Awake.
  if (!m_GridBuilt) BuildGrid();
  if (grid < 1 || grid > Columns) return {};
  for (int row = 0; row < Rows; ++row) {
    // For two cells the run may start at column 0 or 1. With column 0 taken, the first try fails
    // and columns 1 and 2 are returned.
    for (int c = 0; c + grid <= Columns; ++c) {
      std::vector<KT_PlaceObjectSlot*> run;
      for (int k = 0; k < grid; ++k) {
        KT_PlaceObjectSlot* s = Slot(row, c + k);
        // A cell without a slot breaks the run just like an occupied one.
        if (!s || s->HasObject) break;
        run.push_back(s);
      }
      if (static_cast<int>(run.size()) == grid) return run;
    }
  }
  return {};
}

void KT_CheckTable::PlaceObjects(const std::vector<KT_Object*>& objects) {
  for (KT_Object* obj : objects) {
    if (!obj) continue;
    std::vector<KT_PlaceObjectSlot*> cells = GetSlot(obj->OccupyGrid());
    // Many two-cell objects can leave no free pair although cells are free: the object then lies
    // on the longest free run there is, so nothing (contraband least of all) stays hidden in the bag.
    for (int grid = obj->OccupyGrid() - 1; cells.empty() && grid >= 1; --grid) cells = GetSlot(grid);
    if (cells.empty()) {
      bg::log::Warn("KT_CheckTable %s: the table is full; %s stays in the bag", name().c_str(), obj->name().c_str());
      continue;
    }
    if (static_cast<int>(cells.size()) < obj->OccupyGrid())
      bg::log::Info("KT_CheckTable %s: %s lies on %d cells instead of %d", name().c_str(), obj->name().c_str(),
                    static_cast<int>(cells.size()), obj->OccupyGrid());
    obj->gameObject()->SetActive(true);
    obj->PlaceObject(cells);
  }
}

BG_REGISTER_COMPONENT(KT_CheckTable);

}  // namespace KT
