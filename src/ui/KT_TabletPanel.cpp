/*
 * Builds the tablet's canvas once in Awake, then runs it from three sides: game events, tab panels
 * handed in through AddTab, and controls polled in Update while it is open. A tab's button, page,
 * lock and panel share one index, and SetCurrentBtn is where one page gives way to another. Lock
 * states live in m_Interactable, and ApplyLock copies them to the buttons. Open and Close pair the
 * muting of the player's controls with the fade and slide. Hints use the ring of KT_TutorialPanel,
 * and m_HintTarget decides whether a tap on it still counts.
 */
#include "ui/KT_TabletPanel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/DayManager.h"
#include "core/KT_GameHelper.h"
#include "platform/input/input.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/time/time.h"
#include "platform/text/string_table.h"
#include "platform/ui/canvas.h"
#include "platform/ui/hud/toast.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui.h"
#include "platform/ui/visibility_group.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/label.h"
#include "platform/ui/widgets/scroll_list.h"
#include "platform/ui/widgets/ui_image.h"
#include "services/AudioManager.h"
#include "survivors/KT_Survivor.h"
#include "ui/KT_TutorialPanel.h"
#include "ui/tablet/KT_TabletPartPanel.h"
#include "ui/tablet/KT_TabletStyle.h"
#include "ui/tablet/KT_TabletSymptomsPanel.h"
#include "ui/tablet/KT_UIButton.h"
#include "ui/KT_LocalizedText.h"

namespace KT {
namespace {

// The tablet's own size in canvas units; the canvas is matched so it always fits the screen.
constexpr glm::vec2 kBody{1880, 1040};
constexpr float kTabHeight = 84, kTabWidth = 300, kTabGap = 12, kBezel = 20;

void Click() {
  if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound("ButtonClick");
}

// A small padlock drawn from two shapes: the shackle (an outline) and the body.
bg::GameObject* Padlock(bg::Transform* parent) {
  // A clear holder for both shapes, so switching this one object hides the whole lock. In its 40
  // units of height the shackle takes the top 26 and the body the bottom 22, so they overlap by 8
  // and leave no gap.
  auto* lock = tablet_ui::Box(parent, "Lock", glm::vec4(0), 0);
  bg::RectOf(lock)->Place({0, 0.5f}, {34, 40}, {18, 0}, glm::vec2(0, 0.5f));
  auto* shackle = tablet_ui::Box(lock->transform(), "Shackle", glm::vec4(0), 9);
  shackle->outlineWidth = 5;
  shackle->outlineColor = KT_TabletStyle::Get().textDim;
  bg::RectOf(shackle)->Place({0.5f, 1}, {22, 26}, {0, 0}, glm::vec2(0.5f, 1));
  auto* body = tablet_ui::Box(lock->transform(), "Body", KT_TabletStyle::Get().textDim, 4);
  bg::RectOf(body)->Place({0.5f, 0}, {32, 22}, {0, 0}, glm::vec2(0.5f, 0));
  return lock->gameObject();
}

}  // namespace

// Build reads m_TabKeys and m_SortOrder once, in Awake, so later changes to them have no effect.
// The times, the slide and the muted controls are read again at each Open and Close.
void KT_TabletPanel::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_TabKeys", m_TabKeys);
  v.Field("m_OpenSeconds", m_OpenSeconds);
  v.Field("m_CloseSeconds", m_CloseSeconds);
  v.Field("m_Slide", m_Slide);
  v.Field("m_SortOrder", m_SortOrder);
  v.Field("m_MutedControls", m_MutedControls);
}

// The handlers capture this, so OnDestroy has to clear m_Listeners. Those that touch m_Notice
// check it first, as they are connected before Build makes it.
void KT_TabletPanel::Awake() {
  Singleton::Awake();
  GameEvents& events = GameEvents::Get();
  m_Listeners.Listen(events.NewGameStarted, [this] { NewGame(); });
  m_Listeners.Listen(events.TabletTabInteractable, [this](int tab, bool on) { SetButtonInteractable(tab, on); });
  m_Listeners.Listen(events.AutoSupplyChanged, [this](bool on) { UpdateAutoSupplyUI(on); });
  m_Listeners.Listen(events.SurvivorAtCheck, [this](KT_Survivor* survivor) { SetSurvivor(survivor); });
  // A tool read the survivor for the first time: its page shows the values now.
  m_Listeners.Listen(events.SurvivorMeasured, [this](KT_Survivor*) { UpdateSurvivor(); });
  // The HUD's notice line lies under the open tablet: the tablet repeats notices on its own.
  m_Listeners.Listen(events.Notice, [this](const std::string& text, float seconds) {
    // A notice that comes while the tablet is closed is not stored either, so opening later does
    // not bring it up.
    if (m_Open && m_Notice) ShowNotice(text, "", seconds);
  });
  // The amount travels as a separate tail: only the text before it is looked up as a key, and a
  // language change puts the same tail behind the new text.
  m_Listeners.Listen(events.MoneyNotice, [this](const std::string& text, int money, float seconds) {
    if (m_Open && m_Notice) ShowNotice(text, " " + KT_GameHelper::MoneyFormat(money), seconds);
  });
  m_Listeners.Listen(events.ComposedNotice, [this](const KT_ComposedText& lines, float seconds) {
    if (!m_Open || !m_Notice) return;
    ShowNotice(lines.Text(), "", seconds);
    // Must follow ShowNotice, which empties m_NoticeLines; set earlier, the lines would be lost
    // and a language change could not put them together again.
    m_NoticeLines = lines;
  });
  // The notice it last repeated reads in the language chosen since.
  m_Listeners.Listen(bg::StringTables::onLanguageChanged(), [this] {
    bg::Label* label = m_Notice ? m_Notice->label() : nullptr;
    if (!label || label->text.empty()) return;
    std::string text;
    // Composed lines come first, then a single key with its tail. Text with neither stays as it
    // was shown, since there is nothing to look up.
    if (!m_NoticeLines.empty())
      text = m_NoticeLines.Text();
    else if (!m_NoticeKey.empty())
      text = KT_GameHelper::GetLocalizedText(m_NoticeKey) + m_NoticeTail;
    else
      return;
    // One still up is shown again for the seconds it had left, its box fitted to the new text.
    if (m_Notice->showing())
      m_Notice->Show(text, std::max(0.1f, static_cast<float>(m_NoticeUntil - bg::Time::time)));
    else
      label->text = text;
  });
  Build();
}

// Works the key back from the finished text, so callers need not pass one. The end time lets a
// language change keep the rest of the showing: shown at 20 s for 3 s and switched at 21.5 s, the
// notice gets 1.5 s more.
void KT_TabletPanel::ShowNotice(const std::string& text, const std::string& tail, float seconds) {
  m_NoticeKey = bg::StringTables::KeyOf("Localization", text);
  m_NoticeLines = {};
  m_NoticeTail = tail;
  m_NoticeUntil = bg::Time::time + seconds;
  m_Notice->Show(text + tail, seconds);
}

// Muting is kept in the input system, not here, so a tablet destroyed while open must lift it or
// the player's controls would stay dead. The canvas is an object of its own without a parent and
// needs its own Destroy.
void KT_TabletPanel::OnDestroy() {
  m_Listeners.Clear();
  MuteControls(false);
  if (m_Root) bg::Destroy(m_Root.get());
}

// Runs once, before any panel is added: AddTab relies on the pages and buttons made here.
void KT_TabletPanel::Build() {
  const KT_TabletStyle& style = KT_TabletStyle::Get();
  bg::GameObject* root = bg::GameObject::Create("Tablet");
  m_Root = root;
  auto* canvas = root->AddComponent<bg::Canvas>();
  canvas->sortOrder = m_SortOrder;
  bg::RectOf(canvas)->Stretch();
  m_CG = root->AddComponent<bg::VisibilityGroup>();
  // Hidden until Open, but present, so tabs can build their pages while the tablet is closed.
  m_CG->Hide();

  // The dimmed world behind the tablet; it takes the touches that miss the tablet.
  auto* backdrop = tablet_ui::Box(root->transform(), "TabletBackdrop", {0, 0, 0, 0.55f});
  backdrop->raycastTarget = true;
  bg::RectOf(backdrop)->Stretch();

  auto* body = tablet_ui::Box(root->transform(), "TabletBody", style.bezel, 44);
  body->raycastTarget = true;
  body->outlineWidth = 3;
  body->outlineColor = {1, 1, 1, 0.08f};
  m_Body = bg::RectOf(body);
  // Centred with no offset: this is the resting place that Open slides back to.
  m_Body->Place({0.5f, 0.5f}, kBody);
  auto* screen = tablet_ui::Box(body->transform(), "TabletScreen", style.screen, 26);
  // The bezel takes 20 units on each side, which leaves a screen of 1840 x 1000.
  bg::RectOf(screen)->Stretch(kBezel);

  for (int i = 0; i < TabCount; ++i) {
    // With fewer keys than tabs, the remaining tabs get an empty key instead of a read past the
    // end.
    const std::string key = i < static_cast<int>(m_TabKeys.size()) ? m_TabKeys[i] : "";
    KT_UIButton* tab =
        KT_LocalizedText::BindCaption(KT_UIButton::Create(screen->transform(), "TabletTab" + std::to_string(i), "", i), key);
    // Tabs step by 312 units: tab 4 starts at 1264 and ends at 1564, clear of the close button,
    // which starts at 1742 on the 1840 wide screen.
    tablet_ui::PlaceTopLeft(bg::RectOf(tab), {16 + i * (kTabWidth + kTabGap), 14}, {kTabWidth, kTabHeight});
    // The caption leaves room on the left for the padlock of a locked tab.
    bg::RectOf(tab->Caption())->SetSizeDelta({-64, -12});
    bg::RectOf(tab->Caption())->SetAnchoredPosition({14, 0});
    tab->m_NormalCol = style.text;
    tab->m_SelectCol = style.accent;
    tab->m_DisableCol = style.locked;
    m_Locks[i] = Padlock(tab->transform());
    tab->AddListener([this, tab] {
      Click();
      SetCurrentBtn(tab);
    });
    m_Buttons[i] = tab;
  }

  // Index -1 lies outside the tab range, so this button never stands for a page.
  KT_UIButton* close = KT_UIButton::Create(screen->transform(), "TabletClose", "\u2715", -1);
  bg::RectOf(close)->Place({1, 1}, {kTabHeight, kTabHeight}, {-14, -14}, glm::vec2(1, 1));
  close->m_NormalCol = style.text;
  close->AddListener([this] {
    Click();
    Close();
  });
  m_CloseBtn = close->ClickButton();

  auto* area = bg::GameObject::Create("TabletPages", screen->transform());
  m_PageArea = bg::RectOf(area->AddComponent<bg::RectTransform>());
  m_PageArea->SetAnchors({0, 0}, {1, 1});
  m_PageArea->SetSizeDelta({-32, -(kTabHeight + 14 + 16 + 16)});
  // The size and this shift work together. The height is 1000 - 130 = 870, and moving the centre
  // down by 49 leaves 16 units under the tab row (which ends at 98) and 16 at the bottom edge.
  m_PageArea->SetAnchoredPosition({0, -(kTabHeight + 14) / 2});
  for (int i = 0; i < TabCount; ++i) {
    bg::GameObject* page = bg::GameObject::Create("TabletPage" + std::to_string(i), area->transform());
    m_Pages[i] = bg::RectOf(page->AddComponent<bg::RectTransform>());
    m_Pages[i]->Stretch();
    // The page's own group lets SetCurrentBtn show and hide a slot that has no panel yet.
    m_PageGroups[i] = page->AddComponent<bg::VisibilityGroup>();
    m_PageGroups[i]->Hide();
  }

  // Notices show over the tablet's lower edge, above the controls there.
  auto* notice = bg::GameObject::Create("TabletNotice", root->transform());
  // A child of the root, not of the body, so it stays in place while the body slides and scales.
  m_Notice = notice->AddComponent<bg::Toast>();
  bg::RectOf(m_Notice.get())->Place({0.5f, 0}, {1100, 80}, {0, 40}, glm::vec2(0.5f, 0));

  auto* focus = tablet_ui::Box(root->transform(), "TabletFocus", glm::vec4(0), 18);
  focus->outlineWidth = 5;
  focus->outlineColor = {1.0f, 0.85f, 0.25f, 1};
  m_FocusRing = bg::RectOf(focus);
  // Anchors and pivot sit at the canvas's lower left corner, so LateUpdate can use a control's
  // canvas bounds directly as the ring's position.
  m_FocusRing->SetAnchors({0, 0}, {0, 0});
  m_FocusRing->SetPivot({0, 0});
  focus->gameObject()->SetActive(false);

  // Comes last because it needs both the buttons and the padlocks. It brings the starting values
  // of m_Interactable on screen.
  for (int i = 0; i < TabCount; ++i) ApplyLock(i);
}

// Panels may be added before or after this runs: those already in place are reached by these
// calls, and AddTab gives later ones the current tab and survivor itself.
void KT_TabletPanel::Start() {
  SetCurrentBtn(TabButton(0));
  SetSurvivor(nullptr);
  SetButtonInteractable(4, false);
}

// The tablet's shape is 1880 / 1040, about 1.81. A 1920 x 1080 screen (1.78) is narrower and
// matches the width; 2400 x 1080 (2.22) matches the height. A screen size of zero keeps the last
// match.
void KT_TabletPanel::FitToScreen() {
  if (!m_Root) return;
  auto* canvas = m_Root->GetComponent<bg::Canvas>();
  const glm::vec2 screen = bg::Input::screenSize();
  if (!canvas || screen.x <= 0 || screen.y <= 0) return;
  // Narrower than the tablet: fit the width; wider: fit the height. Both keep every unit on screen.
  canvas->matchWidthOrHeight = screen.x / screen.y < kBody.x / kBody.y ? 0.0f : 1.0f;
}

void KT_TabletPanel::Open() {
  if (m_Open) return;
  m_Open = true;
  MuteControls(true);
  // Update does nothing while the tablet is closed, so the screen may have changed shape since;
  // fitting here keeps the first frame right.
  FitToScreen();
  if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound("TabletSelect");
  m_CG->SetVisible(true);
  // Starts from zero even when the tablet is reopened in the middle of its closing fade.
  m_CG->SetAlpha(0);
  m_Fade = m_CG->FadeTo(1, m_OpenSeconds);
  m_Body->SetAnchoredPosition({0, -m_Slide});
  m_Body->SetScale({0.97f, 0.97f});
  m_Move = m_Body->MoveTo({0, 0}, m_OpenSeconds);
  m_Body->ScaleTo({1, 1}, m_OpenSeconds);
  if (DayManager* day = DayManager::Instance()) {
    // While this step lasts, each opening goes to the symptom guide, whatever tab was left open.
    if (day->Day() == 1 && day->DayStep() == 4) SetCurrentBtn(TabButton(1));
    if (day->Day() == 3 && day->DayStep() == 0) {
      // Moving the step on makes this jump happen once: the next opening finds step 1 and keeps
      // the player's tab. SetCurrentBtn does not ask about locks, so it works on a locked tab too.
      day->SetDayStep(1);
      SetCurrentBtn(TabButton(2));
    }
  }
  // A hint left on the corner button is done with once the tablet is open.
  if (HintTarget() && !HintTarget()->gameObject()->transform()->IsChildOf(m_Root->transform())) ClearHint();
}

// Input and state change at once; only the picture takes m_CloseSeconds to go. The current tab is
// kept for the next opening.
void KT_TabletPanel::Close() {
  if (!m_Open) return;
  m_Open = false;
  MuteControls(false);
  if (m_Notice) m_Notice->HideNow();
  m_Fade = m_CG->FadeTo(0, m_CloseSeconds);
  m_Move = m_Body->MoveTo({0, -m_Slide * 0.5f}, m_CloseSeconds);
  // Only a ring on one of the tablet's own controls goes with it; one on a HUD control stays.
  if (HintTarget() && HintTarget()->gameObject()->transform()->IsChildOf(m_Root->transform())) ClearHint();
  SetFocus(nullptr);
}

// The flag makes repeated calls harmless. It also lets OnDestroy unmute without condition: if the
// tablet was not open, no control is touched.
void KT_TabletPanel::MuteControls(bool mute) {
  if (m_Muted == mute) return;
  m_Muted = mute;
  for (const std::string& name : m_MutedControls) bg::Input::SetMuted(name, mute);
}

// Call it only after Awake, since the page must exist. Adding the same panel again succeeds
// without building its page twice.
bool KT_TabletPanel::AddTab(KT_TabletPartPanel* panel) {
  if (!panel || panel->TabIndex() < 0 || panel->TabIndex() >= TabCount) return false;
  const int i = panel->TabIndex();
  if (m_TabletPartPanels[i].get() == panel) return true;
  bg::RectTransform* page = m_Pages[i].get();
  // Loops over a copy, because destroying children may change the list being walked.
  for (bg::Transform* child : std::vector<bg::Transform*>(page->transform()->children())) bg::Destroy(child->gameObject());
  m_TabletPartPanels[i] = panel;
  // The panel gets its page and group before Build and SetActive, so both can rely on them.
  panel->AttachPage(page, m_PageGroups[i].get());
  panel->Build(page);
  if (!panel->TitleKey().empty() && m_Buttons[i] && m_Buttons[i]->Caption())
    KT_LocalizedText::Bind(m_Buttons[i]->Caption(), panel->TitleKey());
  panel->SetActive(CurrentTab() == i);
  // A survivor may have reached the check before this panel was added; without this the page would
  // stay empty until the next one.
  if (i == 0 || i == 1) panel->SetSurvivor(m_Survivor.get());
  return true;
}

// Null for an index out of range as well as for a slot without a panel, so callers can pass a
// button's index unchecked.
KT_TabletPartPanel* KT_TabletPanel::Tab(int index) const {
  return index >= 0 && index < TabCount ? m_TabletPartPanels[index].get() : nullptr;
}

KT_UIButton* KT_TabletPanel::TabButton(int index) const {
  return index >= 0 && index < TabCount ? m_Buttons[index].get() : nullptr;
}

KT_TabletSymptomsPanel* KT_TabletPanel::TabletSymptomsPanel() const {
  return dynamic_cast<KT_TabletSymptomsPanel*>(Tab(1));
}

// The old page is closed before the new one opens. A slot with a panel leaves showing to the
// panel's SetActive; an empty slot has its page group switched directly.
void KT_TabletPanel::SetCurrentBtn(KT_UIButton* button) {
  if (m_CurrentBtn.get() == button) return;
  if (KT_UIButton* old = m_CurrentBtn.get()) {
    old->Deselect();
    if (KT_TabletPartPanel* tab = Tab(old->Index()))
      tab->SetActive(false);
    else if (old->Index() >= 0 && old->Index() < TabCount)
      m_PageGroups[old->Index()]->Hide();
  }
  // Set before the new panel's SetActive, so a panel that asks for CurrentTab there gets its own
  // index.
  m_CurrentBtn = button;
  if (button) {
    button->Select();
    if (KT_TabletPartPanel* tab = Tab(button->Index()))
      tab->SetActive(true);
    else if (button->Index() >= 0 && button->Index() < TabCount)
      m_PageGroups[button->Index()]->Show();
  }
  // Focus on a control of the page just hidden would be lost: it moves to the tab button.
  if (m_Focus && !bg::UI::ReceivesTouches(m_Focus.get()) && button) m_Focus = button->ClickButton();
}

int KT_TabletPanel::CurrentTab() const { return m_CurrentBtn ? m_CurrentBtn->Index() : -1; }

// Changes no state, only shows it, so it can be repeated at will.
void KT_TabletPanel::ApplyLock(int index) {
  if (index < 0 || index >= TabCount || !m_Buttons[index]) return;
  m_Buttons[index]->SetInteractable(m_Interactable[index]);
  if (m_Locks[index]) m_Locks[index]->SetActive(!m_Interactable[index]);
}

// Locking the tab that is showing does not leave it; the page stays until another tab is chosen.
void KT_TabletPanel::SetButtonInteractable(int index, bool interactable) {
  if (index < 0 || index >= TabCount) return;
  m_Interactable[index] = interactable;
  ApplyLock(index);
  if (index == 0 && interactable) {
    DayManager* day = DayManager::Instance();
    if (day && day->Day() == 1 && day->DayStep() == 5) {
      // Repeated unlocks within the delay leave one pending hint, not several. The tab is checked
      // again when the timer fires, as the player may have gone there in the meantime.
      m_HintTimer.Cancel();
      m_HintTimer = KT_GameHelper::DelayEvent(0.1f, [this] {
        if (KT_UIButton* tab = TabButton(0); tab && CurrentTab() != 0) Hint(bg::RectOf(tab), 100);
      }, this);
    }
  }
}

void KT_TabletPanel::NewGame() {
  // Tab 1 is left as it is, neither locked nor unlocked.
  for (int tab : {0, 2, 3, 4}) SetButtonInteractable(tab, false);
}

// Only remembers the value for autoSupplyShownOn; nothing is redrawn here.
void KT_TabletPanel::UpdateAutoSupplyUI(bool isOn) { m_AutoSupplyUIOn = isOn; }

bool KT_TabletPanel::ButtonInteractable(int index) const {
  return index >= 0 && index < TabCount && m_Interactable[index];
}

// Kept as well as passed on, so that AddTab can give it to a panel that comes later.
void KT_TabletPanel::SetSurvivor(KT_Survivor* survivor) {
  m_Survivor = survivor;
  for (int tab : {0, 1})
    if (KT_TabletPartPanel* panel = Tab(tab)) panel->SetSurvivor(survivor);
}

KT_Survivor* KT_TabletPanel::Survivor() const { return m_Survivor.get(); }

void KT_TabletPanel::UpdateSurvivor() {
  for (int tab : {0, 1})
    if (KT_TabletPartPanel* panel = Tab(tab)) panel->UpdateSurvivor();
}

// Does nothing when slot 1 is empty or holds another kind of panel.
void KT_TabletPanel::SelectButton(SymptomType symptomType, int index) {
  if (KT_TabletSymptomsPanel* guide = TabletSymptomsPanel()) guide->SelectButton(symptomType, index);
}

void KT_TabletPanel::ShowCloseHint() {
  if (m_CloseBtn) Hint(bg::RectOf(m_CloseBtn.get()), 100);
}

// ---- the guide's ring ------------------------------------------------------------------------

void KT_TabletPanel::Hint(bg::RectTransform* target, float size) {
  // Without a target or a guide nothing changes, and an earlier hint stays.
  KT_TutorialPanel* guide = target ? KT_TutorialPanel::Instance() : nullptr;
  if (!guide) return;
  m_HintTarget = target;
  // Tapping the ring taps the control it rings, unless the player got there another way first.
  guide->SetTutorial([this, ref = bg::Ref<bg::RectTransform>(target)] {
    // The ring's action may run after the hint was cleared or moved to another control; then it
    // must press nothing.
    if (!ref || m_HintTarget.get() != ref.get()) return;
    // Cleared before the click, because the click may close the tablet. Close would otherwise find
    // the hint still set and click the ring a second time from inside its own action.
    m_HintTarget = nullptr;
    if (auto* button = ref->gameObject()->GetComponent<bg::Button>()) button->Click();
  }, target, size);
}

void KT_TabletPanel::ClearHint() {
  if (!m_HintTarget) return;
  // Has to be empty before the ring is clicked below, or its action would press the control as if
  // the player had tapped it.
  m_HintTarget = nullptr;
  // The ring is put away the way a tap does; its action finds nothing left to do.
  KT_TutorialPanel* guide = KT_TutorialPanel::StoredInstance();
  if (guide && guide->IsShowing() && guide->ClickBtn()) guide->ClickBtn()->Click();
}

bg::RectTransform* KT_TabletPanel::HintTarget() const { return m_HintTarget.get(); }

// ---- focus -------------------------------------------------------------------------------------

std::vector<bg::Button*> KT_TabletPanel::FocusCandidates() const {
  std::vector<bg::Button*> out;
  if (!m_Root || !m_Open) return out;
  std::vector<bg::Transform*> open{m_Root->transform()};
  while (!open.empty()) {
    bg::Transform* t = open.back();
    open.pop_back();
    // Leaving out an inactive object leaves out everything under it, since its children are never
    // pushed.
    if (!t->gameObject()->activeSelf()) continue;
    for (bg::Transform* c : t->children()) open.push_back(c);
    auto* button = t->gameObject()->GetComponent<bg::Button>();
    if (!button || !button->IsInteractable() || !bg::UI::ReceivesTouches(button)) continue;
    bg::RectTransform* rect = bg::RectOf(button);
    // A control not yet laid out has no usable position, and one almost fully transparent cannot
    // be seen.
    if (!rect->laidOut() || rect->effectiveAlpha() <= 0.01f) continue;
    out.push_back(button);
  }
  // A stable order (draw order) so the first focus is the same every time.
  std::sort(out.begin(), out.end(),
            [](bg::Button* a, bg::Button* b) { return bg::RectOf(a)->drawIndex() < bg::RectOf(b)->drawIndex(); });
  return out;
}

bg::Button* KT_TabletPanel::Focused() const { return m_Focus.get(); }

// Takes any button without checking that it can be reached. Calling LateUpdate directly moves or
// hides the ring now, not at the end of the frame.
void KT_TabletPanel::SetFocus(bg::Button* button) {
  m_Focus = button;
  m_FocusShown = button != nullptr;
  if (button) ScrollIntoView(button);
  LateUpdate();
}

bool KT_TabletPanel::MoveFocus(glm::vec2 direction) {
  const std::vector<bg::Button*> all = FocusCandidates();
  if (all.empty()) return false;
  bg::Button* current = m_Focus.get();
  if (!current || std::find(all.begin(), all.end(), current) == all.end()) {
    // Nothing focused yet: start on the current tab's button, or the first control.
    bg::Button* start = m_CurrentBtn && m_CurrentBtn->Interactable() ? m_CurrentBtn->ClickButton() : all.front();
    // The chosen start may be out of reach itself; then the first control in draw order takes the
    // focus.
    SetFocus(std::find(all.begin(), all.end(), start) != all.end() ? start : all.front());
    return true;
  }
  // The direction must not be zero, as it cannot be normalized.
  const glm::vec2 dir = glm::normalize(direction);
  const glm::vec2 from = bg::RectOf(current)->canvasCenter();
  bg::Button* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (bg::Button* b : all) {
    if (b == current) continue;
    const glm::vec2 d = bg::RectOf(b)->canvasCenter() - from;
    const float along = glm::dot(d, dir);
    // Drops controls behind the current one or level with it, so a step right cannot land on a
    // button straight above.
    if (along <= 1.0f) continue;
    // The distance sideways from the line of travel. Moving right, a button 200 ahead scores 200,
    // while one 120 ahead and 50 up scores 120 + 125 = 245 and loses, though it is nearer.
    const float across = std::abs(d.x * dir.y - d.y * dir.x);
    // Controls straight ahead win over nearer ones off to the side.
    const float score = along + across * 2.5f;
    if (score < bestScore) bestScore = score, best = b;
  }
  // Focus does not wrap around: at the edge it stays where it is.
  if (!best) return false;
  SetFocus(best);
  return true;
}

// Checked again at the press, since the control may have been locked or hidden after it took the
// focus.
bool KT_TabletPanel::SubmitFocus() {
  bg::Button* b = m_Focus.get();
  if (!b || !b->IsInteractable() || !bg::UI::ReceivesTouches(b)) return false;
  b->Click();
  return true;
}

void KT_TabletPanel::ScrollIntoView(bg::Button* button) {
  auto* list = button->gameObject()->GetComponentInParent<bg::ScrollList>();
  if (!list || !list->content) return;
  const bg::UiRect view = bg::RectOf(list)->canvasBounds();
  const bg::UiRect item = bg::RectOf(button)->canvasBounds();
  float shift = 0;
  if (item.max().y > view.max().y) shift = view.max().y - item.max().y - 12;
  // With a view from 100 to 900 and an item from 60 to 140, the shift is 100 - 60 + 12 = 52. If
  // the item is taller than the view, both tests hold and this one wins, bringing its lower edge
  // in.
  if (item.min.y < view.min.y) shift = view.min.y - item.min.y + 12;
  if (shift == 0) return;
  // Ends any glide still running, which would carry the item away again.
  list->StopMovement();
  // Content moves up (positive) to bring a lower item into view.
  list->content->SetAnchoredPosition(list->content->anchoredPosition() + glm::vec2(0, shift));
}

bg::ScrollList* KT_TabletPanel::PageScrollList() const {
  if (bg::Button* f = m_Focus.get(); f && bg::UI::ReceivesTouches(f))
    if (auto* list = f->gameObject()->GetComponentInParent<bg::ScrollList>()) return list;
  const int tab = CurrentTab();
  if (tab < 0 || tab >= TabCount || !m_Pages[tab]) return nullptr;
  std::vector<bg::Transform*> open{m_Pages[tab]->transform()};
  while (!open.empty()) {
    bg::Transform* t = open.front();
    // Taking from the front searches level by level, so an outer list is found before one nested
    // deeper.
    open.erase(open.begin());
    if (!t->gameObject()->activeSelf()) continue;
    auto* list = t->gameObject()->GetComponent<bg::ScrollList>();
    // Lists whose content fits, within one unit, are passed over: paging them would move nothing.
    if (list && list->content && list->vertical &&
        list->content->canvasBounds().size.y > bg::RectOf(list)->canvasBounds().size.y + 1.0f)
      return list;
    for (bg::Transform* c : t->children()) open.push_back(c);
  }
  return nullptr;
}

bool KT_TabletPanel::ScrollPage(bool up) {
  bg::ScrollList* list = PageScrollList();
  // A wheel step of zero would also divide by zero below.
  if (!list || list->wheelStep <= 0) return false;
  // A page is most of the view, so the row at its edge stays in sight after the jump.
  const float page = bg::RectOf(list)->canvasBounds().size.y * 0.8f;
  // Turns the distance into wheel steps: a view 800 high gives a page of 640, which at a wheelStep
  // of 40 is 16 steps.
  return list->OnScroll({0, (up ? page : -page) / list->wheelStep});
}

// The frame number covers the case where Update has already closed the tablet, so the answer is
// the same whether the caller runs before or after it.
bool KT_TabletPanel::TookBackThisFrame() const {
  return bg::Input::GetButtonDown("TabletBack") && (m_Open || m_BackFrame == bg::Time::frameCount);
}

void KT_TabletPanel::Update() {
  if (!m_Open) return;
  FitToScreen();
  using bg::Input;
  // A touch hides the ring but keeps the focus, so the next arrow press goes on from the same
  // control.
  if (!Input::touchEvents().empty()) m_FocusShown = false;
  if (Input::GetButtonDown("TabletBack")) {
    m_BackFrame = bg::Time::frameCount;
    Click();
    Close();
    // Stops here so that no other key of this frame acts on the closed tablet.
    return;
  }
  if (Input::GetButtonDown("TabletUp")) MoveFocus({0, 1});
  if (Input::GetButtonDown("TabletDown")) MoveFocus({0, -1});
  if (Input::GetButtonDown("TabletLeft")) MoveFocus({-1, 0});
  if (Input::GetButtonDown("TabletRight")) MoveFocus({1, 0});
  if (Input::GetButtonDown("TabletPageUp")) ScrollPage(true);
  if (Input::GetButtonDown("TabletPageDown")) ScrollPage(false);
  if (Input::GetButtonDown("TabletSubmit")) {
    // With nothing focused, the first press only places the focus, so the player sees what the
    // next one will press.
    if (!m_Focus)
      MoveFocus({1, 0});
    else
      SubmitFocus();
  }
}

// Follows the focused control each frame, so the ring keeps up with scrolling and with the opening
// slide.
void KT_TabletPanel::LateUpdate() {
  if (m_FocusRing) {
    bg::Button* f = m_Focus.get();
    const bool show = m_Open && m_FocusShown && f && bg::UI::ReceivesTouches(f) && bg::RectOf(f)->laidOut();
    m_FocusRing->gameObject()->SetActive(show);
    if (show) {
      const bg::UiRect b = bg::RectOf(f)->canvasBounds();
      // Leaves 7 units on every side: a 100 x 40 button at (200, 300) gets a 114 x 54 ring at
      // (193, 293).
      m_FocusRing->SetSizeDelta(b.size + glm::vec2(14));
      m_FocusRing->SetAnchoredPosition(b.min - glm::vec2(7));
    }
  }
}

BG_REGISTER_COMPONENT(KT_TabletPanel);

}  // namespace KT
