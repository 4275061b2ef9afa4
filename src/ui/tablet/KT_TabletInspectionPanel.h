#pragma once
// Tab 0 of the tablet: the survivor's papers and head photo, the measured temperature and pulse,
// the signs marked on the guide in their three categories, how full the Quarantine and the Block
// are, and the decision: Quarantine, Liquidation or Block, confirmed with Send. Calling the next
// survivor is here too, so a whole day can be played from the tablet.
#include <array>
#include <string>
#include <vector>

#include "core/GameEvents.h"
#include "platform/scene/object.h"
#include "platform/time/event.h"
#include "platform/time/timers.h"
#include "survivors/SurvivorTypes.h"
#include "ui/tablet/KT_TabletPartPanel.h"

namespace bg {
class Button;
class GameObject;
class Label;
class ScrollList;
class UiImage;
}  // namespace bg

namespace KT {

class KT_UIButton;

class KT_TabletInspectionPanel : public KT_TabletPartPanel {
 public:
  // The three destinations, by their place in m_UIButtons.
  static constexpr int Quarantine = 0, Liquidation = 1, Block = 2;
  static constexpr int QuarantinePlaces = 4;

  KT_TabletInspectionPanel();
  void Awake() override;
  void OnDestroy() override;
  void Build(bg::RectTransform* page) override;
  void SetActive(bool isActive) override;
  void SetSurvivor(KT_Survivor* survivor) override;
  void UpdateSurvivor() override;

  // The chosen destination (none: cleared). Choosing the current one again clears the choice.
  void SetCurrentButton(KT_UIButton* button);
  KT_UIButton* CurrentButton() const { return m_CurrentButton.get(); }
  int SelectIndex() const { return m_SelectIndex; }
  KT_UIButton* DestinationButton(int index) const;

  // The decision. Refused (with a notice, changing nothing) when no survivor is on the tablet,
  // no destination is chosen, or the Quarantine is full; false then.
  bool SendSurvivor();
  // Calls the next survivor to the check, when the game lets the player call one.
  bool CallNext();
  bool NextInteractable() const { return m_NextInteractable; }

  void ChangeNotInfectorInit(const std::vector<NotInfector>& list);
  void ChangePossibleInfectorInit(const std::vector<PossibleInfector>& list);
  void ChangeDefiniteInfectorInit(const std::vector<DefiniteInfector>& list);
  void ChangeNotInfector(const std::vector<NotInfector>& list);
  void ChangePossibleInfector(const std::vector<PossibleInfector>& list);
  void ChangeDefiniteInfector(const std::vector<DefiniteInfector>& list);

  void SetQuarantine(int count);
  void SetBlock(int bed);
  void SetBlock(int block, int bed);

  // What the labels show (tests read them).
  const bg::Label* SendTxt() const { return m_SendTxt.get(); }
  bool SendTxtShown() const;
  std::string TemperatureText() const;
  std::string PulseText() const;
  std::string QuarantineText() const;
  std::string BlockText() const;
  // Whether a category's section is showing, and how many of its items are.
  bool SectionShown(SymptomType type) const;
  int ItemsShown(SymptomType type) const;
  std::string SectionTitle(SymptomType type) const;
  KT_Survivor* CurrentSurvivor() const { return m_CurrentSurvivor.get(); }

 private:
  struct Section {
    bg::Ref<bg::GameObject> part;
    bg::Ref<bg::Label> title;
    std::vector<bg::Ref<bg::GameObject>> items;
  };
  void BuildPapers(bg::Transform* page);
  void BuildMarks(bg::Transform* page);
  void BuildDecision(bg::Transform* page);
  void Render(SymptomType type, const std::vector<int>& list);
  void Relayout();
  void Unsubscribe();
  void Refuse(const char* key);
  void ShowPapers(bool shown);
  void ShowQuestion();
  void ShowOccupancy();

  bg::Ref<KT_Survivor> m_CurrentSurvivor;
  bg::Ref<KT_Survivor> m_Subscribed;
  bg::EventToken m_NotToken, m_PossibleToken, m_DefiniteToken;
  GameListeners m_Listeners;

  bg::Ref<bg::GameObject> m_MaskObj;
  bg::Ref<bg::Label> m_FullNameTxt, m_NameTxt, m_SurnameTxt, m_SexTxt, m_AgeTxt, m_CityTxt, m_StreetTxt;
  bg::Ref<bg::Label> m_TemperatureTxt, m_PulseTxt, m_TemperatureNote, m_PulseNote;
  bg::Ref<bg::UiImage> m_HeadPhotoImg;
  std::array<Section, 3> m_Sections;
  bg::Ref<bg::RectTransform> m_MarksContent;
  bg::Ref<bg::GameObject> m_NoMarks;
  bg::Ref<bg::Label> m_SendTxt;
  bg::Ref<bg::GameObject> m_SendCard;
  bg::Ref<KT_UIButton> m_SendBtn, m_NextBtn;
  std::array<bg::Ref<KT_UIButton>, 3> m_UIButtons{};
  std::array<bg::Ref<bg::GameObject>, 3> m_Locks{};
  bg::Ref<bg::Label> m_QuarantineTxt, m_BlockTxt;
  int m_SelectIndex = -1;
  bg::Ref<KT_UIButton> m_CurrentButton;
  bool m_NextInteractable = false;
  bool m_Built = false;
  bool m_GuidingSend = false;  // the first day's guide rang Quarantine; Send is next
  bg::TimerHandle m_FirstDayLock, m_HintTimer;
};

}  // namespace KT
