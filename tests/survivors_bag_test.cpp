// Bags and their objects: capacity and order, the check table's runs of cells, laying out,
// confiscation money and notices, closing, the open/close lock and a death at the check.
#include <gtest/gtest.h>

#include "base/KT_CheckTable.h"
#include "base/KT_PlaceObjectSlot.h"
#include "core/KT_GameHelper.h"
#include "platform/scene/transform.h"
#include "survivors/KT_Bag.h"
#include "survivors/KT_Object.h"
#include "survivors_fixture.h"

namespace {

using namespace KT;

class Bags : public survivors_test::SurvivorWorld {
 protected:
  void SetUp() override {
    SurvivorWorld::SetUp();
    game = Add<GameManager>("GameManager");
    base = Add<BaseManager>("BaseManager");
    table = Add<KT_CheckTable>("EntranceTable");
    std::vector<bg::Ref<KT_PlaceObjectSlot>> slots;
    // Slots in any order: the table sorts them into its grid.
    for (int y = KT_CheckTable::Columns - 1; y >= 0; --y)
      for (int x = 0; x < KT_CheckTable::Rows; ++x) {
        auto* slot = bg::GameObject::Create("Slot", table->transform())->AddComponent<KT_PlaceObjectSlot>();
        slot->transform()->SetLocalPosition({0.22f * y, 0, 0.22f * x});
        slot->SetSlot(x, y);
        slots.emplace_back(slot);
      }
    table->Slots() = slots;
    table->BuildGrid();
    ASSERT_TRUE(survivors_test::SetField(base, "m_EntranceCheckTable", bg::Ref<KT_CheckTable>(table)));
    survivor = Generate(6, 1).at(0);
    survivor->InEntranceChek = true;
    bag = survivor->Bag();
    bag->gameObject()->SetActive(true);
    // Start from an empty bag whatever this survivor was generated with.
    for (KT_Object* o : std::vector<KT_Object*>(bag->GetObjects())) {
      bag->RemoveObject(o);
      bg::Destroy(o->gameObject());
    }
    bg::World::Get().FlushDestroyed();
    manager->SetCheckSurvivor(survivor);
  }

  // A plain object of one kind and size, straight into the bag.
  KT_Object* Put(ObjectType type, int grid, bool markers = false) {
    auto* o = bg::GameObject::Create("Thing")->AddComponent<KT_Object>();
    o->SetTemplate(0, type, grid, glm::vec3(0), glm::vec3(0), markers);
    bag->AddObject(o);
    return o;
  }
  void Take(std::initializer_list<std::pair<int, int>> cells) {
    for (auto [x, y] : cells) table->Slot(x, y)->HasObject = true;
  }
  std::vector<std::pair<int, int>> Cells(const std::vector<KT_PlaceObjectSlot*>& run) {
    std::vector<std::pair<int, int>> out;
    for (auto* s : run) out.push_back({s->SlotX(), s->SlotY()});
    return out;
  }
  int TakenCells() const {
    int n = 0;
    for (int x = 0; x < KT_CheckTable::Rows; ++x)
      for (int y = 0; y < KT_CheckTable::Columns; ++y) n += table->Slot(x, y)->HasObject;
    return n;
  }

  GameManager* game = nullptr;
  BaseManager* base = nullptr;
  KT_CheckTable* table = nullptr;
  KT_Survivor* survivor = nullptr;
  KT_Bag* bag = nullptr;
};

TEST_F(Bags, GetSlotFindsTheFirstRunInOneRow) {
  using Run = std::vector<std::pair<int, int>>;
  EXPECT_EQ(Cells(table->GetSlot(1)), (Run{{0, 0}}));
  EXPECT_EQ(Cells(table->GetSlot(3)), (Run{{0, 0}, {0, 1}, {0, 2}}));
  // Row 0 free, taken, free: no pair there; row 1 free, free, taken: its first two cells.
  Take({{0, 1}, {1, 2}});
  EXPECT_EQ(Cells(table->GetSlot(2)), (Run{{1, 0}, {1, 1}}));
  EXPECT_EQ(Cells(table->GetSlot(1)), (Run{{0, 0}}));
  EXPECT_EQ(Cells(table->GetSlot(3)), (Run{{2, 0}, {2, 1}, {2, 2}}));
  // Runs never wrap to the next row.
  Take({{2, 0}});
  EXPECT_EQ(Cells(table->GetSlot(3)), (Run{{3, 0}, {3, 1}, {3, 2}}));
  for (int bad : {0, 4, -1}) EXPECT_TRUE(table->GetSlot(bad).empty()) << bad;
  for (int x = 0; x < KT_CheckTable::Rows; ++x) Take({{x, 0}, {x, 1}, {x, 2}});
  EXPECT_TRUE(table->GetSlot(1).empty());
}

TEST_F(Bags, FillingKeepsWithinTheTableAndSortsLargestFirst) {
  std::vector<bg::Ref<KT_Object>> big;
  for (int grid : {3, 2, 1}) {
    auto* t = bg::GameObject::Create("Template")->AddComponent<KT_Object>();
    t->SetTemplate(static_cast<int>(big.size()), ObjectType::Normal, grid, glm::vec3(0), glm::vec3(0), false);
    t->gameObject()->SetActive(false);
    big.emplace_back(t);
  }
  for (int round = 0; round < 30; ++round) {
    for (KT_Object* o : std::vector<KT_Object*>(bag->GetObjects())) bag->RemoveObject(o);
    // Ten fills of two or more objects each: the bag ends exactly full, never over.
    for (int fill = 0; fill < 10; ++fill) {
      survivor->SpawnObject(big);
      EXPECT_LE(bag->GetOccGrid(), KT_Bag::Capacity);
    }
    EXPECT_EQ(bag->GetOccGrid(), KT_Bag::Capacity);
    bag->SortObject();
    const auto& objects = bag->GetObjects();
    for (size_t i = 1; i < objects.size(); ++i) { EXPECT_GE(objects[i - 1]->OccupyGrid(), objects[i]->OccupyGrid()); }
    // Inside the bag they are invisible.
    for (KT_Object* o : objects) { EXPECT_EQ(o->transform()->localScale(), glm::vec3(0)); }
  }
}

TEST_F(Bags, SortedContentsFitTheTable) {
  for (int grid : {1, 3, 2, 3, 1, 3, 3, 2, 1, 2}) Put(ObjectType::Normal, grid);
  ASSERT_EQ(bag->GetOccGrid(), 21);
  bag->SortObject();
  table->PlaceObjects(bag->GetObjects());
  EXPECT_EQ(TakenCells(), 21);
  for (KT_Object* o : bag->GetObjects()) { EXPECT_EQ(static_cast<int>(o->OccupyGridList.size()), o->OccupyGrid()); }
  EXPECT_EQ(bag->GetObjects(ObjectType::Normal).size(), 10u);
  EXPECT_TRUE(bag->GetObjects(ObjectType::Weapon).empty());
}

TEST_F(Bags, ConfiscationBooksMoneyByKind) {
  struct Case {
    ObjectType type;
    bool markers;
    int money;
    const char* notice;
  };
  const Case cases[] = {{ObjectType::Weapon, false, 100, "HUD_NOTIFY_CONTRABAND"},
                        {ObjectType::Normal, false, -100, "HUD_NOTIFY_NORMAL_FINE"},
                        {ObjectType::Normal, true, 0, nullptr},
                        {ObjectType::ZombieBaggage, false, 0, nullptr}};
  for (const Case& c : cases) {
    KT_Object* o = Put(c.type, 2, c.markers);
    table->PlaceObjects({o});
    ASSERT_EQ(TakenCells(), 2);
    const int before = game->Money();
    messages->SetMessage("", 0.0f);
    o->Interact();
    EXPECT_EQ(game->Money() - before, c.money);
    if (c.notice) {
      EXPECT_EQ(messages->messageText(), KT_GameHelper::GetLocalizedText(c.notice));
      EXPECT_EQ(messages->moneyText(), KT_GameHelper::MoneyFormat(c.money));
    }
    // Its cells are free at once and it has left the bag.
    EXPECT_EQ(TakenCells(), 0);
    EXPECT_TRUE(bag->GetObjects().empty());
    EXPECT_FALSE(o->CanInteract());
    Frames(2);
  }
  // The survivor keeps the signs it came with.
  EXPECT_EQ(survivor->Save().TakeWeapon, survivor->Record().TakeWeapon);
}

TEST_F(Bags, ClosingBringsBackOnlyWhatIsLeft) {
  KT_Object* gun = Put(ObjectType::Weapon, 2);
  KT_Object* book = Put(ObjectType::Normal, 1);
  bag->SortObject();
  bag->Interactable = true;
  bag->Interact();
  EXPECT_TRUE(bag->IsOpen());
  EXPECT_EQ(TakenCells(), 3);
  gun->Interact();
  EXPECT_EQ(TakenCells(), 1);
  // Locked for a moment after opening.
  bag->Interact();
  EXPECT_TRUE(bag->IsOpen());
  Frames(20);
  EXPECT_TRUE(bag->CanInteract());
  bag->Interact();
  EXPECT_FALSE(bag->IsOpen());
  EXPECT_EQ(TakenCells(), 0);
  EXPECT_EQ(bag->GetObjects(), std::vector<KT_Object*>{book});
  Frames(20);
  EXPECT_EQ(book->transform()->localScale(), glm::vec3(0));
}

TEST_F(Bags, TheBagOpensOnlyOnceOnTheTable) {
  Put(ObjectType::Normal, 1);
  bg::Transform* place = bg::GameObject::Create("BagPlace")->transform();
  place->SetPosition({0, 1, 3});
  bag->MoveToTable(place);
  bag->Interact();
  EXPECT_FALSE(bag->IsOpen());
  Frames(20);
  EXPECT_TRUE(bag->CanInteract());
  bag->Interact();
  EXPECT_TRUE(bag->IsOpen());
}

TEST_F(Bags, ADeathAtTheCheckClearsTheTableButNotTheBack) {
  Put(ObjectType::Normal, 3);
  Put(ObjectType::Weapon, 1);
  // On the body: left alone.
  bag->SurvivorDeath();
  bg::World::Get().FlushDestroyed();
  ASSERT_EQ(survivor->Bag(), bag);
  EXPECT_EQ(bag->GetObjects().size(), 2u);
  // Open on the table: objects and bag go, the table is clean.
  bag->Interactable = true;
  bag->Interact();
  EXPECT_EQ(TakenCells(), 4);
  bag->SurvivorDeath();
  bg::World::Get().FlushDestroyed();
  EXPECT_EQ(TakenCells(), 0);
  EXPECT_EQ(survivor->Bag(), nullptr);
}

}  // namespace
