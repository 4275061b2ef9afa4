/*
 * Runs the sorting of survivors into two trucks: a page with one survivor's papers and marked
 * signs, two truck buttons with seat icons, and a confirmation dialog. BaseManager holds the list
 * and sends the page through EvacuationSurvivorShown; the panel keeps only the current survivor
 * and the count of seats taken. A truck button opens the dialog by SetTruck, and Accept fills a
 * seat and hands the survivor to BaseManager. WritePage and WriteTruck write their texts whole
 * from stored state, so a change of language can call them again.
 */
#include "ui/KT_EvacuationPanel.h"

#include <string>

#include "base/BaseManager.h"
#include "core/DayManager.h"
#include "core/KT_GameHelper.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/text/string_table.h"
#include "platform/ui/canvas.h"
#include "platform/ui/visibility_group.h"
#include "player/KT_CharacterFP.h"
#include "player/KT_CharacterMovement.h"
#include "services/AudioManager.h"
#include "survivors/KT_Survivor.h"
#include "ui/DefenceUi.h"
#include "ui/KT_LocalizedText.h"
#include "ui/tablet/KT_SymptomButton.h"

namespace KT {

BG_REGISTER_COMPONENT(KT_EvacuationPanel);

namespace {
constexpr glm::vec4 kBlue{0.2f, 0.38f, 0.75f, 1}, kRed{0.72f, 0.18f, 0.16f, 1};
// On the seat icons grey means free and white means taken.
const glm::vec4 kGrey{0.5f, 0.5f, 0.5f, 1}, kWhite{1, 1, 1, 1};
// The buttons' captions are bold, as the defence panels' builder writes them.
const char* const kBold = "<b>{}</b>";

// Fills the first {0} only, which is three characters long; a text without one comes back
// unchanged. "Send {0}?" with "Ann" gives "Send Ann?".
std::string Format(std::string text, const std::string& arg) {
  const size_t at = text.find("{0}");
  if (at != std::string::npos) text.replace(at, 3, arg);
  return text;
}
std::string L(const char* key) { return KT_GameHelper::GetLocalizedText(key); }

// The marked signs of one category by the names the tablet's catalogue gives them, one after the
// other so that a long list wraps across its box.
template <class E>
std::string SignList(SymptomType type, const std::vector<E>& marks, const char* colour) {
  // Two signs marked in green come out as "<color=green>A</color>, <color=green>B</color>": the
  // comma stays outside the tags and keeps the label's own colour. No marks give an empty text.
  std::string out;
  for (E e : marks)
    out += std::string(out.empty() ? "" : ", ") + "<color=" + colour + ">" +
           KT_GameHelper::GetLocalizedText(KT_SymptomButton::SignKey(type, static_cast<int>(e))) + "</color>";
  return out;
}

// A text that may run long (a name, a list of signs) shrinks to its box rather than leave it.
bg::Label* Shrinking(bg::Label* label, float minSize, bool wrap) {
  label->settings.bestFit = true;
  label->settings.minSize = minSize;
  label->settings.wrap = wrap;
  return label;
}

// A row of person icons, one per seat; only the truck's seats show.
std::vector<bg::Ref<bg::UiImage>> Seats(bg::Transform* parent, const std::string& name, float y) {
  // All SeatIcons icons are made once, whatever the truck holds; SetActive later shows as many as
  // there are seats.
  std::vector<bg::Ref<bg::UiImage>> out;
  for (int i = 0; i < KT_EvacuationPanel::SeatIcons; ++i) {
    bg::UiImage* icon = DefenceUi::Box(parent, name + std::to_string(i), kGrey, 9);
    icon->raycastTarget = false;
    bg::RectOf(icon)->Place({0, 1}, {18, 30}, {20.0f + 24.0f * (i % 15), y - 36.0f * (i / 15)}, glm::vec2(0, 1));
    out.emplace_back(icon);
  }
  return out;
}
}  // namespace

// Builds the three columns and the dialog, then wires the buttons and events. The seat lists are
// filled here too, and SetActive indexes them up to SeatIcons, so it must not run earlier.
void KT_EvacuationPanel::Awake() {
  Singleton::Awake();
  using namespace DefenceUi;
  auto* canvas = gameObject()->AddComponent<bg::Canvas>();
  canvas->sortOrder = 15;
  bg::RectOf(this)->Stretch();
  m_CG = gameObject()->AddComponent<bg::VisibilityGroup>();
  bg::Transform* t = transform();

  // The list side: the page, the name, paging.
  bg::UiImage* left = Box(t, "EvacuationList", {0.08f, 0.09f, 0.11f, 0.92f}, 16);
  bg::RectOf(left)->Place({0, 0.5f}, {420, 760}, {30, 0}, glm::vec2(0, 0.5f));
  m_CurrentSurvivorIndex = Text(left->transform(), "Page", "0/0", 44);
  bg::RectOf(m_CurrentSurvivorIndex.get())->Place({0.5f, 1}, {380, 70}, {0, -20}, glm::vec2(0.5f, 1));
  m_FullNameLeftTxt = Shrinking(Text(left->transform(), "Name", "", 34), 20, false);
  bg::RectOf(m_FullNameLeftTxt.get())->Place({0.5f, 1}, {380, 70}, {0, -100}, glm::vec2(0.5f, 1));
  m_PreviousBtn = MakeButton(left->transform(), "EvacuationPrevious", "<", {0.2f, 0.22f, 0.26f, 1});
  bg::RectOf(m_PreviousBtn.get())->Place({0, 1}, {160, 90}, {30, -190}, glm::vec2(0, 1));
  m_NextBtn = MakeButton(left->transform(), "EvacuationNext", ">", {0.2f, 0.22f, 0.26f, 1});
  bg::RectOf(m_NextBtn.get())->Place({1, 1}, {160, 90}, {-30, -190}, glm::vec2(1, 1));
  m_FinishBtn = KT_LocalizedText::BindCaption(MakeButton(left->transform(), "EvacuationFinish", "", {0.75f, 0.45f, 0.12f, 1}),
                                              "EVACUATION_FINISH", kBold);
  bg::RectOf(m_FinishBtn.get())->Place({0.5f, 0}, {360, 100}, {0, 30}, glm::vec2(0.5f, 0));

  // The papers and the marked signs.
  bg::UiImage* papers = Box(t, "EvacuationPapers", {0.93f, 0.9f, 0.82f, 0.97f}, 12);
  bg::RectOf(papers)->Place({0.5f, 0.5f}, {760, 760}, {-80, 0});
  m_FullNameTxt = Shrinking(Text(papers->transform(), "FullName", "", 42), 24, false);
  m_FullNameTxt->color = {0.1f, 0.1f, 0.1f, 1};
  bg::RectOf(m_FullNameTxt.get())->Place({0.5f, 1}, {700, 70}, {0, -20}, glm::vec2(0.5f, 1));
  m_PapersTxt = Text(papers->transform(), "Papers", "", 30, bg::TextAlign::UpperLeft);
  m_PapersTxt->color = {0.15f, 0.15f, 0.15f, 1};
  bg::RectOf(m_PapersTxt.get())->Place({0, 1}, {340, 420}, {30, -110}, glm::vec2(0, 1));
  bg::UiImage* signs = Box(papers->transform(), "Signs", {0.12f, 0.13f, 0.15f, 0.95f}, 10);
  bg::RectOf(signs)->Place({1, 1}, {360, 520}, {-20, -110}, glm::vec2(1, 1));
  m_NotTxt = Shrinking(Text(signs->transform(), "NotInfector", "", 26, bg::TextAlign::UpperLeft), 14, true);
  bg::RectOf(m_NotTxt.get())->Place({0, 1}, {330, 160}, {15, -10}, glm::vec2(0, 1));
  m_PossibleTxt = Shrinking(Text(signs->transform(), "PossibleInfector", "", 26, bg::TextAlign::UpperLeft), 14, true);
  bg::RectOf(m_PossibleTxt.get())->Place({0, 1}, {330, 160}, {15, -180}, glm::vec2(0, 1));
  m_DefiniteTxt = Shrinking(Text(signs->transform(), "DefiniteInfector", "", 26, bg::TextAlign::UpperLeft), 14, true);
  bg::RectOf(m_DefiniteTxt.get())->Place({0, 1}, {330, 160}, {15, -350}, glm::vec2(0, 1));
  m_TipsTxt = Text(papers->transform(), "Tips", "", 30);
  m_TipsTxt->color = {0.1f, 0.1f, 0.1f, 1};
  bg::RectOf(m_TipsTxt.get())->Place({0.5f, 0}, {720, 90}, {0, 20}, glm::vec2(0.5f, 0));

  // The two trucks with their seats.
  bg::UiImage* trucks = Box(t, "EvacuationTrucks", {0.08f, 0.09f, 0.11f, 0.92f}, 16);
  bg::RectOf(trucks)->Place({1, 0.5f}, {420, 760}, {-30, 0}, glm::vec2(1, 0.5f));
  m_BuleTruck = KT_LocalizedText::BindCaption(MakeButton(trucks->transform(), "BlueTruck", "", kBlue), "BLUE_TRUCK", kBold);
  bg::RectOf(m_BuleTruck.get())->Place({0.5f, 1}, {380, 100}, {0, -20}, glm::vec2(0.5f, 1));
  m_BlueTruckPeople = Seats(trucks->transform(), "BlueSeat", -140);
  m_RedTruck = KT_LocalizedText::BindCaption(MakeButton(trucks->transform(), "RedTruck", "", kRed), "RED_TRUCK", kBold);
  bg::RectOf(m_RedTruck.get())->Place({0.5f, 1}, {380, 100}, {0, -300}, glm::vec2(0.5f, 1));
  m_RedTruckPeople = Seats(trucks->transform(), "RedSeat", -420);

  // The confirmation.
  bg::UiImage* dialog = Box(t, "SelectTruck", {0.05f, 0.06f, 0.08f, 0.97f}, 18);
  bg::RectOf(dialog)->Place({0.5f, 0.5f}, {900, 460});
  // The dialog has a visibility group of its own, so it can open and close while the page behind
  // it stays up.
  m_SelectTruckCG = dialog->gameObject()->AddComponent<bg::VisibilityGroup>();
  m_TruckIcon = Box(dialog->transform(), "TruckIcon", kBlue, 10);
  bg::RectOf(m_TruckIcon.get())->Place({0, 1}, {160, 100}, {40, -40}, glm::vec2(0, 1));
  m_TruckNameTxt = Text(dialog->transform(), "TruckName", "", 44, bg::TextAlign::MiddleLeft);
  bg::RectOf(m_TruckNameTxt.get())->Place({0, 1}, {600, 60}, {230, -40}, glm::vec2(0, 1));
  m_AllowTxt = Text(dialog->transform(), "Allow", "", 30, bg::TextAlign::MiddleLeft);
  bg::RectOf(m_AllowTxt.get())->Place({0, 1}, {600, 50}, {230, -100}, glm::vec2(0, 1));
  m_AllocationTxt = Text(dialog->transform(), "Allocation", "", 34);
  bg::RectOf(m_AllocationTxt.get())->Place({0.5f, 0.5f}, {820, 80}, {0, 0});
  m_AcceptBtn = KT_LocalizedText::BindCaption(MakeButton(dialog->transform(), "EvacuationAccept", "", {0.2f, 0.5f, 0.25f, 1}),
                                              "EVACUATION_ACCEPT", kBold);
  bg::RectOf(m_AcceptBtn.get())->Place({0.5f, 0}, {300, 90}, {-170, 30}, glm::vec2(0.5f, 0));
  m_CloseBtn = KT_LocalizedText::BindCaption(MakeButton(dialog->transform(), "EvacuationClose", "", {0.3f, 0.3f, 0.32f, 1}),
                                             "EVACUATION_CLOSE", kBold);
  bg::RectOf(m_CloseBtn.get())->Place({0.5f, 0}, {300, 90}, {170, 30}, glm::vec2(0.5f, 0));
  m_SelectTruckCG->Hide();

  // Paging is left to BaseManager: the panel has no list of its own and shows whichever survivor
  // EvacuationSurvivorShown hands it.
  m_NextBtn->AddListener([] {
    if (BaseManager* base = BaseManager::Instance()) base->NextSurvivor();
  });
  m_PreviousBtn->AddListener([] {
    if (BaseManager* base = BaseManager::Instance()) base->ProviousSurvivor();
  });
  // The truck buttons only ask; nobody is loaded until Accept.
  m_BuleTruck->AddListener([this] { SetTruck(true); });
  m_RedTruck->AddListener([this] { SetTruck(false); });
  m_AcceptBtn->AddListener([this] { Accept(); });
  m_CloseBtn->AddListener([this] { HideTruck(); });
  m_FinishBtn->AddListener([this] { Finish(); });

  m_CG->Hide();
  GameEvents& events = GameEvents::Get();
  m_Listeners.Listen(events.EvacuationShown, [this](bool shown) {
    // A repeated event must not get through: SetActive(true) sets the seats taken back to zero and
    // greys the icons, which would lose the count in the middle of an evacuation.
    if (shown != IsShown()) SetActive(shown);
  });
  m_Listeners.Listen(events.EvacuationSurvivorShown,
                     [this](KT_Survivor* s, int index, int total) { SetSurvious(s, index, total); });
  // The page and the truck's question are put together from several texts: written again whole,
  // the question's too while it is hidden, as it stays written under its dialog.
  m_Listeners.Listen(bg::StringTables::onLanguageChanged(), [this] {
    // The flags hold back a text that has never been written, so a change of language before the
    // first page or question leaves those labels empty.
    if (m_PageWritten) WritePage();
    if (m_TruckWritten) WriteTruck();
  });
}

bool KT_EvacuationPanel::IsShown() const { return m_CG && m_CG->visible(); }
bool KT_EvacuationPanel::DialogShown() const { return m_SelectTruckCG && m_SelectTruckCG->visible(); }
bool KT_EvacuationPanel::BlueInteractable() const { return m_BuleTruck && m_BuleTruck->interactable; }
bool KT_EvacuationPanel::RedInteractable() const { return m_RedTruck && m_RedTruck->interactable; }

// Returns a reference, so the empty text used when there is no label has to be static to outlive
// the call.
const std::string& KT_EvacuationPanel::PageText() const {
  static const std::string none;
  return m_CurrentSurvivorIndex ? m_CurrentSurvivorIndex->text : none;
}

// Showing starts a fresh evacuation with both trucks empty. It doesn't write the page, which waits
// for EvacuationSurvivorShown.
void KT_EvacuationPanel::SetActive(bool isActive) {
  if (m_CG) m_CG->SetVisible(isActive);
  if (!isActive) {
    // Closes the question along with the panel, so that it isn't still open when the panel is next
    // shown.
    HideTruck();
    return;
  }
  m_CurrentBlueCount = m_CurrentRedCount = 0;
  BaseManager* base = BaseManager::Instance();
  // The first number covers both trucks and the second is the red one's share: {12, 5} gives 7
  // blue seats and 5 red. Without a BaseManager both trucks have no seats and their buttons are
  // disabled below.
  const std::pair<int, int> counts = base ? base->GetSurvivorCount() : std::pair<int, int>{0, 0};
  m_BlueCount = counts.first - counts.second;
  m_RedCount = counts.second;
  // Every icon is set both ways, since an earlier evacuation may have had more seats or left some
  // of them white. Seats beyond SeatIcons have no icon but still count.
  for (int i = 0; i < SeatIcons; ++i) {
    if (m_BlueTruckPeople[i]) {
      m_BlueTruckPeople[i]->gameObject()->SetActive(i < m_BlueCount);
      m_BlueTruckPeople[i]->color = kGrey;
    }
    if (m_RedTruckPeople[i]) {
      m_RedTruckPeople[i]->gameObject()->SetActive(i < m_RedCount);
      m_RedTruckPeople[i]->color = kGrey;
    }
  }
  CheckTruckState();
}

// Takes a page from BaseManager; `index` counts from 0, so index 2 of 8 reads "3/8".
void KT_EvacuationPanel::SetSurvious(KT_Survivor* survivor, int index, int total) {
  m_CurrentSurvivor = survivor;
  if (m_CurrentSurvivorIndex) m_CurrentSurvivorIndex->SetText(std::to_string(index + 1) + "/" + std::to_string(total));
  // With nobody left, the line above would read "1/0" for index 0, so the page is set to "0/0".
  if (!survivor && m_CurrentSurvivorIndex && total == 0) m_CurrentSurvivorIndex->SetText("0/0");
  WritePage();
}

// Writes everything on the page that depends on the survivor or the language, using only
// m_CurrentSurvivor. The page number has no words in it and stays with SetSurvious.
void KT_EvacuationPanel::WritePage() {
  m_PageWritten = true;
  KT_Survivor* survivor = m_CurrentSurvivor.get();
  if (!survivor) {
    // Without a survivor the names and the question are emptied and the papers keep their two
    // measured lines at zero, so nothing of the last survivor remains on the page.
    for (auto* l : {m_TipsTxt.get(), m_FullNameTxt.get(), m_FullNameLeftTxt.get()})
      if (l) l->SetText("");
    if (m_PapersTxt) m_PapersTxt->SetText(L("PAPERS_TEMPERATURE") + " 0.0\n" + L("PAPERS_PULSE") + " 0");
    ShowSigns(nullptr);
    return;
  }
  // The full name is used three times: in the question at the foot of the papers, as their heading
  // and in the list on the left.
  const std::string name = survivor->GetFullName();
  if (m_TipsTxt) m_TipsTxt->SetText(Format(L("BASE_EVACUATION_CHOISE"), "<color=orange>" + name + "</color>"));
  if (m_FullNameTxt) m_FullNameTxt->SetText(name);
  if (m_FullNameLeftTxt) m_FullNameLeftTxt->SetText(name);
  if (m_PapersTxt)
    m_PapersTxt->SetText(survivor->GetName() + "\n" + survivor->GetSurname() + "\n" +
                         L(survivor->Sex() == Sex::Female ? "PAPERS_FEMALE" : "PAPERS_MALE") + "\n" +
                         survivor->GetAge() + "\n" + survivor->GetCity() + "\n" + survivor->GetStreet() + "\n\n" +
                         L("PAPERS_TEMPERATURE") + " " + survivor->GetTemperature() + "\n" + L("PAPERS_PULSE") + " " +
                         survivor->GetPulse());
  ShowSigns(survivor);
}

// Fills the three boxes of marked signs, or hides them all for a null survivor.
void KT_EvacuationPanel::ShowSigns(KT_Survivor* survivor) {
  // Writes one box as its title, the count in the category's colour and the list on the next line,
  // as in "Title (2)" above "A, B". The label is switched on again because a page without a
  // survivor may have hidden it. A category with no marks still shows its title with (0).
  auto section = [](bg::Label* label, const char* titleKey, const std::string& list, const char* colour, size_t count) {
    if (!label) return;
    label->gameObject()->SetActive(true);
    label->SetText(L(titleKey) + "<color=" + colour + "> (" + std::to_string(count) + ")</color>\n" + list);
  };
  for (auto* l : {m_NotTxt.get(), m_PossibleTxt.get(), m_DefiniteTxt.get()})
    if (l && !survivor) l->gameObject()->SetActive(false);
  if (!survivor) return;
  const auto& nots = survivor->MarkNotInfectors();
  const auto& possibles = survivor->MarkPossibleInfectors();
  const auto& definites = survivor->MarkDefiniteInfectors();
  section(m_NotTxt.get(), "SIGNS_NOT_INFECTOR_TITLE", SignList(SymptomType::NotInfector, nots, "green"), "green",
          nots.size());
  section(m_PossibleTxt.get(), "SIGNS_POSSIBLE_INFECTOR_TITLE", SignList(SymptomType::PossibleInfector, possibles, "orange"),
          "orange", possibles.size());
  section(m_DefiniteTxt.get(), "SIGNS_DEFINITE_INFECTOR_TITLE", SignList(SymptomType::DefiniteInfector, definites, "red"),
          "red", definites.size());
}

// Opens the question for one truck. m_IsBlue has to be set before WriteTruck, and Accept later
// reads it to know which truck was meant.
void KT_EvacuationPanel::SetTruck(bool isBlue) {
  m_IsBlue = isBlue;
  // The name is kept as text, so rewriting the question in another language still names the person
  // it was asked about, even if the page has moved on.
  m_TruckAsksFor = m_CurrentSurvivor ? m_CurrentSurvivor->GetFullName() : std::string();
  if (m_SelectTruckCG) m_SelectTruckCG->Show();
  WriteTruck();
}

// Writes the dialog from m_IsBlue and m_TruckAsksFor alone. It neither shows nor hides it, so a
// language change can call it while the dialog is closed.
void KT_EvacuationPanel::WriteTruck() {
  m_TruckWritten = true;
  const bool isBlue = m_IsBlue;
  if (m_TruckNameTxt) m_TruckNameTxt->SetText(L(isBlue ? "BLUE_TRUCK" : "RED_TRUCK"));
  if (m_TruckIcon) m_TruckIcon->color = isBlue ? kBlue : kRed;
  if (m_AllowTxt) m_AllowTxt->SetText(L(isBlue ? "BASE_EVACUATION_SORT_ANY" : "RULES_FEMALE_NAME"));
  if (m_AllocationTxt)
    m_AllocationTxt->SetText(Format(L("BASE_EVACUATION_NPC_DISTRIBUTE"), "<color=orange>" + m_TruckAsksFor + "</color>"));
}

// Only hides the dialog; its texts, the chosen truck and the seats taken stay as they are.
void KT_EvacuationPanel::HideTruck() {
  if (m_SelectTruckCG) m_SelectTruckCG->Hide();
}

// A truck can be chosen while it has a free seat: with 5 seats the button goes dead once the fifth
// is taken, and a truck with no seats is never enabled. Has to be called after every change of the
// counts.
void KT_EvacuationPanel::CheckTruckState() {
  if (m_BuleTruck) m_BuleTruck->SetInteractable(m_CurrentBlueCount < m_BlueCount);
  if (m_RedTruck) m_RedTruck->SetInteractable(m_CurrentRedCount < m_RedCount);
}

// Puts the current survivor in the truck chosen by SetTruck. `taken` refers to that truck's own
// counter, so raising it below changes the member itself.
void KT_EvacuationPanel::Accept() {
  // A truck without a free seat or a page without a survivor takes nobody.
  int& taken = m_IsBlue ? m_CurrentBlueCount : m_CurrentRedCount;
  const int seats = m_IsBlue ? m_BlueCount : m_RedCount;
  // The button's state alone isn't relied on: the seat and the survivor are checked again when the
  // question is answered.
  if (!m_CurrentSurvivor || taken >= seats) {
    HideTruck();
    return;
  }
  auto& icons = m_IsBlue ? m_BlueTruckPeople : m_RedTruckPeople;
  // The count before the increase is the index of the next free icon: with 3 taken, icon 3, the
  // fourth, turns white. A truck with more seats than icons goes on filling without one.
  if (taken < static_cast<int>(icons.size()) && icons[taken]) icons[taken]->color = kWhite;
  ++taken;
  // The seat is already counted by the time BaseManager is told, so anything that call sets off
  // finds the new number.
  if (BaseManager* base = BaseManager::Instance()) base->LoadTruck(m_CurrentSurvivor.get(), m_IsBlue);
  CheckTruckState();
  HideTruck();
}

// Ends the evacuation whether or not the trucks are full. BaseManager closes it first, then the
// player can move again, the bed is shown and the panel goes away.
void KT_EvacuationPanel::Finish() {
  DayManager* days = DayManager::Instance();
  // Only on day 5 does finishing also enable the tablet's tab with index 3.
  if (days && days->Day() == 5) GameEvents::Get().TabletTabInteractable.Invoke(3, true);
  if (BaseManager* base = BaseManager::Instance()) base->FinishEvacuation();
  if (KT_CharacterMovement* body = KT_CharacterMovement::Instance()) body->SetCanMove(true);
  if (KT_CharacterFP* fp = KT_CharacterFP::Instance()) fp->Resume();
  if (days) days->ShowBed();
  // Hides the panel directly instead of waiting for EvacuationShown; if that event comes with
  // false afterwards, the listener's check against IsShown ignores it.
  SetActive(false);
}

}  // namespace KT
