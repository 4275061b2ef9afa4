#pragma once
// The sorting of the Block's survivors onto the evacuation's two trucks: a page per survivor with
// the papers and the signs marked at the checkpoint, the blue truck (anyone) and the red truck
// (women only) with a seat for each uninfected survivor of their kind, a confirmation, and Finish.
#include <string>
#include <vector>

#include "core/GameEvents.h"
#include "platform/scene/object.h"
#include "platform/scene/singleton.h"

namespace bg {
class Button;
class Label;
class UiImage;
class VisibilityGroup;
}  // namespace bg

namespace KT {

class KT_Survivor;

class KT_EvacuationPanel : public bg::Singleton<KT_EvacuationPanel> {
 public:
  static constexpr int SeatIcons = 30;

  void Awake() override;
  void OnDestroy() override { m_Listeners.Clear(); }

  void SetActive(bool isActive);
  bool IsShown() const;
  void SetSurvious(KT_Survivor* survivor, int index, int total);
  void SetTruck(bool isBlue);
  void HideTruck();
  void CheckTruckState();
  void Accept();
  void Finish();

  KT_Survivor* CurrentSurvivor() const { return m_CurrentSurvivor.get(); }
  int BlueCount() const { return m_BlueCount; }
  int RedCount() const { return m_RedCount; }
  int CurrentBlueCount() const { return m_CurrentBlueCount; }
  int CurrentRedCount() const { return m_CurrentRedCount; }
  bool BlueInteractable() const;
  bool RedInteractable() const;
  bool DialogShown() const;
  const std::string& PageText() const;

 private:
  void ShowSigns(KT_Survivor* survivor);
  // The current survivor's page and the open truck's question, in the language chosen now.
  void WritePage();
  void WriteTruck();

  bg::Ref<KT_Survivor> m_CurrentSurvivor;
  bool m_PageWritten = false;   // a page has been shown since the panel was built
  bool m_TruckWritten = false;  // and a truck's question
  std::string m_TruckAsksFor;   // the name of the survivor the question was asked about
  bg::Ref<bg::VisibilityGroup> m_CG, m_SelectTruckCG;
  bg::Ref<bg::Label> m_FullNameLeftTxt, m_CurrentSurvivorIndex, m_FullNameTxt, m_PapersTxt, m_TipsTxt;
  bg::Ref<bg::Label> m_NotTxt, m_PossibleTxt, m_DefiniteTxt;
  bg::Ref<bg::Button> m_NextBtn, m_PreviousBtn, m_BuleTruck, m_RedTruck, m_AcceptBtn, m_CloseBtn, m_FinishBtn;
  std::vector<bg::Ref<bg::UiImage>> m_BlueTruckPeople, m_RedTruckPeople;
  bg::Ref<bg::Label> m_TruckNameTxt, m_AllowTxt, m_AllocationTxt;
  bg::Ref<bg::UiImage> m_TruckIcon;
  int m_BlueCount = 0, m_RedCount = 0, m_CurrentBlueCount = 0, m_CurrentRedCount = 0;
  bool m_IsBlue = true;
  GameListeners m_Listeners;
};

}  // namespace KT
