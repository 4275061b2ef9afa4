#pragma once
// Notices and the speech bubble, shown when the game raises them. For now it logs what it would
// show, keeps it for whoever asks, tells the game whether a subtitle is up, and plays the captain's
// voice; the boxes and their layout come with the HUD's own work.
#include <string>

#include "core/GameEvents.h"
#include "platform/scene/singleton.h"
#include "platform/time/timers.h"

namespace bg {
class AudioSource;
}

namespace KT {

class KT_SpeakData;

class KT_MessagePanel : public bg::Singleton<KT_MessagePanel> {
 public:
  // A notice for time seconds; a new one replaces the old at once and restarts the countdown.
  void SetMessage(const std::string& msg, float time);
  void SetMessage(const std::string& msg, int money, float time);
  // A spoken line's subtitle; with autoHide it goes once the voice is over.
  void ShowSpeak(const KT_SpeakData& speakData, bool autoHide);
  void HideSpeak();
  // The voice player is playing a line.
  bool IsSpeaking() const;

  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  bool messageShown() const { return m_MsgShown; }
  const std::string& messageText() const { return m_MsgText; }
  const std::string& moneyText() const { return m_MoneyText; }
  bool speakShown() const { return m_ShowSpeak; }
  const std::string& speakKey() const { return m_SpeakKey; }
  const std::string& speakText() const { return m_SpeakText; }

 private:
  void SetSpeakShown(bool shown);
  void ShowNotice(const std::string& msg, const std::string& money, float time);
  bg::AudioSource* Voice();

  GameListeners m_Listeners;

  bg::Ref<bg::AudioSource> m_Source;
  bg::TimerHandle m_MsgHideTimer;
  bg::TimerHandle m_SpeakTimer;
  bool m_MsgShown = false;
  bool m_ShowSpeak = false;
  std::string m_MsgText, m_MoneyText, m_SpeakKey, m_SpeakText;
};

}  // namespace KT
