#pragma once
// Tab 1 of the tablet, the symptom guide: the reference book of signs and the place where the
// player marks what was found on the survivor at the check. Pages of sign cards are chosen with a
// row of page buttons; a tap on a card marks the sign on the survivor (a second tap unmarks it).
// Beside the pages: the survivor's picture and name, and sample sounds to compare breath and coughs.
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/object.h"
#include "platform/time/timers.h"
#include "survivors/SurvivorTypes.h"
#include "ui/tablet/KT_SignPictures.h"
#include "ui/tablet/KT_TabletPartPanel.h"

namespace bg {
class AudioClip;
class AudioSource;
class Button;
class Camera;
class GameObject;
class Label;
class UiImage;
class UiTexture;
class VisibilityGroup;
}  // namespace bg

namespace KT {

class KT_SymptomButton;
class KT_UIButton;

class KT_TabletSymptomsPanel : public KT_TabletPartPanel {
 public:
  struct Page {
    std::string Title;               // string key of the page button
    std::vector<std::string> Signs;  // "NotInfector.RedSkin" and the like, in card order
    void VisitFields(bg::FieldVisitor& v);
  };
  struct Sample {
    std::string Caption;  // string key
    std::string Clip;     // sound name
    void VisitFields(bg::FieldVisitor& v);
  };
  struct Picture {
    std::string Sign;
    SignPictureSpec Spec;
    void VisitFields(bg::FieldVisitor& v);
  };

  KT_TabletSymptomsPanel();
  void VisitFields(bg::FieldVisitor& v) override;
  void Build(bg::RectTransform* page) override;
  void SetActive(bool isActive) override;
  void SetSurvivor(KT_Survivor* survivor) override;
  void LateUpdate() override;

  // Highlights a sign's button without touching any marks (mirrors marks made earlier).
  void SelectButton(SymptomType symptomType, int index);
  void SetSymptom(int index, bool isActive);
  void SetCurrentTopButton(KT_UIButton* button);
  KT_UIButton* CurrentTopButton() const { return m_CurrentTopButton.get(); }
  KT_SymptomButton* FindButton(SymptomType symptomType, int index) const;
  const std::vector<bg::Ref<KT_SymptomButton>>& SymptomButtons() const { return m_SymptonmButtons; }
  const std::vector<bg::Ref<KT_UIButton>>& TopButtons() const { return m_TopButtons; }
  int PageOf(SymptomType symptomType, int index) const;
  KT_Survivor* CurrentSurvivor() const { return m_CurrentSurvivor.get(); }
  int PlayingClip() const { return playingClip; }
  bool SamplePlaying() const;
  void PlaySample(int index);
  // The survivor's own camera, drawing the live picture while the guide shows it; none otherwise.
  bg::Camera* LiveCamera() const { return m_LiveCamera.get(); }
  // True while the picture is the camera's frame rather than the still papers photo.
  bool ShowsLivePicture() const;

 private:
  void UpdateLivePicture();
  void Mark(KT_SymptomButton* button);
  void BuildSurvivorCard(bg::Transform* page);
  void BuildPages(bg::Transform* page);
  SignPictureSpec PictureOf(const std::string& sign) const;

  // Scene content.
  std::vector<Page> m_Pages;
  std::vector<Sample> m_Samples;
  std::vector<Picture> m_Pictures;

  bg::Ref<KT_Survivor> m_CurrentSurvivor;
  bg::Ref<bg::GameObject> m_MaskObj, m_PhotoMask;
  bg::Ref<bg::UiImage> m_VideoObj;
  bg::Ref<bg::Label> m_FullNameTxt;
  std::vector<bg::Ref<KT_UIButton>> m_TopButtons;
  std::vector<bg::Ref<bg::VisibilityGroup>> m_Symptonms;
  bg::Ref<bg::VisibilityGroup> m_SignsGroup;
  std::vector<bg::Ref<KT_SymptomButton>> m_SymptonmButtons;
  std::vector<bg::Ref<bg::Button>> m_PlayerSoundBtn;
  std::vector<bg::Ref<bg::Label>> m_SoundIcons;
  std::vector<std::shared_ptr<bg::AudioClip>> m_Clips;
  bg::Ref<bg::AudioSource> m_AudioSource;
  int playingClip = -1;
  bg::Ref<KT_UIButton> m_CurrentTopButton;
  bool m_FirstShown = false;
  bg::TimerHandle m_HintTimer;
  std::shared_ptr<bg::UiTexture> m_StillPhoto, m_LivePicture;
  bg::Ref<bg::Camera> m_LiveCamera;
  unsigned m_LiveTextureId = 0;
};

}  // namespace KT
