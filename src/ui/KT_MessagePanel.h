#pragma once
// Notices and the speech bubble, shown when the game raises them: a notice line at the top of the
// screen (with a money amount in the money colours) and a bubble with the spoken line over the
// hand slots, the captain's in his radio voice. It tells the game whether a subtitle is up.
#include <string>

#include <glm/glm.hpp>

#include "core/GameEvents.h"
#include "core/KT_ComposedText.h"
#include "platform/scene/singleton.h"
#include "platform/time/timers.h"

namespace bg {
class AudioSource;
class SpeechBubble;
class Toast;
}

namespace KT {

class KT_SpeakData;

class KT_MessagePanel : public bg::Singleton<KT_MessagePanel> {
 public:
  // A notice for time seconds; a new one replaces the old at once and restarts the countdown.
  void SetMessage(const std::string& msg, float time);
  void SetMessage(const std::string& msg, int money, float time);
  // A notice put together from several texts, kept whole so it follows a language change.
  void SetMessage(const KT_ComposedText& lines, float time);
  // A spoken line's subtitle; with autoHide it goes once the voice is over.
  void ShowSpeak(const KT_SpeakData& speakData, bool autoHide);
  void HideSpeak();
  // The voice player is playing a line.
  bool IsSpeaking() const;

  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  bg::Toast* notice() const { return m_MsgBg.get(); }
  bg::SpeechBubble* bubble() const { return m_SpeakBg.get(); }

  // Scene content: where the notice and the bubble sit (canvas units from the top and the bottom
  // centre), and the widest a line of speech grows before it wraps.
  glm::vec2 m_NoticePosition{0, -130};
  glm::vec2 m_SpeakPosition{0, 170};
  float m_SpeakMaxWidth = 980;

  bool messageShown() const { return m_MsgShown; }
  const std::string& messageText() const { return m_MsgText; }
  const std::string& moneyText() const { return m_MoneyText; }
  bool speakShown() const { return m_ShowSpeak; }
  const std::string& speakKey() const { return m_SpeakKey; }
  const std::string& speakText() const { return m_SpeakText; }

 private:
  void WriteSpeak();
  // Writes the line and the notice shown now again, in the language just chosen.
  void Relocalize();
  void SetSpeakShown(bool shown);
  void ShowNotice(const std::string& msg, const std::string& money, float time);
  bg::AudioSource* Voice();

  GameListeners m_Listeners;

  void Build();

  bg::Ref<bg::Toast> m_MsgBg;
  bg::Ref<bg::SpeechBubble> m_SpeakBg;
  bg::Ref<bg::AudioSource> m_Source;
  bg::TimerHandle m_MsgHideTimer;
  bg::TimerHandle m_SpeakTimer;
  bool m_MsgShown = false;
  bool m_ShowSpeak = false;
  std::string m_MsgText, m_MoneyText, m_SpeakKey, m_SpeakText;
  std::string m_MsgKey;
  KT_ComposedText m_MsgLines;
  bool m_SpeakIsCaptain = false;
  double m_MsgUntil = 0;
};

}  // namespace KT
