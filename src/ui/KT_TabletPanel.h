#pragma once
// The hand-held tablet: a full-screen overlay with a row of five tab buttons, a close button and one
// page per tab. It switches tabs, locks and unlocks them by day, hands the survivor at the check to
// the tabs that show survivors, and moves keyboard and gamepad focus between its controls.
//
// Adding a tab of your own: derive from KT_TabletPartPanel, register the component, and put it in
// the scene (a prefab of yours) with "m_TabIndex" set to its slot (0..4) and "m_TitleKey" to the
// string key of its caption. On Start it calls AddTab; the tablet then calls Build(page) once with
// a rectangle that fills the page area (1840 x 900 canvas units), and SetActive as the player
// switches tabs.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "core/GameEvents.h"
#include "core/KT_ComposedText.h"
#include "platform/scene/singleton.h"
#include "platform/time/timers.h"
#include "platform/time/tween.h"
#include "survivors/SurvivorTypes.h"

namespace bg {
class Button;
class GameObject;
class Label;
class RectTransform;
class ScrollList;
class Toast;
class UiImage;
class VisibilityGroup;
}  // namespace bg

namespace KT {

class KT_Survivor;
class KT_TabletPartPanel;
class KT_TabletSymptomsPanel;
class KT_UIButton;

class KT_TabletPanel : public bg::Singleton<KT_TabletPanel> {
 public:
  static constexpr int TabCount = 5;

  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

  // Opens or closes the whole tablet (with its slide and sound). Opening runs the guided checks.
  void Open();
  void Close();
  bool IsOpen() const { return m_Open; }
  // True in the frame the back control (Esc, B) closed the tablet or while it is open, so the
  // settings panel, on the same key, leaves that press to the tablet.
  bool TookBackThisFrame() const;
  void SetActive(bool isActive) { isActive ? Open() : Close(); }

  // Puts a tab panel in its slot (its m_TabIndex) and builds its page; a second panel for the same
  // slot replaces the first. Returns false when the slot is out of range.
  bool AddTab(KT_TabletPartPanel* panel);
  KT_TabletPartPanel* Tab(int index) const;
  KT_UIButton* TabButton(int index) const;
  KT_TabletSymptomsPanel* TabletSymptomsPanel() const;

  // Switches tabs (none: no tab selected). Tapping the current tab again changes nothing.
  void SetCurrentBtn(KT_UIButton* button);
  KT_UIButton* CurrentBtn() const { return m_CurrentBtn.get(); }
  int CurrentTab() const;

  void SetButtonInteractable(int index, bool interactable);
  // A new game locks every tab but the symptom guide.
  void NewGame();
  void UpdateAutoSupplyUI(bool isOn);
  // The survivor standing at a check, shown on the tablet (none: empty).
  void SetSurvivor(KT_Survivor* survivor);
  KT_Survivor* Survivor() const;
  // The multitool measured the survivor for the first time.
  void UpdateSurvivor();
  // Highlights the guide's button of a sign without touching the marks.
  void SelectButton(SymptomType symptomType, int index);
  // Rings the close button (after the guided purchase on the base tab).
  void ShowCloseHint();

  bool ButtonInteractable(int index) const;
  bool autoSupplyShownOn() const { return m_AutoSupplyUIOn; }

  // ---- the guide's ring (KT_TutorialPanel) over one of the tablet's or the HUD's controls --------
  void Hint(bg::RectTransform* target, float size);
  void ClearHint();
  bg::RectTransform* HintTarget() const;

  // ---- keyboard and gamepad focus ------------------------------------------------------------
  // Moves focus to the nearest control in that direction (screen axes, y up); true when it moved.
  bool MoveFocus(glm::vec2 direction);
  // Presses the focused control; false when none.
  bool SubmitFocus();
  // Scrolls a page of a list (up: towards its top): the list holding the focus, else the first list
  // on the tab showing that has more than it shows, such as the inspection tab's marked signs.
  // False when there is no such list.
  bool ScrollPage(bool up);
  bg::Button* Focused() const;
  bg::Toast* Notice() const { return m_Notice.get(); }
  void SetFocus(bg::Button* button);
  // Every control the player could reach now: on the tab bar and the page showing.
  std::vector<bg::Button*> FocusCandidates() const;

  // The tablet's elements, for tests and tabs.
  bg::GameObject* Root() const { return m_Root.get(); }
  bg::RectTransform* PageArea() const { return m_PageArea.get(); }
  // Picks the canvas match for the current screen so the whole tablet fits at any shape.
  void FitToScreen();

 private:
  void ShowNotice(const std::string& text, const std::string& tail, float seconds);
  void Build();
  void ApplyLock(int index);
  void ScrollIntoView(bg::Button* button);
  void MuteControls(bool mute);
  bg::ScrollList* PageScrollList() const;

  // Scene content.
  std::vector<std::string> m_TabKeys{"TABLET_TAB_INSPECTION", "TABLET_TAB_SYMPTOMS", "TABLET_TAB_BASE",
                                     "TABLET_TAB_UPGRADES", "TABLET_TAB_ARCHIVE"};
  float m_OpenSeconds = 0.22f;
  float m_CloseSeconds = 0.16f;
  float m_Slide = 90;  // canvas units the tablet rises as it opens
  int m_SortOrder = 30;
  // The player's controls that rest while the tablet is open: its arrows, Enter and Esc move the
  // focus, and must not walk, jump, crouch or act in the world at the same time.
  std::vector<std::string> m_MutedControls{"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Jump", "Sprint", "Crouch",
                                           "Interact", "Zoom", "OutCart", "Use", "Fire", "Reload", "Light",
                                           "Weapon0", "Weapon1", "Weapon2", "Weapon3", "Weapon4"};

  GameListeners m_Listeners;
  // Tab 4 is locked from the start; the others open until a new game locks them.
  std::array<bool, TabCount> m_Interactable{true, true, true, true, false};
  bool m_AutoSupplyUIOn = false;
  bool m_Open = false;
  bool m_FocusShown = false;
  bool m_Muted = false;
  int64_t m_BackFrame = -1;
  bg::Ref<KT_Survivor> m_Survivor;
  bg::Ref<KT_UIButton> m_CurrentBtn;
  std::array<bg::Ref<KT_TabletPartPanel>, TabCount> m_TabletPartPanels{};

  bg::Ref<bg::GameObject> m_Root;
  bg::Ref<bg::VisibilityGroup> m_CG;
  bg::Ref<bg::RectTransform> m_Body, m_PageArea, m_FocusRing, m_HintTarget;
  bg::Ref<bg::Button> m_CloseBtn, m_Focus;
  bg::Ref<bg::Toast> m_Notice;
  // The key of the notice repeated last (empty when it came put together) and what follows it.
  std::string m_NoticeKey, m_NoticeTail;
  KT_ComposedText m_NoticeLines;  // the notice's keys when it was put together from several
  double m_NoticeUntil = 0;       // when the notice repeated last goes
  std::array<bg::Ref<KT_UIButton>, TabCount> m_Buttons{};
  std::array<bg::Ref<bg::RectTransform>, TabCount> m_Pages{};
  std::array<bg::Ref<bg::VisibilityGroup>, TabCount> m_PageGroups{};
  std::array<bg::Ref<bg::GameObject>, TabCount> m_Locks{};
  bg::Tween m_Fade, m_Move;
  bg::TimerHandle m_HintTimer;
};

}  // namespace KT
