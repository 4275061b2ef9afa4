#include "ui/KT_MessagePanel.h"

#include "core/KT_GameHelper.h"
#include "core/KT_SpeakData.h"
#include "platform/audio/audio_source.h"
#include "platform/log/log.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"

namespace KT {

void KT_MessagePanel::VisitFields(bg::FieldVisitor& v) { v.Field("m_Source", m_Source); }

void KT_MessagePanel::Awake() {
  Singleton::Awake();
  GameEvents& events = GameEvents::Get();
  m_Listeners.Listen(events.Notice, [this](const std::string& msg, float time) { SetMessage(msg, time); });
  m_Listeners.Listen(events.MoneyNotice,
                     [this](const std::string& msg, int money, float time) { SetMessage(msg, money, time); });
  m_Listeners.Listen(events.SpeakShown, [this](const KT_SpeakData& line, bool autoHide) { ShowSpeak(line, autoHide); });
  m_Listeners.Listen(events.SpeakHidden, [this] { HideSpeak(); });
}

void KT_MessagePanel::OnDestroy() {
  m_Listeners.Clear();
  if (m_ShowSpeak) SetSpeakShown(false);
  PanelState::Get().captainSpeaking = false;
}

// The game waits on the captain's voice, not on the subtitle, which a guided line keeps up.
void KT_MessagePanel::Update() { PanelState::Get().captainSpeaking = IsSpeaking(); }

void KT_MessagePanel::SetSpeakShown(bool shown) {
  m_ShowSpeak = shown;
  PanelState::Get().speakShown = shown;
}

// The scene's voice player, or one of the panel's own when the scene gives none.
bg::AudioSource* KT_MessagePanel::Voice() {
  if (!m_Source) {
    m_Source = gameObject()->GetComponent<bg::AudioSource>();
    if (!m_Source) m_Source = gameObject()->AddComponent<bg::AudioSource>();
  }
  return m_Source.get();
}

bool KT_MessagePanel::IsSpeaking() const { return m_Source && m_Source->isPlaying(); }

void KT_MessagePanel::ShowNotice(const std::string& msg, const std::string& money, float time) {
  m_MsgHideTimer.Cancel();
  m_MsgShown = true;
  m_MsgText = msg;
  m_MoneyText = money;
  bg::log::Info("Notice: %s%s%s", msg.c_str(), money.empty() ? "" : " ", money.c_str());
  m_MsgHideTimer = KT_GameHelper::DelayEvent(time, [this] { m_MsgShown = false; }, this);
}

void KT_MessagePanel::SetMessage(const std::string& msg, float time) { ShowNotice(msg, "", time); }

void KT_MessagePanel::SetMessage(const std::string& msg, int money, float time) {
  ShowNotice(msg, KT_GameHelper::MoneyFormat(money), time);
}

void KT_MessagePanel::ShowSpeak(const KT_SpeakData& speakData, bool autoHide) {
  m_SpeakTimer.Cancel();
  SetSpeakShown(true);
  m_SpeakKey = speakData.SpeakStr;
  m_SpeakText = KT_GameHelper::GetLocalizedText(speakData.SpeakStr);
  bg::log::Info("Speech: %s", m_SpeakText.c_str());
  bg::AudioSource* voice = Voice();
  if (voice->isPlaying()) voice->Stop();
  if (speakData.IsTu && speakData.SpeakClip_Male) {
    voice->SetClip(speakData.SpeakClip_Male);
    voice->loop = false;
    voice->Play();
  }
  if (autoHide)
    m_SpeakTimer = KT_GameHelper::DelayEvent(speakData.MaleClipLength() + 0.5f, [this] { SetSpeakShown(false); }, this);
}

void KT_MessagePanel::HideSpeak() {
  m_SpeakTimer.Cancel();
  SetSpeakShown(false);
}

BG_REGISTER_COMPONENT(KT_MessagePanel);

}  // namespace KT
