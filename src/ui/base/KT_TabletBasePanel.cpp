/*
 * Builds the tablet's base page with two views, storage with its map and the order form, and keeps
 * both current from game events. ListenToBase subscribes in Awake, Build makes the widgets later,
 * and the handlers write through label members that stay empty until then. Line numbers join the
 * map together: MakeLine gives them out by order of creation, the tiles carry them, and
 * UpdateLines colours by them. On the order form the shelf tiles report their counts through
 * SetBuyCount, and BuySupply takes the money and passes the counts to BaseManager.
 */
#include "ui/base/KT_TabletBasePanel.h"

#include <algorithm>

#include "base/BaseManager.h"
#include "base/KT_Clinic.h"
#include "base/KT_DiningRoom.h"
#include "base/KT_Generator.h"
#include "base/KT_GoodsShelves.h"
#include "base/KT_Tents.h"
#include "base/KT_Tower.h"
#include "core/DayManager.h"
#include "core/GameManager.h"
#include "core/KT_GameHelper.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/theme.h"
#include "platform/ui/visibility_group.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/label.h"
#include "platform/ui/widgets/ui_image.h"
#include "ui/base/BaseUi.h"
#include "ui/base/KT_BaseButton.h"
#include "ui/base/KT_BuildingInfoPanel.h"
#include "ui/base/KT_ConnectLine.h"
#include "ui/KT_TabletPanel.h"
#include "ui/base/KT_GoodsShelveButton.h"
#include "ui/KT_LocalizedText.h"

namespace KT {

namespace {
using namespace baseui;

// Picks the tile class in MakeTile, which takes it as an int because this enum is local to the
// file.
enum TileKind { Plain, Generator, Dining, Clinic, Tents, Tower };

// In page coordinates, while the bus and row heights below are measured inside the map. The map is
// 470 high and ends at 580; the figures panel starts at 110 + 500 = 610.
constexpr glm::vec2 kMapPos{500, 110};
constexpr float kTileW = 120, kTileH = 100, kStep = 140;
constexpr float kBusY = 140, kRow1 = 180, kRow2 = 330;

// A ring around a control that the guide wants tapped next.
bg::UiImage* Ring(bg::Transform* control) {
  bg::UiImage* ring = Box(control, "Hint Ring", {0, 0, 0, 0}, 16);
  ring->outlineWidth = 5;
  ring->outlineColor = bg::UiTheme::Get().ring;
  // The ring lies over the control it marks, so it must not catch the tap meant for that control.
  ring->raycastTarget = false;
  bg::RectOf(ring)->Stretch(-8);
  ring->gameObject()->SetActive(false);
  return ring;
}

}  // namespace

KT_TabletBasePanel* KT_TabletBasePanel::Instance() { return s_Instance; }

void KT_TabletBasePanel::Awake() {
  // The first page to wake keeps the place, and OnDestroy clears it only for that one, so
  // destroying a second copy does not lose the first.
  if (!s_Instance) s_Instance = this;
  ListenToBase();
}

void KT_TabletBasePanel::OnDestroy() {
  // The handlers capture this, so they are dropped before the page is gone.
  m_Listeners.Clear();
  if (s_Instance == this) s_Instance = nullptr;
}

// Runs from both sides, when the need changes and when the stock changes, so the colour is right
// whichever moved last.
void KT_TabletBasePanel::Need(bg::Label* label, bool covered) {
  if (label) label->color = covered ? White : Red;
}

void KT_TabletBasePanel::ListenToBase() {
  GameEvents& e = GameEvents::Get();
  // The label is taken by reference to the member and tested at each event. Handlers subscribed
  // before Build therefore do nothing at first and start to write once the member is filled.
  auto set = [](bg::Ref<bg::Label>& label, int value) {
    if (label) label->text = Num(value);
  };
  m_Listeners.Listen(e.SurvivorChange, [this, set](int n) { set(m_SurvivorsInBlockTxt, n); });
  m_Listeners.Listen(e.HealthySurvivorChange, [this, set](int n) { set(m_HealthyTxt, n); });
  m_Listeners.Listen(e.SickSurvivorChange, [this, set](int n) { set(m_SickTxt, n); });
  m_Listeners.Listen(e.ProvisionConsumeChange, [this, set](int n) {
    m_ProvisionNeed = n;
    set(m_FoodNeededForTodayTxt, n);
    // A need of 12 against a stock of 10 turns the figure red; the stock event with 12 turns it
    // white again, since equal is enough. Without a BaseManager it counts as not covered.
    const BaseManager* base = BaseManager::Instance();
    Need(m_FoodNeededForTodayTxt.get(), base && base->DiningRoomProvision() >= n);
  });
  m_Listeners.Listen(e.MedkitsConsumeChange, [this, set](int n) {
    m_MedkitsNeed = n;
    set(m_MedkitsNeededForTodayTxt, n);
    const BaseManager* base = BaseManager::Instance();
    Need(m_MedkitsNeededForTodayTxt.get(), base && base->ClinicMedkitsCount() >= n);
  });
  m_Listeners.Listen(e.TentsBedCountChange, [this, set](int n) { set(m_BedsInTentsTxt, n); });
  // One event feeds two labels, the one in the storage list and the one among the building
  // figures. The generator, provision and medkit handlers do the same.
  m_Listeners.Listen(e.DiningRoomSeatChange, [this, set](int n) {
    set(m_SeatsInTheDiningRoomTxt, n);
    set(m_DiningRoomSeatTxt, n);
  });
  m_Listeners.Listen(e.BuildingEnergyConsumeChange, [this, set](int n) { set(m_EnetgyConsumedByBuildingsTxt, n); });
  m_Listeners.Listen(e.GeneratorEnergySupplyChange, [this, set](int n) {
    set(m_GeneratorsPowerTxt, n);
    set(m_GeneratorEnergyTxt, n);
  });
  m_Listeners.Listen(e.FuelConsumeChange, [this, set](int n) {
    m_FuelNeed = n;
    set(m_FuelNeededForTodayTxt, n);
    const BaseManager* base = BaseManager::Instance();
    Need(m_FuelNeededForTodayTxt.get(), base && base->GeneratorFuel() >= n);
  });
  m_Listeners.Listen(e.GeneratorFuelChange, [this, set](int n) {
    set(m_FuelInGeneratorsTxt, n);
    set(m_GeneratorFuelTxt, n);
    // Here the stock is the news, so today's need is asked of the manager and the need label is
    // coloured again, though its number has not changed.
    const BaseManager* base = BaseManager::Instance();
    Need(m_FuelNeededForTodayTxt.get(), base && n >= base->GetFuelActualConsume());
  });
  m_Listeners.Listen(e.DiningRoomProvisionChange, [this, set](int n) {
    set(m_FoodInTheDiningRoomTxt, n);
    set(m_DiningRoomProvisionTxt, n);
    const BaseManager* base = BaseManager::Instance();
    Need(m_FoodNeededForTodayTxt.get(), base && n >= base->GetProvisionCount());
  });
  m_Listeners.Listen(e.ClinicMedkitsCountChange, [this, set](int n) {
    set(m_MedkitsInTheClinicTxt, n);
    set(m_ClinicMedkitsTxt, n);
    const BaseManager* base = BaseManager::Instance();
    Need(m_MedkitsNeededForTodayTxt.get(), base && n >= base->GetMedkitsConsume());
  });
  m_Listeners.Listen(e.ClinicSeatChange, [this, set](int n) { set(m_ClinicSeatTxt, n); });
  m_Listeners.Listen(e.SmallTentsBedCountChange, [this, set](int n) { set(m_SmallTentsBedTxt, n); });
  m_Listeners.Listen(e.SmallTentsEnergyConsumeChange, [this, set](int n) { set(m_SmallTentsEnergyTxt, n); });
  m_Listeners.Listen(e.BigTentsBedCountChange, [this, set](int n) { set(m_BigTentsBedTxt, n); });
  m_Listeners.Listen(e.BigTentsEnergyConsumeChange, [this, set](int n) { set(m_BigTentsEnergyTxt, n); });
  m_Listeners.Listen(e.DiningRoomEnergyConsumeChange, [this, set](int n) { set(m_DiningRoomEnergyTxt, n); });
  m_Listeners.Listen(e.ClinicEnergyConsumeChange, [this, set](int n) { set(m_ClinicEnergyTxt, n); });
  m_Listeners.Listen(e.TowerEnergyConsumeChange, [this, set](int n) { set(m_TowerEnergyTxt, n); });
  m_Listeners.Listen(e.ConnectLinesChanged,
                     [this](const std::vector<int>& l, const std::vector<int>& c, const std::vector<int>& d) {
                       UpdateLines(l, c, d);
                     });
  // The switch only flips the setting when tapped; its lamp and words change when this event
  // arrives.
  m_Listeners.Listen(e.AutoSupplyChanged, [this](bool on) { UpdateUI(on); });
}

// ---- building the page ---------------------------------------------------------------------------

void KT_TabletBasePanel::Build(bg::RectTransform* page) {
  // Builds once. The test comes before m_Built is set, so a call without a page does not use up
  // the one build.
  if (m_Built || !page) return;
  m_Built = true;
  bg::Transform* root = page->transform();
  const bg::UiTheme& theme = bg::UiTheme::Get();

  bg::VisibilityGroup* storage = Group(root, "Base Storage");
  m_StorageCG = storage;
  bg::VisibilityGroup* replenish = Group(root, "Base Replenish");
  m_ReplenishCG = replenish;
  BuildStorage(storage->transform());
  BuildMap(storage->transform());
  BuildReplenish(replenish->transform());

  // The auto-supply switch is on both views.
  bg::Button* sw = Btn(root, "Base AutoSupply", "", false, [] {
    PlayClick();
    KT_GameHelper::SetAutoSupplyOn(!KT_GameHelper::AutoSupplyOn());
  });
  At(bg::RectOf(sw), {1180, 16}, {400, 70});
  m_AutoSupply = sw;
  bg::UiImage* dot = Box(sw->transform(), "Lamp", m_OffCol, 14);
  dot->raycastTarget = false;
  At(bg::RectOf(dot), {16, 21}, {28, 28});
  m_BtnImg = dot;
  // The caption is found by its child name and may be missing, hence the test before it is styled.
  m_AutoSupplyTxt = sw->transform()->Find("Caption") ? sw->transform()->Find("Caption")->gameObject()->GetComponent<bg::Label>() : nullptr;
  if (m_AutoSupplyTxt) {
    KT_LocalizedText::Bind(m_AutoSupplyTxt.get(), "BASE_AUTO_SUPPLY");
    bg::RectOf(m_AutoSupplyTxt.get())->Stretch(8);
    // With stretched anchors the size is relative to the 400 wide switch: 400 - 150 = 250. Shifted
    // 19 to the left of the middle, the caption runs from 56 to 306, between the lamp, which ends
    // at 44, and the state label, which starts at 306.
    bg::RectOf(m_AutoSupplyTxt.get())->SetSizeDelta({-150, -16});
    bg::RectOf(m_AutoSupplyTxt.get())->SetAnchoredPosition({-19, 0});
  }
  // The switch says ON or OFF in words as well as in colour.
  m_AutoSupplyStateTxt =
      Text(sw->transform(), "Base AutoSupply State", "", 26, static_cast<int>(bg::TextAlign::MiddleRight));
  m_AutoSupplyStateTxt->settings.bold = true;
  At(bg::RectOf(m_AutoSupplyStateTxt.get()), {306, 10}, {80, 50});
  m_AutoSupplyPriceTxt =
      KT_LocalizedText::Bind(Text(root, "Base AutoSupply Note", "", 20, 3, theme.textDim), "BASE_AUTO_SUPPLY_NOTE");
  At(bg::RectOf(m_AutoSupplyPriceTxt.get()), {1180, 88}, {400, 30});
  UnlockAutoSupply();
  // The event tells of changes only, so the first look is taken from the stored setting.
  UpdateUI(KT_GameHelper::AutoSupplyOn());

  m_CloseBtn = Btn(replenish->transform(), "Base Back", Loc("BASE_BACK"), false, [this] {
    PlayClick();
    ShowStorage();
  });
  KT_LocalizedText::BindCaption(m_CloseBtn.get(), "BASE_BACK");
  At(bg::RectOf(m_CloseBtn.get()), {40, 16}, {220, 70});

  // The card lies over everything on the page.
  bg::GameObject* cardHost = bg::GameObject::Create("Base Card Host", root);
  bg::RectOf(cardHost->AddComponent<bg::VisibilityGroup>())->Stretch();
  KT_BuildingInfoPanel* card = cardHost->AddComponent<KT_BuildingInfoPanel>();
  card->Build(bg::RectOf(cardHost->GetComponent<bg::VisibilityGroup>()));
  // Comes after the card is made, so that the call can close it along with choosing the first
  // view.
  ShowStorage();

  // The registry told its counts before the page existed: ask again.
  if (BaseManager* base = BaseManager::Instance()) {
    // These calls have to stay at the end: the labels and the lines must exist before the answers
    // can be written into them.
    base->CheckSurvivor();
    base->CheckGenerator();
    base->CheckBuildingsAndLines();
  }
}

void KT_TabletBasePanel::BuildStorage(bg::Transform* parent) {
  const bg::UiTheme& theme = bg::UiTheme::Get();
  m_ReplenishBtn = KT_LocalizedText::BindCaption(
      Btn(parent, "Base Replenish Button", "", true, [this] { ReplenishTap(); }), "BASE_REPLENISH");
  At(bg::RectOf(m_ReplenishBtn.get()), {40, 16}, {300, 70});
  m_ReplenishRing = Ring(m_ReplenishBtn->transform());

  bg::UiImage* panel = Box(parent, "Storage Panel", theme.raised, 16);
  panel->raycastTarget = false;
  At(bg::RectOf(panel), {40, 110}, {430, 690});
  struct Row {
    const char* key;
    bg::Ref<bg::Label>* label;
  };
  // Each entry ties a caption key to the member that will hold the value label. A new row needs an
  // entry here and a handler in ListenToBase that writes to the same member.
  const Row rows[] = {
      {"BASE_STORAGE_BLOCK", &m_SurvivorsInBlockTxt},   {"BASE_STORAGE_HEALTHY", &m_HealthyTxt},
      {"BASE_STORAGE_SICK", &m_SickTxt},                {"BASE_STORAGE_BEDS", &m_BedsInTentsTxt},
      {"BASE_STORAGE_SEATS", &m_SeatsInTheDiningRoomTxt}, {"BASE_STORAGE_ENERGY_USED", &m_EnetgyConsumedByBuildingsTxt},
      {"BASE_STORAGE_POWER", &m_GeneratorsPowerTxt},    {"BASE_STORAGE_FUEL", &m_FuelInGeneratorsTxt},
      {"BASE_STORAGE_FUEL_NEED", &m_FuelNeededForTodayTxt}, {"BASE_STORAGE_FOOD", &m_FoodInTheDiningRoomTxt},
      {"BASE_STORAGE_FOOD_NEED", &m_FoodNeededForTodayTxt}, {"BASE_STORAGE_MEDKITS", &m_MedkitsInTheClinicTxt},
      {"BASE_STORAGE_MEDKITS_NEED", &m_MedkitsNeededForTodayTxt},
  };
  // Thirteen rows, 51 apart: the last starts at 14 + 12 * 51 = 626 and ends at 674, inside the 690
  // high panel. One more would end at 725 and stick out.
  float y = 14;
  for (const Row& row : rows) {
    bg::Label* caption = KT_LocalizedText::Bind(
        Text(panel->transform(), std::string("Caption ") + row.key, "", 24, 3, theme.textDim), row.key);
    At(bg::RectOf(caption), {20, y}, {300, 48});
    bg::Label* value = Text(panel->transform(), std::string("Value ") + row.key, "0", 28,
                            static_cast<int>(bg::TextAlign::MiddleRight));
    value->settings.bold = true;
    At(bg::RectOf(value), {320, y}, {90, 48});
    *row.label = value;
    y += 51;
  }

  // The buildings' own figures, under the map.
  bg::UiImage* figures = Box(parent, "Building Figures", theme.raised, 16);
  figures->raycastTarget = false;
  At(bg::RectOf(figures), {kMapPos.x, kMapPos.y + 500}, {1080, 190});
  struct Figure {
    const char* key;
    bg::Ref<bg::Label>* label;
  };
  const Figure cells[] = {
      {"BASE_FIG_SMALL_BEDS", &m_SmallTentsBedTxt}, {"BASE_FIG_SMALL_ENERGY", &m_SmallTentsEnergyTxt},
      {"BASE_FIG_BIG_BEDS", &m_BigTentsBedTxt},     {"BASE_FIG_BIG_ENERGY", &m_BigTentsEnergyTxt},
      {"BASE_FIG_DINING_SEATS", &m_DiningRoomSeatTxt}, {"BASE_FIG_DINING_FOOD", &m_DiningRoomProvisionTxt},
      {"BASE_FIG_DINING_ENERGY", &m_DiningRoomEnergyTxt}, {"BASE_FIG_GENERATOR_FUEL", &m_GeneratorFuelTxt},
      {"BASE_FIG_GENERATOR_POWER", &m_GeneratorEnergyTxt}, {"BASE_FIG_CLINIC_SEATS", &m_ClinicSeatTxt},
      {"BASE_FIG_CLINIC_MEDKITS", &m_ClinicMedkitsTxt}, {"BASE_FIG_CLINIC_ENERGY", &m_ClinicEnergyTxt},
      {"BASE_FIG_TOWER_ENERGY", &m_TowerEnergyTxt},
  };
  // Four cells to a row, filled from the left. Cell 6 falls in column 2 of row 1, at x = 16 + 528
  // = 544 and y = 10 + 44 = 54. Thirteen cells take four rows, and the last ends at 182 of the
  // panel's 190.
  for (size_t i = 0; i < std::size(cells); ++i) {
    const float x = 16 + 264.0f * static_cast<float>(i % 4);
    const float cy = 10 + 44.0f * static_cast<float>(i / 4);
    bg::Label* caption = KT_LocalizedText::Bind(Text(figures->transform(), std::string("Caption ") + cells[i].key, "", 20, 3,
                              theme.textDim), cells[i].key);
    At(bg::RectOf(caption), {x, cy}, {200, 40});
    bg::Label* value = Text(figures->transform(), std::string("Value ") + cells[i].key, "0", 24,
                            static_cast<int>(bg::TextAlign::MiddleRight));
    At(bg::RectOf(value), {x + 196, cy}, {50, 40});
    *cells[i].label = value;
  }
}

// Takes the two ends in either order and draws a horizontal or vertical bar. It is widened by half
// the thickness on each side, so bars that meet overlap at the corner: from (70, 140) to (70, 180)
// gives a box at (67, 137), 6 wide and 46 high.
KT_ConnectLine* KT_TabletBasePanel::MakeLine(bg::Transform* map, glm::vec2 from, glm::vec2 to) {
  const float thick = 6;
  const glm::vec2 a = glm::min(from, to), b = glm::max(from, to);
  bg::UiImage* img = Box(map, "Line " + std::to_string(m_ConnectLines.size()), m_ConnectCol, 3);
  img->raycastTarget = false;
  At(bg::RectOf(img), a - glm::vec2(thick / 2), glm::max(b - a, glm::vec2(0)) + glm::vec2(thick));
  auto* line = img->gameObject()->AddComponent<KT_ConnectLine>();
  line->Line = img;
  // The position in this list is the line's number for the tiles and for UpdateLines, so changing
  // the order of the MakeLine calls renumbers the lines.
  m_ConnectLines.emplace_back(line);
  return line;
}

KT_BaseButton* KT_TabletBasePanel::MakeTile(bg::Transform* map, KT_Base* base, KT_Base* previous, int kind,
                                            glm::vec2 topLeft, std::vector<int> lines) {
  // An empty slot gets no tile, but BuildMap has already drawn and counted its line, so the
  // numbers of the tiles after it do not shift.
  if (!base) return nullptr;
  const bg::UiTheme& theme = bg::UiTheme::Get();
  const bool big = kind == Generator;
  const glm::vec2 size = big ? glm::vec2(200, 100) : glm::vec2(kTileW, kTileH);
  bg::UiImage* face = Box(map, "Tile " + base->name(), theme.raised, 12);
  face->outlineWidth = 2;
  face->outlineColor = theme.panelOutline;
  At(bg::RectOf(face), topLeft, size);
  auto* click = face->gameObject()->AddComponent<bg::Button>();
  click->targetGraphic = face;
  bg::Transform* t = face->transform();
  bg::Label* name = KT_LocalizedText::Bind(Text(t, "Name", "", 18, static_cast<int>(bg::TextAlign::MiddleCenter)),
                                           base->BuildNameKey());
  name->settings.bold = true;
  At(bg::RectOf(name), {4, 4}, {size.x - 8, 30});

  KT_BaseButton::Parts parts;
  parts.click = click;
  bg::GameObject* unlock = bg::GameObject::Create("Built", t);
  bg::RectOf(unlock->AddComponent<bg::VisibilityGroup>())->Stretch();
  parts.unlockObj = unlock;
  parts.levelTxt = Text(unlock->transform(), "Level", "", 18, static_cast<int>(bg::TextAlign::MiddleLeft), theme.accent);
  At(bg::RectOf(parts.levelTxt), {8, 38}, {size.x / 2, 28});
  parts.figureTxt = Text(unlock->transform(), "Figure", "", 26, static_cast<int>(bg::TextAlign::MiddleRight));
  parts.figureTxt->settings.bold = true;
  At(bg::RectOf(parts.figureTxt), {size.x / 2 - 8, 36}, {size.x / 2, 32});

  bg::UiImage* lock = Box(t, "Buildable", {0, 0, 0, 0.35f}, 12);
  // This cover, like the waiting cover below, fills the whole tile. If it caught touches, the
  // button on the face behind it would not get them.
  lock->raycastTarget = false;
  bg::RectOf(lock)->Stretch();
  bg::Label* price = Text(lock->transform(), "Price", Num(base->BuildPrice()) + "$", 22,
                          static_cast<int>(bg::TextAlign::MiddleCenter), theme.accent);
  At(bg::RectOf(price), {4, 40}, {size.x - 8, 30});
  parts.lockObj = lock->gameObject();
  bg::UiImage* disable = Box(t, "Waiting", {0.03f, 0.03f, 0.04f, 0.7f}, 12);
  disable->raycastTarget = false;
  bg::RectOf(disable)->Stretch();
  parts.disableObj = disable->gameObject();
  bg::UiImage* cut = Box(t, "Cut", {0.85f, 0.2f, 0.15f, 1}, 8);
  cut->raycastTarget = false;
  // Keeps the mark 6 from the right and bottom edges for either tile size: on a 120 by 100 tile it
  // sits at (74, 70) and is 40 by 24.
  At(bg::RectOf(cut), {size.x - 46, size.y - 30}, {40, 24});
  bg::Label* off = KT_LocalizedText::Bind(
      Text(cut->transform(), "Off", "", 16, static_cast<int>(bg::TextAlign::MiddleCenter)), "BASE_OFF");
  bg::RectOf(off)->Stretch();
  parts.disconnectObj = cut->gameObject();

  KT_BaseButton* tile = nullptr;
  switch (kind) {
    case Generator: tile = face->gameObject()->AddComponent<KT_GeneratorButton>(); break;
    case Dining: tile = face->gameObject()->AddComponent<KT_DiningRoomButton>(); break;
    case Clinic: tile = face->gameObject()->AddComponent<KT_ClinicButton>(); break;
    case Tents: tile = face->gameObject()->AddComponent<KT_TentsButton>(); break;
    case Tower: tile = face->gameObject()->AddComponent<KT_TowerButton>(); break;
    default: tile = face->gameObject()->AddComponent<KT_BaseButton>(); break;
  }
  // The cut mark belongs to consumer tiles. The generator's class does not derive from them, so
  // its mark is put away here.
  if (kind == Generator) parts.disconnectObj->SetActive(false);
  tile->Setup(base, previous, parts, std::move(lines));
  m_Tiles.emplace_back(tile);
  return tile;
}

void KT_TabletBasePanel::BuildMap(bg::Transform* parent) {
  const bg::UiTheme& theme = bg::UiTheme::Get();
  bg::UiImage* mapBack = Box(parent, "Base Map", theme.raised, 16);
  mapBack->raycastTarget = false;
  At(bg::RectOf(mapBack), kMapPos, {1080, 470});
  bg::Transform* map = mapBack->transform();
  BaseManager* base = BaseManager::Instance();
  // Without a manager the map stays an empty panel, and UpdateLines finds no lines to colour.
  if (!base) return;

  // The generator feeds a bus; every consumer hangs off it on a line of its own. The second row
  // sits half a step over, so its lines pass between the tiles of the first.
  std::vector<KT_Base*> row1, row2;
  // Row, kind and previous building are parallel lists read with one index below, so every push
  // into one needs a push into the other two.
  std::vector<int> kinds1, kinds2;
  std::vector<KT_Base*> prev1, prev2;
  for (const auto& d : base->DiningRooms()) row1.push_back(d.get()), kinds1.push_back(Dining), prev1.push_back(nullptr);
  for (const auto& c : base->Clinics()) row1.push_back(c.get()), kinds1.push_back(Clinic), prev1.push_back(nullptr);
  KT_Base* firstTower = nullptr;
  for (const auto& t : base->Towers()) {
    row1.push_back(t.get()), kinds1.push_back(Tower);
    // A tower with a price waits for the first tower, not for its neighbour; a free one waits for
    // nobody. Prices 0, 100 and 200 give none, tower 0 and tower 0. The first in the list has no
    // predecessor even when it has a price.
    prev1.push_back(t && t->BuildPrice() > 0 ? firstTower : nullptr);
    if (!firstTower) firstTower = t.get();
  }
  KT_Base* previousTent = nullptr;
  for (const auto* tents : {&base->SmallTents(), &base->BigTents()}) {
    // Starts a new chain for each size, so the first big tent does not wait for the last small
    // one.
    previousTent = nullptr;
    for (const auto& t : *tents) {
      row2.push_back(t.get()), kinds2.push_back(Tents);
      // Tents wait for the one right before them, unlike the towers: prices 0, 50 and 80 give
      // none, tent 0 and tent 1.
      prev2.push_back(t && t->BuildPrice() > 0 ? previousTent : nullptr);
      previousTent = t.get();
    }
  }
  const size_t columns = std::max(row1.size(), row2.size());
  const float left = 70;
  // The extra half step makes room for the shifted second row. With six columns the bus runs from
  // 70 to 70 + 700 + 70 = 840, right to the middle of the sixth tile below, and the generator
  // stands at 455.
  const float right = left + kStep * static_cast<float>(columns - 1) + kStep / 2;
  const float genX = (left + right) / 2;

  MakeLine(map, {genX, 110}, {genX, kBusY});
  MakeLine(map, {left, kBusY}, {right, kBusY});
  int line = 2;
  for (size_t i = 0; i < row1.size(); ++i, ++line) {
    const float cx = left + kStep * static_cast<float>(i);
    MakeLine(map, {cx, kBusY}, {cx, kRow1});
    MakeTile(map, row1[i], prev1[i], kinds1[i], {cx - kTileW / 2, kRow1}, {line});
  }
  for (size_t i = 0; i < row2.size(); ++i, ++line) {
    const float cx = left + kStep * static_cast<float>(i) + kStep / 2;
    // The first of these lines is at 140, 6 wide, and so covers 137 to 143. The tiles of the first
    // row span 10 to 130 and 150 to 270, which leaves it a clear gap.
    MakeLine(map, {cx, kBusY}, {cx, kRow2});
    MakeTile(map, row2[i], prev2[i], kinds2[i], {cx - kTileW / 2, kRow2}, {line});
  }
  for (const auto& g : base->Generators()) MakeTile(map, g.get(), nullptr, Generator, {genX - 100, 10}, {0, 1});
}

void KT_TabletBasePanel::BuildReplenish(bg::Transform* parent) {
  const bg::UiTheme& theme = bg::UiTheme::Get();
  BaseManager* base = BaseManager::Instance();
  // Shelves, slots and names share one index: 0 provision, 1 medkits, 2 fuel. Without a manager
  // the shelves are null; the tiles are still built, but their plus button adds nothing.
  KT_GoodsShelves* shelves[] = {base ? base->ProvisionShelves() : nullptr, base ? base->MedkitsShelves() : nullptr,
                                base ? base->FuelShelves() : nullptr};
  bg::Ref<KT_GoodsShelveButton>* slots[] = {&m_ProvisionBtn, &m_MedkitsBtn, &m_FuelBtn};
  const char* names[] = {"Provision", "Medkits", "Fuel"};
  // The fuel tile first, so the provision tile's guide can hand over to it.
  for (int i : {2, 0, 1}) {
    KT_GoodsShelves* shelf = shelves[i];
    // The place follows the index and not the order of building, so fuel, though made first,
    // stands at 1080, to the right of provision at 140 and medkits at 610.
    const float x = 140 + 470.0f * static_cast<float>(i);
    bg::UiImage* face = Box(parent, std::string("Shelf ") + names[i], theme.raised, 16);
    face->outlineWidth = 2;
    face->outlineColor = theme.panelOutline;
    At(bg::RectOf(face), {x, 130}, {420, 430});
    auto* click = face->gameObject()->AddComponent<bg::Button>();
    click->targetGraphic = face;
    bg::Transform* t = face->transform();
    bg::Label* title = KT_LocalizedText::Bind(Text(t, "Name", "", 30, static_cast<int>(bg::TextAlign::MiddleCenter)),
                                              shelf ? shelf->BuildNameKey() : "");
    title->settings.bold = true;
    At(bg::RectOf(title), {10, 12}, {400, 44});
    bg::Label* kind = KT_LocalizedText::Bind(Text(t, "Kind", "", 26,
                           static_cast<int>(bg::TextAlign::MiddleCenter), theme.accent), (std::string("BASE_GOODS_") + names[i]).c_str());
    At(bg::RectOf(kind), {10, 58}, {400, 40});

    KT_BaseButton::Parts parts;
    parts.click = click;
    bg::GameObject* unlock = bg::GameObject::Create("Built", t);
    bg::RectOf(unlock->AddComponent<bg::VisibilityGroup>())->Stretch();
    parts.unlockObj = unlock;
    parts.levelTxt = Text(unlock->transform(), "Level", "", 22, static_cast<int>(bg::TextAlign::MiddleLeft), theme.textDim);
    At(bg::RectOf(parts.levelTxt), {20, 100}, {150, 36});

    KT_GoodsShelveButton::ShelfParts sp;
    // Named by their shelf, so each tile's figures can be read apart.
    const std::string prefix = std::string("Shelf ") + names[i] + " ";
    sp.goodsCountTxt = Text(t, prefix + "On Shelf", "0/0", 30, static_cast<int>(bg::TextAlign::MiddleRight));
    At(bg::RectOf(sp.goodsCountTxt), {220, 100}, {180, 36});
    sp.goodsAddReadyBuyTxt = Text(t, "After Order", "", 44, static_cast<int>(bg::TextAlign::MiddleCenter));
    sp.goodsAddReadyBuyTxt->settings.bold = true;
    At(bg::RectOf(sp.goodsAddReadyBuyTxt), {10, 160}, {400, 70});
    // No action is given yet because the tile that handles the tap does not exist; SetupShelf adds
    // the listeners to both buttons.
    sp.reduceBtn = Btn(t, prefix + "Minus", "-", false, nullptr);
    At(bg::RectOf(sp.reduceBtn), {40, 270}, {100, 100});
    sp.readyBuyTxt = Text(t, prefix + "Order", "0", 44, static_cast<int>(bg::TextAlign::MiddleCenter));
    At(bg::RectOf(sp.readyBuyTxt), {150, 270}, {120, 100});
    sp.addBtn = Btn(t, prefix + "Plus", "+", true, nullptr);
    At(bg::RectOf(sp.addBtn), {280, 270}, {100, 100});
    sp.hintRing = Ring(sp.addBtn->transform());
    // The same constants make up the total in SetBuyCount, so the price on the tile and the price
    // of the order agree.
    const int unit = i == 0 ? KT_GameHelper::Buy_Provision : i == 1 ? KT_GameHelper::Buy_Medkit : KT_GameHelper::Buy_Fuel;
    bg::Label* each = KT_LocalizedText::Bind(Text(t, "Unit", "", 22, static_cast<int>(bg::TextAlign::MiddleCenter), theme.textDim),
                                             "BASE_EACH", "$" + Num(unit) + " {}");
    At(bg::RectOf(each), {10, 380}, {400, 36});

    auto* tile = face->gameObject()->AddComponent<KT_GoodsShelveButton>();
    // Only the provision tile is given a tile to hand over to. With a shelf present this call
    // already reports a count of 0 to SetBuyCount, before the price label below is made, which is
    // why that method tests the label.
    tile->SetupShelf(shelf, parts, sp, i == 0 ? m_FuelBtn.get() : nullptr);
    *slots[i] = tile;
    m_Tiles.emplace_back(tile);
  }
  bg::Label* total = KT_LocalizedText::Bind(Text(parent, "Base Price Caption", "", 30,
                          static_cast<int>(bg::TextAlign::MiddleRight), theme.textDim), "BASE_ORDER_PRICE");
  At(bg::RectOf(total), {640, 620}, {360, 80});
  m_PriceTxt = Text(parent, "Base Price", "$0", 44, static_cast<int>(bg::TextAlign::MiddleLeft), theme.accent);
  m_PriceTxt->settings.bold = true;
  At(bg::RectOf(m_PriceTxt.get()), {1020, 620}, {240, 80});
  m_BuyBtn = KT_LocalizedText::BindCaption(Btn(parent, "Base Buy", "", true, [this] { BuySupply(); }), "BASE_BUY");
  At(bg::RectOf(m_BuyBtn.get()), {1280, 620}, {260, 80});
  m_BuyRing = Ring(m_BuyBtn->transform());
}

// ---- behaviour -----------------------------------------------------------------------------------

void KT_TabletBasePanel::ShowStorage() {
  if (m_StorageCG) m_StorageCG->SetVisible(true);
  if (m_ReplenishCG) m_ReplenishCG->SetVisible(false);
  // The card lies over both views, so changing the view closes it.
  if (KT_BuildingInfoPanel* card = KT_BuildingInfoPanel::Instance()) card->SetActive(false);
}

void KT_TabletBasePanel::ShowReplenish() {
  if (m_StorageCG) m_StorageCG->SetVisible(false);
  if (m_ReplenishCG) m_ReplenishCG->SetVisible(true);
  if (KT_BuildingInfoPanel* card = KT_BuildingInfoPanel::Instance()) card->SetActive(false);
}

bool KT_TabletBasePanel::ReplenishShown() const { return m_ReplenishCG && m_ReplenishCG->visible(); }

void KT_TabletBasePanel::ReplenishTap() {
  PlayClick();
  ShowReplenish();
  // The button works the same with or without the guide; the rest runs only when SetActive has
  // armed the hint, and clearing it makes this a single pass.
  if (!m_ReplenishHint) return;
  // The guided purchase: the provision shelf is filled first, one tap at a time.
  m_ReplenishHint = false;
  if (m_ReplenishRing) m_ReplenishRing->gameObject()->SetActive(false);
  // The delayed call holds a Ref and tests it, since the tile may be gone by the time it runs.
  bg::Ref<KT_GoodsShelveButton> provision = m_ProvisionBtn;
  KT_GameHelper::DelayEvent(0.1f, [provision] { if (provision) provision->ShowHint(); }, this);
}

void KT_TabletBasePanel::SetActive(bool isActive) {
  KT_TabletPartPanel::SetActive(isActive);
  const DayManager* days = DayManager::Instance();
  // The guide starts only when the page is opened on day 3 at step 1. From there it runs through
  // the ring on Replenish, the provision shelf, the fuel shelf and the ring on Buy.
  if (!isActive || !days || days->Day() != 3 || days->DayStep() != 1) return;
  KT_GameHelper::DelayEvent(3.0f, [this] {
    m_ReplenishHint = true;
    if (m_ReplenishRing) m_ReplenishRing->gameObject()->SetActive(true);
  }, this);
}

void KT_TabletBasePanel::SetBuyCount(SupplyItemType type, int count) {
  switch (type) {
    case SupplyItemType::Fuel: m_FuelCount = count; break;
    case SupplyItemType::Medkits: m_MedkitsCount = count; break;
    case SupplyItemType::Provision: m_ProvisionCount = count; break;
  }
  // The total is worked out afresh from the three counts each time, so it cannot drift as orders
  // go up and down. Four provisions and two fuel cost 4 * Buy_Provision + 2 * Buy_Fuel.
  m_Price = KT_GameHelper::Buy_Provision * m_ProvisionCount + KT_GameHelper::Buy_Medkit * m_MedkitsCount +
            KT_GameHelper::Buy_Fuel * m_FuelCount;
  if (m_PriceTxt) m_PriceTxt->text = "$" + Num(m_Price);
}

void KT_TabletBasePanel::BuySupply() {
  PlayClick();
  if (m_BuyRing) m_BuyRing->gameObject()->SetActive(false);
  GameManager* game = GameManager::Instance();
  // Having exactly the price is enough. When the money is short, the counts stay as they are, so
  // the player can take something off and try again.
  if (!game || game->Money() < m_Price) {
    GameEvents::Get().Notice.Invoke(Loc("NOT_ENOUGH_MONEY"), 3.0f);
    return;
  }
  // The cost is booked as a negative sum. An empty order books nothing, yet still goes on to the
  // delivery and the guide below. Payment comes first because the tiles answer
  // BuySupplyItemSuccess by setting their counts to 0, after which m_Price no longer tells the
  // cost of this order.
  if (m_Price > 0) game->GiveMoney(SettlementType::ResourcesCost, -m_Price, m_FuelCount + m_MedkitsCount + m_ProvisionCount);
  BaseManager* base = BaseManager::Instance();
  if (base) base->BuySupply(m_ProvisionCount, m_MedkitsCount, m_FuelCount);
  DayManager* days = DayManager::Instance();
  // Advance changes the guide's step, so it stands last: it is reached only on day 3, up to step
  // 2, with both the provision and the fuel figure above zero. The hint to close the tablet
  // follows only if it returns true.
  if (base && days && days->Day() == 3 && base->GetProvisionShelves() > 0 && base->GetFuelShelves() > 0 &&
      days->DayStep() <= 2 && days->Advance(GuideTrigger::SuppliesBought))
    KT_GameHelper::DelayEvent(0.1f, [] {
      if (KT_TabletPanel* tablet = KT_TabletPanel::Instance()) tablet->ShowCloseHint();
    }, this);
}

// The last link of the guided filling, called by the shelf tile 0.1 s after its final tap; the
// ring shows another 0.1 s later. BuySupply puts it out again, even when the money is short.
void KT_TabletBasePanel::ShowBuyBtn() {
  KT_GameHelper::DelayEvent(0.1f, [this] {
    if (m_BuyRing) m_BuyRing->gameObject()->SetActive(true);
  }, this);
}

void KT_TabletBasePanel::UpdateLines(const std::vector<int>& locked, const std::vector<int>& connected,
                                     const std::vector<int>&) {
  auto in = [](const std::vector<int>& list, int i) { return std::find(list.begin(), list.end(), i) != list.end(); };
  for (size_t i = 0; i < m_ConnectLines.size(); ++i) {
    KT_ConnectLine* line = m_ConnectLines[i].get();
    // A line that is gone is skipped but keeps its place in the list, so the numbers after it
    // still hold.
    if (!line) continue;
    const int index = static_cast<int>(i);
    line->SetUnlock(!in(locked, index));
    if (in(locked, index) || !line->Line) continue;
    line->Line->color = in(connected, index) ? m_ConnectCol : m_DisconnectCol;
  }
}

void KT_TabletBasePanel::UpdateUI(bool isOn) {
  const glm::vec4 col = isOn ? m_OnCol : m_OffCol;
  if (m_AutoSupplyTxt) m_AutoSupplyTxt->color = col;
  if (m_BtnImg) m_BtnImg->color = col;
  if (m_AutoSupplyStateTxt) {
    // The state is bound by key like the other captions, and bound again at each change because
    // the key itself differs between on and off.
    KT_LocalizedText::Bind(m_AutoSupplyStateTxt.get(), isOn ? "BASE_ON" : "BASE_OFF");
    m_AutoSupplyStateTxt->color = col;
  }
}

void KT_TabletBasePanel::UnlockAutoSupply() {
  if (m_AutoSupplyPriceTxt) m_AutoSupplyPriceTxt->gameObject()->SetActive(false);
}

BG_REGISTER_COMPONENT(KT_TabletBasePanel);

}  // namespace KT
