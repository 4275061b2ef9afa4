/*
 * Runs the tablet tab where the player checks a survivor and decides where to send them. Build
 * creates the widgets once in three columns: papers and vitals, the list of marks, and the
 * decision. After that, SetSurvivor fills them and subscribes to the survivor's mark events, each
 * of which leads through Render to Relayout. A tap on a destination goes through SetCurrentButton
 * to the question card, and SendSurvivor carries out the choice and closes the tablet. Events can
 * arrive before Build, so their handlers check m_Built or the widget they touch, and what must
 * survive until then is kept in members.
 */
#include "ui/tablet/KT_TabletInspectionPanel.h"

#include <algorithm>
#include <cstdio>

#include "base/BaseManager.h"
#include "core/DayManager.h"
#include "core/KT_GameHelper.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/text/string_table.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text/rich_text.h"
#include "platform/ui/widgets/label.h"
#include "platform/ui/widgets/scroll_list.h"
#include "platform/ui/widgets/ui_image.h"
#include "services/AudioManager.h"
#include "survivors/KT_Survivor.h"
#include "survivors/SurvivorManager.h"
#include "ui/KT_TabletPanel.h"
#include "ui/tablet/KT_SymptomButton.h"
#include "ui/tablet/KT_TabletStyle.h"
#include "ui/tablet/KT_UIButton.h"
#include "ui/KT_LocalizedText.h"

namespace KT {
namespace {

using tablet_ui::Box;
using tablet_ui::Inset;
using tablet_ui::PlaceTopLeft;
using tablet_ui::Text;

// How long a refusal's notice is asked to stay.
constexpr float kNoticeSeconds = 3.0f;
// Heights and gaps of the marks list, used by Relayout. A section with two marks is 48 + 4 + 2 *
// (44 + 4) = 148 tall, and the next one starts 14 below it.
constexpr float kSectionTitle = 48, kItem = 44, kItemGap = 4, kSectionGap = 14;

// Indexed by destination, in the same order as the buttons made in BuildDecision; ShowQuestion
// looks up the caption with the selected button's index.
const char* const kCaptionKeys[3] = {"INSPECTION_CHECKBOX_QURANTINE", "INSPECTION_CHECKBOX_LIQUIDATION",
                                     "INSPECTION_CHECKBOX_SURVIVOR_BLOCK"};
// Indexed by category. Render uses the enumeration's value as the index while BuildMarks uses the
// position in kTypes, so these tables and m_Sections must all keep the enumeration's order.
const char* const kTitleFormats[3] = {"{0}<color=green>({1})</color>", "{0}<color=orange>({1})</color>",
                                      "{0}<color=red>({1})</color>"};
const SymptomType kTypes[3] = {SymptomType::NotInfector, SymptomType::PossibleInfector, SymptomType::DefiniteInfector};
const int kCounts[3] = {NotInfectorCount, PossibleInfectorCount, DefiniteInfectorCount};

void Click() {
  if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound("ButtonClick");
}

// Replaces the first occurrence of each tag and leaves the text alone where a tag is missing.
// "{0}<color=green>({1})</color>" with "Sick" and "2" gives "Sick<color=green>(2)</color>".
std::string Format(std::string format, const std::string& a, const std::string& b) {
  auto put = [&format](const std::string& tag, const std::string& value) {
    if (size_t at = format.find(tag); at != std::string::npos) format.replace(at, tag.size(), value);
  };
  put("{0}", a);
  put("{1}", b);
  return format;
}

template <class E>
std::vector<int> Ints(const std::vector<E>& list) {
  // Turns any of the three sign enumerations into plain numbers, so that a single Render can serve
  // them all.
  std::vector<int> out;
  for (E e : list) out.push_back(static_cast<int>(e));
  return out;
}

// A caption over a value on the papers.
bg::Label* Field(bg::Transform* parent, const std::string& name, const char* key, glm::vec2 at, float width) {
  // The caption is bound to its key, while the value starts empty and is written by SetSurvivor.
  // Together they take 26 + 38 = 64 units, which fits the 70 between rows on the papers.
  const KT_TabletStyle& style = KT_TabletStyle::Get();
  auto* caption = KT_LocalizedText::Bind(Text(parent, name + "Caption", "", 20, bg::TextAlign::LowerLeft,
                       style.inkDim, true), key);
  PlaceTopLeft(bg::RectOf(caption), at, {width, 26});
  auto* value = Text(parent, name, "", 30, bg::TextAlign::MiddleLeft, style.ink);
  PlaceTopLeft(bg::RectOf(value), at + glm::vec2(0, 26), {width, 38});
  return value;
}

// A small padlock on a locked destination.
bg::GameObject* Padlock(bg::Transform* parent) {
  const KT_TabletStyle& style = KT_TabletStyle::Get();
  auto* lock = Box(parent, "Lock", glm::vec4(0), 0);
  bg::RectOf(lock)->Place({1, 0.5f}, {34, 40}, {-24, 0}, glm::vec2(1, 0.5f));
  // The shackle is an outlined box without a fill. At 26 tall over a body of 22 in a frame of 40
  // it overlaps the body by 8, so its lower edge is hidden and only the arch shows.
  auto* shackle = Box(lock->transform(), "Shackle", glm::vec4(0), 9);
  shackle->outlineWidth = 5;
  shackle->outlineColor = style.textDim;
  bg::RectOf(shackle)->Place({0.5f, 1}, {22, 26}, {0, 0}, glm::vec2(0.5f, 1));
  auto* body = Box(lock->transform(), "Body", style.textDim, 4);
  bg::RectOf(body)->Place({0.5f, 0}, {32, 22}, {0, 0}, glm::vec2(0.5f, 0));
  return lock->gameObject();
}

}  // namespace

KT_TabletInspectionPanel::KT_TabletInspectionPanel() {
  // SetActive relies on this being tab 0 when it looks for a hint on the tab's button.
  m_TabIndex = 0;
  m_TitleKey = "TABLET_TAB_INSPECTION";
}

// The listeners are in place before the page is built, so each handler must cope with missing
// widgets.
void KT_TabletInspectionPanel::Awake() {
  GameEvents& events = GameEvents::Get();
  m_Listeners.Listen(events.TentsBedCountChange, [this](int bed) { SetBlock(bed); });
  m_Listeners.Listen(events.BlockSurvivorChange, [this](int block, int bed) { SetBlock(block, bed); });
  m_Listeners.Listen(events.QuarantineSurvivorChange, [this](int count) { SetQuarantine(count); });
  // The captions keep their keys; the papers, the marks' titles and the question are written again.
  m_Listeners.Listen(bg::StringTables::onLanguageChanged(), [this] {
    if (m_Built) SetSurvivor(m_CurrentSurvivor.get());
  });
  m_Listeners.Listen(events.NextOneInteractable, [this](bool on) {
    // The state is stored as well as applied: if the event comes before Build, BuildDecision gives
    // it to the new button.
    m_NextInteractable = on;
    if (m_NextBtn) m_NextBtn->SetInteractable(on);
  });
}

// The handlers capture this, and a survivor can outlive the panel, so both the game events and the
// survivor's own events must be let go here.
void KT_TabletInspectionPanel::OnDestroy() {
  m_Listeners.Clear();
  Unsubscribe();
}

// m_Built is set only after all three columns exist, because it is what allows SetSurvivor, Render
// and UpdateSurvivor to touch the widgets. The closing SetSurvivor call shows a survivor who was
// set before the page was built, or the empty state.
void KT_TabletInspectionPanel::Build(bg::RectTransform* page) {
  BuildPapers(page->transform());
  BuildMarks(page->transform());
  BuildDecision(page->transform());
  m_Built = true;
  // On the first day only the Quarantine can be chosen until someone is held there.
  m_FirstDayLock = KT_GameHelper::DelayEvent(1.0f, [this] {
    DayManager* day = DayManager::Instance();
    // The count is read when the timer fires, not when the page is built. If either manager is
    // missing, nothing is locked. SetQuarantine undoes the lock, and cancels this timer when
    // someone is held before it fires.
    if (day && day->Day() == 1 && BaseManager::Instance() && BaseManager::Instance()->QuarantineSurvivorCount() == 0) {
      m_UIButtons[Liquidation]->SetInteractable(false);
      m_UIButtons[Block]->SetInteractable(false);
      m_Locks[Liquidation]->SetActive(true);
      m_Locks[Block]->SetActive(true);
    }
  }, this);
  SetSurvivor(m_CurrentSurvivor.get());
}

// Creates the left column with empty values; the texts come later from SetSurvivor and
// UpdateSurvivor.
void KT_TabletInspectionPanel::BuildPapers(bg::Transform* page) {
  const KT_TabletStyle& style = KT_TabletStyle::Get();
  auto* papers = Box(page, "Papers", style.card, 20);
  PlaceTopLeft(bg::RectOf(papers), {0, 0}, {560, 600});
  bg::Transform* p = papers->transform();
  m_FullNameTxt = Text(p, "PapersFullName", "", 36, bg::TextAlign::MiddleLeft, style.ink, true);
  PlaceTopLeft(bg::RectOf(m_FullNameTxt.get()), {24, 14}, {512, 48});
  auto* rule = Box(p, "Rule", style.inkDim, 0);
  PlaceTopLeft(bg::RectOf(rule), {24, 66}, {512, 2});
  auto* frame = Box(p, "PhotoFrame", style.inkDim, 10);
  PlaceTopLeft(bg::RectOf(frame), {24, 82}, {272, 272});
  m_HeadPhotoImg = Box(frame->transform(), "HeadPhoto", glm::vec4(1), 8);
  bg::RectOf(m_HeadPhotoImg.get())->Stretch(4);
  m_NameTxt = Field(p, "PapersName", "PAPERS_NAME", {316, 82}, 220);
  m_SurnameTxt = Field(p, "PapersSurname", "PAPERS_SURNAME", {316, 152}, 220);
  m_SexTxt = Field(p, "PapersSex", "PAPERS_SEX", {316, 222}, 220);
  m_AgeTxt = Field(p, "PapersAge", "PAPERS_AGE", {316, 292}, 220);
  m_CityTxt = Field(p, "PapersCity", "PAPERS_CITY", {24, 376}, 512);
  m_StreetTxt = Field(p, "PapersStreet", "PAPERS_STREET", {24, 446}, 512);
  auto* stamp = KT_LocalizedText::Bind(Text(p, "Stamp", "", 22, bg::TextAlign::MiddleRight,
                     glm::vec4(0.55f, 0.42f, 0.24f, 1), true), "PAPERS_STAMP");
  PlaceTopLeft(bg::RectOf(stamp), {24, 540}, {512, 40});

  // The vitals, as the multitool measured them.
  const char* keys[2] = {"INSPECTION_TEMPERATURE", "INSPECTION_PULSE"};
  const char* units[2] = {"\u00B0C", "INSPECTION_PULSE_UNIT"};
  for (int i = 0; i < 2; ++i) {
    auto* box = Box(page, i == 0 ? "Temperature" : "Pulse", style.cardDark, 20);
    PlaceTopLeft(bg::RectOf(box), {i * 290.0f, 620}, {270, 250});
    auto* caption = KT_LocalizedText::Bind(Text(box->transform(), "Caption", "", 26,
                         bg::TextAlign::MiddleLeft, style.textDim, true), keys[i]);
    PlaceTopLeft(bg::RectOf(caption), {20, 14}, {230, 40});
    // These starting values are the same ones UpdateSurvivor writes when there is no survivor.
    auto* value = Text(box->transform(), "Value", i == 0 ? "0.0" : "0", 72, bg::TextAlign::MiddleLeft, style.text, true);
    PlaceTopLeft(bg::RectOf(value), {20, 62}, {160, 96});
    auto* unit = KT_LocalizedText::Bind(Text(box->transform(), "Unit", "", 28, bg::TextAlign::LowerLeft,
                      style.textDim), units[i]);
    PlaceTopLeft(bg::RectOf(unit), {184, 96}, {70, 50});
    auto* note = KT_LocalizedText::Bind(Text(box->transform(), "Note", "", 21,
                      bg::TextAlign::MiddleLeft, style.textDim, false, true), "INSPECTION_NOT_MEASURED");
    PlaceTopLeft(bg::RectOf(note), {20, 172}, {230, 60});
    (i == 0 ? m_TemperatureTxt : m_PulseTxt) = value;
    (i == 0 ? m_TemperatureNote : m_PulseNote) = note;
  }

  // The cover while nobody stands at the check.
  auto* mask = Box(page, "InspectionCover", style.cardDark, 20);
  // The cover spans papers and vitals together, 600 + 20 + 250 = 870, and takes the taps meant for
  // what lies under it. It is created last so that it lies over them.
  mask->raycastTarget = true;
  PlaceTopLeft(bg::RectOf(mask), {0, 0}, {560, 870});
  auto* maskText = KT_LocalizedText::Bind(Text(mask->transform(), "Caption", "", 34,
                        bg::TextAlign::MiddleCenter, style.textDim, true, true), "TABLET_NO_SURVIVOR");
  bg::RectOf(maskText)->Stretch(40);
  m_MaskObj = mask->gameObject();
}

// Creates one hidden row for every sign of every category. Later changes only switch rows on and
// off and move them, so no widgets are created or destroyed while the player works.
void KT_TabletInspectionPanel::BuildMarks(bg::Transform* page) {
  const KT_TabletStyle& style = KT_TabletStyle::Get();
  auto* card = Box(page, "Marks", style.cardDark, 20);
  PlaceTopLeft(bg::RectOf(card), {580, 0}, {600, 870});
  auto* title = KT_LocalizedText::Bind(Text(card->transform(), "Title", "", 30,
                     bg::TextAlign::MiddleLeft, style.text, true), "INSPECTION_MARKS");
  PlaceTopLeft(bg::RectOf(title), {24, 14}, {552, 48});

  auto* view = Box(card->transform(), "MarksList", glm::vec4(0), 0);
  view->raycastTarget = true;
  PlaceTopLeft(bg::RectOf(view), {16, 72}, {568, 782});
  auto* list = view->gameObject()->AddComponent<bg::ScrollList>();
  auto* content = bg::GameObject::Create("Content", view->transform());
  m_MarksContent = bg::RectOf(content->AddComponent<bg::RectTransform>());
  // Anchored and pivoted at the top, the content keeps its upper edge in place and grows downwards
  // when Relayout sets its height.
  m_MarksContent->SetAnchors({0, 1}, {1, 1});
  m_MarksContent->SetPivot({0.5f, 1});
  m_MarksContent->SetSizeDelta({0, 10});
  list->content = m_MarksContent.get();

  for (int c = 0; c < 3; ++c) {
    Section& s = m_Sections[c];
    const SymptomType type = kTypes[c];
    auto* part = bg::GameObject::Create(c == 0 ? "SickPart" : c == 1 ? "SickOrVirusPart" : "VirusPart", content->transform());
    bg::RectOf(part->AddComponent<bg::RectTransform>());
    s.part = part;
    s.title = Text(part->transform(), "Title", "", 28, bg::TextAlign::MiddleLeft, style.text, true);
    PlaceTopLeft(bg::RectOf(s.title.get()), {8, 0}, {552, kSectionTitle});
    for (int i = 0; i < kCounts[c]; ++i) {
      auto* row = Box(part->transform(), "Item_" + KT_SymptomButton::SignName(type, i), style.screen, 10);
      PlaceTopLeft(bg::RectOf(row), {0, 0}, {568, kItem});
      auto* badge = Text(row->transform(), "Badge", KT_SymptomButton::Badge(type), 26, bg::TextAlign::MiddleCenter,
                         style.Category(type), true);
      bg::RectOf(badge)->Place({0, 0.5f}, {40, 40}, {8, 0}, glm::vec2(0, 0.5f));
      auto* name = KT_LocalizedText::Bind(Text(row->transform(), "Name", "", 26,
                        bg::TextAlign::MiddleLeft, style.text), KT_SymptomButton::SignKey(type, i));
      Inset(bg::RectOf(name), 56, 2, 12, 2);
      row->gameObject()->SetActive(false);
      // A row's position in this vector is the sign's enumeration value; Render depends on that,
      // so rows must be added in order and without gaps.
      s.items.push_back(row->gameObject());
    }
    part->SetActive(false);
  }
  // This note belongs to the card rather than the scrolled content, so it stays put and does not
  // count towards the list's height.
  auto* none = KT_LocalizedText::Bind(Text(card->transform(), "NoMarks", "", 26,
                    bg::TextAlign::MiddleCenter, style.textDim, false, true), "INSPECTION_NO_MARKS");
  PlaceTopLeft(bg::RectOf(none), {40, 300}, {520, 160});
  m_NoMarks = none->gameObject();
}

// Builds the right column from top to bottom: occupancy, three destinations, the question, then
// Send and Call next.
void KT_TabletInspectionPanel::BuildDecision(bg::Transform* page) {
  const KT_TabletStyle& style = KT_TabletStyle::Get();
  const float x = 1200, w = 608;
  auto* occupancy = Box(page, "Occupancy", style.cardDark, 20);
  PlaceTopLeft(bg::RectOf(occupancy), {x, 0}, {w, 120});
  const char* keys[2] = {"INSPECTION_QUARANTINE", "INSPECTION_BLOCK"};
  for (int i = 0; i < 2; ++i) {
    auto* caption = KT_LocalizedText::Bind(Text(occupancy->transform(), i == 0 ? "QuarantineCaption" : "BlockCaption", "",
                                                24, bg::TextAlign::MiddleLeft, style.textDim, true),
                                           keys[i]);
    PlaceTopLeft(bg::RectOf(caption), {24 + i * 300.0f, 12}, {260, 40});
    // The counts start empty on purpose: ShowOccupancy takes an empty text to mean that no event
    // has filled the label yet.
    auto* value = Text(occupancy->transform(), i == 0 ? "QuarantineCount" : "BlockCount", "", 40,
                       bg::TextAlign::MiddleLeft, style.text, true);
    PlaceTopLeft(bg::RectOf(value), {24 + i * 300.0f, 54}, {260, 54});
    (i == 0 ? m_QuarantineTxt : m_BlockTxt) = value;
  }

  const char* names[3] = {"DestQuarantine", "DestLiquidation", "DestBlock"};
  for (int i = 0; i < 3; ++i) {
    // The index given to the button is what SetCurrentButton later stores as the chosen
    // destination, so it must match the destination constants.
    KT_UIButton* b = KT_LocalizedText::BindCaption(KT_UIButton::Create(page, names[i], "", i), kCaptionKeys[i]);
    // The buttons stand at 140, 248 and 356, each 96 tall with a gap of 12. The last one ends at
    // 452, above the question card at 470.
    PlaceTopLeft(bg::RectOf(b), {x, 140 + i * 108.0f}, {w, 96});
    Inset(bg::RectOf(b->Caption()), 24, 8, 80, 8);
    b->Caption()->settings.fontSize = 34;
    b->m_NormalCol = style.text;
    b->m_SelectCol = style.accent;
    b->m_DisableCol = style.locked;
    m_Locks[i] = Padlock(b->transform());
    m_Locks[i]->SetActive(false);
    b->AddListener([this, b] {
      Click();
      SetCurrentButton(b);
    });
    // A tap on a locked destination explains why it is refused instead of doing nothing.
    b->SetLockedTap([this] {
      Click();
      Refuse("INSPECTION_LOCKED_FIRST_DAY");
    });
    m_UIButtons[i] = b;
  }

  auto* question = Box(page, "SendCard", style.card, 16);
  PlaceTopLeft(bg::RectOf(question), {x, 470}, {w, 110});
  m_SendTxt = Text(question->transform(), "SendText", "", 28, bg::TextAlign::MiddleCenter, style.ink, false, true);
  bg::RectOf(m_SendTxt.get())->Stretch(14);
  m_SendCard = question->gameObject();
  m_SendCard->SetActive(false);

  // Send and Call next carry index -1, as they are not destinations.
  m_SendBtn = KT_LocalizedText::BindCaption(KT_UIButton::Create(page, "SendButton", "", -1), "INSPECTION_SEND");
  PlaceTopLeft(bg::RectOf(m_SendBtn.get()), {x, 596}, {w, 110});
  if (auto* face = m_SendBtn->gameObject()->GetComponent<bg::UiImage>()) face->color = style.accent;
  m_SendBtn->m_NormalCol = style.ink;
  m_SendBtn->Caption()->settings.fontSize = 40;
  m_SendBtn->AddListener([this] { SendSurvivor(); });

  m_NextBtn = KT_LocalizedText::BindCaption(KT_UIButton::Create(page, "CallNextButton", "", -1), "INSPECTION_CALL_NEXT");
  PlaceTopLeft(bg::RectOf(m_NextBtn.get()), {x, 740}, {w, 110});
  m_NextBtn->m_NormalCol = style.text;
  m_NextBtn->m_DisableCol = style.locked;
  m_NextBtn->AddListener([this] {
    Click();
    CallNext();
  });
  // Applies the state kept from any event that came before the button existed.
  m_NextBtn->SetInteractable(m_NextInteractable);
  m_NextBtn->SetLockedTap([this] {
    Click();
    // The reason is chosen at the moment of the tap: with a survivor present the decision comes
    // first, otherwise nobody is waiting.
    Refuse(m_CurrentSurvivor ? "INSPECTION_DECIDE_FIRST" : "INSPECTION_NOBODY_WAITING");
  });
}

void KT_TabletInspectionPanel::Refuse(const char* key) {
  GameEvents::Get().Notice.Invoke(KT_GameHelper::GetLocalizedText(key), kNoticeSeconds);
}

// Returns null for an index outside the three destinations, and also while the buttons have not
// been built.
KT_UIButton* KT_TabletInspectionPanel::DestinationButton(int index) const {
  return index >= 0 && index < 3 ? m_UIButtons[index].get() : nullptr;
}

void KT_TabletInspectionPanel::ShowOccupancy() {
  // The labels follow the registry's events; until the first one they show the registry as it is.
  BaseManager* base = BaseManager::Instance();
  if (!base) return;
  // Fills the label only once; afterwards it is no longer empty and SetQuarantine keeps it
  // current. The "/4" is plain text here and there, while SendSurvivor checks QuarantinePlaces, so
  // a change of capacity must touch all three.
  if (m_QuarantineTxt->text.empty()) m_QuarantineTxt->SetText("<color=green>" + std::to_string(base->QuarantineSurvivorCount()) + "</color>/4");
  if (m_BlockTxt->text.empty()) SetBlock(base->BlockSurvivorCount(), base->TentsBedCount());
}

// Opening the tab fills the occupancy labels if needed. On day 1 at step 5 it also starts the
// guide, which points at Quarantine first and, once that is chosen, at Send. Outside that moment,
// or before Build, the rest is skipped.
void KT_TabletInspectionPanel::SetActive(bool isActive) {
  KT_TabletPartPanel::SetActive(isActive);
  if (isActive && m_Built) ShowOccupancy();
  DayManager* day = DayManager::Instance();
  if (!isActive || !day || day->Day() != 1 || day->DayStep() != 5 || !m_Built) return;
  KT_TabletPanel* tablet = KT_TabletPanel::Instance();
  // Only a hint on this tab's own button is cleared, since opening the tab has fulfilled it; a
  // hint pointing elsewhere is left alone.
  if (tablet && tablet->HintTarget() == bg::RectOf(tablet->TabButton(0))) tablet->ClearHint();
  // Cancelling first keeps a quick close and reopen from leaving two timers running.
  m_HintTimer.Cancel();
  m_HintTimer = KT_GameHelper::DelayEvent(0.1f, [this, tablet] {
    // Checked when the timer fires, because the survivor or the choice may have changed since. If
    // Quarantine is already chosen there is nothing left to point at.
    if (!tablet || !m_CurrentSurvivor || m_SelectIndex == Quarantine) return;
    m_GuidingSend = true;
    tablet->Hint(bg::RectOf(m_UIButtons[Quarantine].get()), 140);
  }, this);
}

// Works as a toggle with at most one destination chosen. The old button is always deselected
// first; a null button or a second tap on the same one then clears the choice and hides the
// question. For example, tapping Block twice ends with m_SelectIndex at -1.
void KT_TabletInspectionPanel::SetCurrentButton(KT_UIButton* button) {
  if (KT_UIButton* old = m_CurrentButton.get()) old->Deselect();
  if (!button || button == m_CurrentButton.get()) {
    m_CurrentButton = nullptr;
    m_SelectIndex = -1;
    if (m_SendCard) m_SendCard->SetActive(false);
    return;
  }
  m_CurrentButton = button;
  m_SelectIndex = button->Index();
  button->Select();
  ShowQuestion();
  // The guide of the first day moves on from the destination to Send.
  if (m_GuidingSend && m_SelectIndex == Quarantine) {
    m_GuidingSend = false;
    if (KT_TabletPanel* tablet = KT_TabletPanel::Instance()) tablet->Hint(bg::RectOf(m_SendBtn.get()), 80);
  }
}

// Writes the question from the current survivor and destination and shows the card. Without a
// survivor the name is left blank; SetSurvivor calls this again when one arrives while a
// destination is still chosen.
void KT_TabletInspectionPanel::ShowQuestion() {
  const std::string name = m_CurrentSurvivor ? m_CurrentSurvivor->GetFullName() : "";
  const std::string caption =
      m_SelectIndex >= 0 && m_SelectIndex < 3 ? KT_GameHelper::GetLocalizedText(kCaptionKeys[m_SelectIndex]) : "";
  m_SendTxt->SetText("<b>" + KT_GameHelper::GetLocalizedText("INSPECTION_TOOLTIP_SEND") + "</b> <color=#8C6A3D>" + name +
                     "</color> <b>" + KT_GameHelper::GetLocalizedText("INSPECTION_TOOLTIP_TO") + " " + caption + "?</b>");
  m_SendCard->SetActive(true);
}

// Returns true only when the survivor was really sent. The checks run in order, survivor,
// destination, then free places, and the first that fails decides the notice.
bool KT_TabletInspectionPanel::SendSurvivor() {
  Click();
  KT_Survivor* s = m_CurrentSurvivor.get();
  // Refusals change nothing: the survivor, the choice and the open tablet all stay.
  if (!s) {
    Refuse("TABLET_NO_SURVIVOR");
    return false;
  }
  if (m_SelectIndex < 0 || m_SelectIndex > 2) {
    Refuse("INSPECTION_CHOOSE_DESTINATION");
    return false;
  }
  BaseManager* base = BaseManager::Instance();
  // Only Quarantine has a limit here. The Block may go over its beds, which SetBlock shows in red.
  // Without a BaseManager the limit is not checked.
  if (m_SelectIndex == Quarantine && base && base->QuarantineSurvivorCount() >= QuarantinePlaces) {
    Refuse("INSPECTION_QUARANTINE_FULL");
    return false;
  }
  // The reference is tested again after the move, so SurvivorExit is not called if it has become
  // empty by then.
  bg::Ref<KT_Survivor> keep(s);
  switch (m_SelectIndex) {
    case Block: s->MoveToBlock(); break;
    case Liquidation: s->MoveToLiquidation(); break;
    // The index is already known to be in range, so the default case can only be Quarantine.
    default: s->MoveToQuarantine(); break;
  }
  // The tab lets go of the survivor's events before the exit, so later changes to the marks no
  // longer reach it.
  Unsubscribe();
  if (keep)
    if (SurvivorManager* manager = SurvivorManager::Instance()) manager->SurvivorExit(keep.get());
  // Clearing the choice means the next survivor needs a decision of their own.
  SetCurrentButton(nullptr);
  KT_TabletPanel* tablet = KT_TabletPanel::Instance();
  if (tablet) {
    tablet->ClearHint();
    tablet->Close();
  }
  return true;
}

bool KT_TabletInspectionPanel::CallNext() {
  SurvivorManager* manager = SurvivorManager::Instance();
  // This check also covers callers that do not go through the button, whose own lock would have
  // stopped the tap.
  if (!m_NextInteractable || !manager) return false;
  manager->NextSurvivor();
  // The player watches the survivor walk up.
  if (KT_TabletPanel* tablet = KT_TabletPanel::Instance()) tablet->Close();
  return true;
}

// Can be called repeatedly: with nobody subscribed, or when the survivor no longer exists, only
// the pointer is reset. The tokens matter only while m_Subscribed is set.
void KT_TabletInspectionPanel::Unsubscribe() {
  if (KT_Survivor* old = m_Subscribed.get()) {
    old->ChangeNot.Unsubscribe(m_NotToken);
    old->ChangePossible.Unsubscribe(m_PossibleToken);
    old->ChangeDefinite.Unsubscribe(m_DefiniteToken);
  }
  m_Subscribed = nullptr;
}

// The cover and the photo are switched in opposite directions, so one of them is always the
// visible one.
void KT_TabletInspectionPanel::ShowPapers(bool shown) {
  if (m_MaskObj) m_MaskObj->SetActive(!shown);
  if (m_HeadPhotoImg) m_HeadPhotoImg->gameObject()->SetActive(shown);
}

// Shows a survivor, or the empty state for null. It also runs again for the same survivor when the
// language changes, so every step must bear repeating. Before Build the survivor is only
// remembered.
void KT_TabletInspectionPanel::SetSurvivor(KT_Survivor* survivor) {
  m_CurrentSurvivor = survivor;
  if (!m_Built) return;
  if (!survivor) {
    for (Section& s : m_Sections) s.part->SetActive(false);
    ShowPapers(false);
    for (auto* label : {&m_FullNameTxt, &m_NameTxt, &m_SurnameTxt, &m_SexTxt, &m_AgeTxt, &m_CityTxt, &m_StreetTxt})
      (*label)->SetText("");
    m_HeadPhotoImg->texture = nullptr;
    UpdateSurvivor();
    m_SendCard->SetActive(false);
    // Runs after the sections are hidden, so the list shrinks to its minimum height and the "no
    // marks" note goes away too.
    Relayout();
    return;
  }
  // A survivor who left the check some other way keeps no hold on this tab.
  if (m_Subscribed.get() != survivor) Unsubscribe();
  ShowPapers(true);
  m_FullNameTxt->SetText(survivor->GetFullName());
  m_NameTxt->SetText(survivor->GetName());
  m_SurnameTxt->SetText(survivor->GetSurname());
  m_SexTxt->SetText(KT_GameHelper::GetLocalizedText(survivor->Sex() == Sex::Female ? "PAPERS_FEMALE" : "PAPERS_MALE"));
  m_AgeTxt->SetText(survivor->GetAge());
  m_CityTxt->SetText(survivor->GetCity());
  m_StreetTxt->SetText(survivor->GetStreet());
  m_HeadPhotoImg->texture = tablet_ui::PhotoTexture(survivor->GetHeadPhoto());
  UpdateSurvivor();
  // Marks the survivor already carries are shown from their lists, since the subscriptions below
  // report only later changes.
  ChangeNotInfectorInit(survivor->MarkNotInfectors());
  ChangePossibleInfectorInit(survivor->MarkPossibleInfectors());
  ChangeDefiniteInfectorInit(survivor->MarkDefiniteInfectors());
  // Skipped when this survivor is already subscribed; otherwise each repeat would add another set
  // of handlers and draw every change several times.
  if (!m_Subscribed) {
    m_NotToken = survivor->ChangeNot.Subscribe([this](const std::vector<NotInfector>& l) { ChangeNotInfector(l); });
    m_PossibleToken =
        survivor->ChangePossible.Subscribe([this](const std::vector<PossibleInfector>& l) { ChangePossibleInfector(l); });
    m_DefiniteToken =
        survivor->ChangeDefinite.Subscribe([this](const std::vector<DefiniteInfector>& l) { ChangeDefiniteInfector(l); });
    m_Subscribed = survivor;
  }
  // A destination chosen earlier stays chosen, so the question must be rewritten with this
  // survivor's name or in the new language.
  if (m_CurrentButton) ShowQuestion();
}

// Refreshes only the vitals. One flag, IsCheckTemperature, decides for both temperature and pulse
// whether they count as measured; until then the values are dimmed and the notes stay visible.
void KT_TabletInspectionPanel::UpdateSurvivor() {
  if (!m_Built) return;
  KT_Survivor* s = m_CurrentSurvivor.get();
  const bool measured = s && s->IsCheckTemperature();
  m_TemperatureTxt->SetText(s ? s->GetTemperature() : "0.0");
  m_PulseTxt->SetText(s ? s->GetPulse() : "0");
  const KT_TabletStyle& style = KT_TabletStyle::Get();
  m_TemperatureTxt->color = measured ? style.text : style.textDim;
  m_PulseTxt->color = measured ? style.text : style.textDim;
  m_TemperatureNote->gameObject()->SetActive(!measured);
  m_PulseNote->gameObject()->SetActive(!measured);
}

// The Init variants also select the matching buttons in the symptom guide before drawing the list.
// The plain Change handlers, used for the survivor's events, only redraw this tab.
void KT_TabletInspectionPanel::ChangeNotInfectorInit(const std::vector<NotInfector>& list) {
  if (KT_TabletPanel* tablet = KT_TabletPanel::Instance())
    for (NotInfector v : list) tablet->SelectButton(SymptomType::NotInfector, static_cast<int>(v));
  ChangeNotInfector(list);
}
void KT_TabletInspectionPanel::ChangePossibleInfectorInit(const std::vector<PossibleInfector>& list) {
  if (KT_TabletPanel* tablet = KT_TabletPanel::Instance())
    for (PossibleInfector v : list) tablet->SelectButton(SymptomType::PossibleInfector, static_cast<int>(v));
  ChangePossibleInfector(list);
}
void KT_TabletInspectionPanel::ChangeDefiniteInfectorInit(const std::vector<DefiniteInfector>& list) {
  if (KT_TabletPanel* tablet = KT_TabletPanel::Instance())
    for (DefiniteInfector v : list) tablet->SelectButton(SymptomType::DefiniteInfector, static_cast<int>(v));
  ChangeDefiniteInfector(list);
}
void KT_TabletInspectionPanel::ChangeNotInfector(const std::vector<NotInfector>& list) {
  Render(SymptomType::NotInfector, Ints(list));
}
void KT_TabletInspectionPanel::ChangePossibleInfector(const std::vector<PossibleInfector>& list) {
  Render(SymptomType::PossibleInfector, Ints(list));
}
void KT_TabletInspectionPanel::ChangeDefiniteInfector(const std::vector<DefiniteInfector>& list) {
  Render(SymptomType::DefiniteInfector, Ints(list));
}

// The list is the category's complete set of marks, not a change to it. With values 0 and 3, rows
// 0 and 3 are shown, all others are hidden and the title counts 2. An empty list hides the whole
// section.
void KT_TabletInspectionPanel::Render(SymptomType type, const std::vector<int>& list) {
  if (!m_Built) return;
  const int c = static_cast<int>(type);
  Section& s = m_Sections[c];
  s.part->SetActive(!list.empty());
  s.title->SetText(Format(kTitleFormats[c], KT_GameHelper::GetLocalizedText(KT_SymptomButton::CategoryKey(type)),
                          std::to_string(list.size())));
  for (int i = 0; i < static_cast<int>(s.items.size()); ++i)
    s.items[i]->SetActive(std::find(list.begin(), list.end(), i) != list.end());
  Relayout();
}

// The sections stack from the top, each as tall as its shown items; the list scrolls over them.
void KT_TabletInspectionPanel::Relayout() {
  // y is the top of the next section. With two marks in the first section and one in the second,
  // they start at 0 and 162, and the content ends up 162 + 100 + 14 = 276 tall.
  float y = 0;
  bool any = false;
  for (Section& s : m_Sections) {
    // activeSelf asks about the object's own switch, so the layout comes out right even while the
    // tab itself is hidden.
    if (!s.part->activeSelf()) continue;
    any = true;
    float inner = kSectionTitle + kItemGap;
    for (auto& item : s.items) {
      if (!item->activeSelf()) continue;
      // Hidden rows take no space, so the shown ones close up without gaps, in the order of their
      // enumeration values.
      PlaceTopLeft(item->GetComponent<bg::RectTransform>(), {0, inner}, {568, kItem});
      inner += kItem + kItemGap;
    }
    PlaceTopLeft(s.part->GetComponent<bg::RectTransform>(), {0, y}, {568, inner});
    y += inner + kSectionGap;
  }
  m_MarksContent->SetSizeDelta({0, std::max(y, 10.0f)});
  // The note is for a survivor without marks; with nobody at the check it stays hidden.
  m_NoMarks->SetActive(!any && m_CurrentSurvivor);
}

// Follows the number held in quarantine, and on the first day also lifts the lock on the other two
// destinations.
void KT_TabletInspectionPanel::SetQuarantine(int count) {
  DayManager* day = DayManager::Instance();
  // Liquidation stands for both buttons here, since the two are locked and unlocked together.
  if (m_Built && day && day->Day() == 1 && !m_UIButtons[Liquidation]->Interactable()) {
    for (int i : {Liquidation, Block}) {
      m_UIButtons[i]->SetInteractable(true);
      m_Locks[i]->SetActive(false);
    }
  }
  // With someone held there is no longer a reason to lock, so the timer started in Build is
  // stopped in case it has not fired yet.
  if (day && day->Day() == 1 && count > 0) m_FirstDayLock.Cancel();
  if (m_QuarantineTxt) m_QuarantineTxt->SetText("<color=green>" + std::to_string(count) + "</color>/4");
}

// This event carries only the beds, so the number of people is fetched from the registry, or taken
// as 0 when there is none.
void KT_TabletInspectionPanel::SetBlock(int bed) {
  SetBlock(BaseManager::Instance() ? BaseManager::Instance()->BlockSurvivorCount() : 0, bed);
}

void KT_TabletInspectionPanel::SetBlock(int block, int bed) {
  if (!m_BlockTxt) return;
  // Red means more people than beds: 5 of 5 is still green, 6 of 5 is red.
  m_BlockTxt->SetText("<color=" + std::string(block > bed ? "red" : "green") + ">" + std::to_string(block) + "</color>/" +
                      std::to_string(bed));
}

// These readers return false or an empty string before Build. The quarantine and block texts come
// with their colour tags, exactly as the labels hold them.
bool KT_TabletInspectionPanel::SendTxtShown() const { return m_SendCard && m_SendCard->activeSelf(); }
std::string KT_TabletInspectionPanel::TemperatureText() const { return m_TemperatureTxt ? m_TemperatureTxt->text : ""; }
std::string KT_TabletInspectionPanel::PulseText() const { return m_PulseTxt ? m_PulseTxt->text : ""; }
std::string KT_TabletInspectionPanel::QuarantineText() const { return m_QuarantineTxt ? m_QuarantineTxt->text : ""; }
std::string KT_TabletInspectionPanel::BlockText() const { return m_BlockTxt ? m_BlockTxt->text : ""; }

// Reads the section's own switch, so the answer reflects the marks even while the tab is closed.
bool KT_TabletInspectionPanel::SectionShown(SymptomType type) const {
  const Section& s = m_Sections[static_cast<int>(type)];
  return s.part && s.part->activeSelf();
}

int KT_TabletInspectionPanel::ItemsShown(SymptomType type) const {
  const Section& s = m_Sections[static_cast<int>(type)];
  // Counts the rows switched on, not the number in the title.
  return static_cast<int>(std::count_if(s.items.begin(), s.items.end(), [](const auto& i) { return i && i->activeSelf(); }));
}

std::string KT_TabletInspectionPanel::SectionTitle(SymptomType type) const {
  const Section& s = m_Sections[static_cast<int>(type)];
  return s.title ? s.title->text : "";
}

BG_REGISTER_COMPONENT(KT_TabletInspectionPanel);

}  // namespace KT
