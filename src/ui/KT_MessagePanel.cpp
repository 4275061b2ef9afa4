/*
 * Shows the notices and spoken lines raised through GameEvents, in two widgets that Build makes on
 * one layer. The SetMessage forms meet in ShowNotice, and ShowSpeak stores the line before
 * WriteSpeak puts it in the bubble. Keys and composed lines are kept beside the finished text, so
 * that Relocalize can write again what is on the screen. Through PanelState the panel reports two
 * separate things: whether a subtitle is up and whether the voice is playing.
 */
#include "ui/KT_MessagePanel.h"

#include <algorithm>

#include "core/KT_GameHelper.h"
#include "core/KT_SpeakData.h"
#include "platform/audio/audio_source.h"
#include "platform/log/log.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/text/string_table.h"
#include "platform/time/time.h"
#include "platform/ui/hud/speech_bubble.h"
#include "platform/ui/hud/toast.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/visibility_group.h"
#include "platform/ui/widgets/label.h"

namespace KT {

void KT_MessagePanel::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_Source", m_Source);
  v.Field("m_NoticePosition", m_NoticePosition);
  v.Field("m_SpeakPosition", m_SpeakPosition);
  v.Field("m_SpeakMaxWidth", m_SpeakMaxWidth);
}

// Both boxes on a layer of their own that never takes a touch.
void KT_MessagePanel::Build() {
  bg::GameObject* layer = bg::GameObject::Create("Messages", transform());
  bg::RectOf(layer->AddComponent<bg::VisibilityGroup>())->Stretch();
  layer->GetComponent<bg::VisibilityGroup>()->SetBlocksRaycasts(false);
  layer->GetComponent<bg::VisibilityGroup>()->SetInteractable(false);
  m_MsgBg = bg::GameObject::Create("Notice", layer->transform())->AddComponent<bg::Toast>();
  bg::RectOf(m_MsgBg.get())->Place({0.5f, 1}, {600, 80}, m_NoticePosition, glm::vec2(0.5f, 1));
  m_MsgBg->label()->settings.fontSize = 34;
  m_SpeakBg = bg::GameObject::Create("Speech", layer->transform())->AddComponent<bg::SpeechBubble>();
  m_SpeakBg->maxWidth = m_SpeakMaxWidth;
  m_SpeakBg->tailPosition = 0.08f;
  bg::RectOf(m_SpeakBg.get())->Place({0.5f, 0}, {400, 100}, m_SpeakPosition, glm::vec2(0.5f, 0));
  m_SpeakBg->label()->settings.fontSize = 32;
  m_SpeakBg->Hide();
}

void KT_MessagePanel::Awake() {
  Singleton::Awake();
  Build();
  GameEvents& events = GameEvents::Get();
  m_Listeners.Listen(events.Notice, [this](const std::string& msg, float time) { SetMessage(msg, time); });
  m_Listeners.Listen(events.MoneyNotice,
                     [this](const std::string& msg, int money, float time) { SetMessage(msg, money, time); });
  m_Listeners.Listen(events.ComposedNotice, [this](const KT_ComposedText& lines, float time) { SetMessage(lines, time); });
  m_Listeners.Listen(events.SpeakShown, [this](const KT_SpeakData& line, bool autoHide) { ShowSpeak(line, autoHide); });
  m_Listeners.Listen(events.SpeakHidden, [this] { HideSpeak(); });
  m_Listeners.Listen(bg::StringTables::onLanguageChanged(), [this] { Relocalize(); });
}

void KT_MessagePanel::OnDestroy() {
  m_Listeners.Clear();
  // PanelState is shared and stays when the panel goes, so both of its flags are lowered here;
  // left up, they would report a subtitle or a voice that no longer exists.
  if (m_ShowSpeak) SetSpeakShown(false);
  PanelState::Get().captainSpeaking = false;
}

// The game waits on the captain's voice, not on the subtitle, which a guided line keeps up.
void KT_MessagePanel::Update() { PanelState::Get().captainSpeaking = IsSpeaking(); }

// Keeps the member flag, the bubble and PanelState in step. Showing or hiding the bubble directly
// would leave the other two behind.
void KT_MessagePanel::SetSpeakShown(bool shown) {
  m_ShowSpeak = shown;
  if (m_SpeakBg) {
    if (shown)
      m_SpeakBg->Show();
    else
      m_SpeakBg->Hide();
  }
  PanelState::Get().speakShown = shown;
}

// The scene's voice player, or one of the panel's own when the scene gives none.
bg::AudioSource* KT_MessagePanel::Voice() {
  // Found or added at the first spoken line and kept from then on. Until there is a source,
  // IsSpeaking answers false.
  if (!m_Source) {
    m_Source = gameObject()->GetComponent<bg::AudioSource>();
    if (!m_Source) m_Source = gameObject()->AddComponent<bg::AudioSource>();
  }
  return m_Source.get();
}

bool KT_MessagePanel::IsSpeaking() const { return m_Source && m_Source->isPlaying(); }

void KT_MessagePanel::ShowNotice(const std::string& msg, const std::string& money, float time) {
  // The old notice's timer would otherwise hide the new one early: with two 3 s notices at 0 s and
  // 2 s, the second would go at 3 s instead of 5 s.
  m_MsgHideTimer.Cancel();
  m_MsgShown = true;
  m_MsgText = msg;
  // Most notices come written out already; their key lets them follow a language change.
  m_MsgKey = bg::StringTables::Has("Localization", msg) ? msg : bg::StringTables::KeyOf("Localization", msg);
  // Emptied so that a plain notice does not keep the lines of an earlier composed one, which
  // Relocalize would prefer.
  m_MsgLines = {};
  m_MoneyText = money;
  // The moment the notice ends, from which Relocalize works out the seconds left.
  m_MsgUntil = bg::Time::time + time;
  bg::log::Info("Notice: %s%s%s", msg.c_str(), money.empty() ? "" : " ", money.c_str());
  const std::string text = KT_GameHelper::GetLocalizedText(msg);
  if (m_MsgBg) m_MsgBg->Show(money.empty() ? text : text + "   <b>" + money + "</b>", time);
  m_MsgHideTimer = KT_GameHelper::DelayEvent(time, [this] {
    m_MsgShown = false;
    if (m_MsgBg) m_MsgBg->HideNow();
  }, this);
}

void KT_MessagePanel::SetMessage(const std::string& msg, float time) { ShowNotice(msg, "", time); }

void KT_MessagePanel::SetMessage(const std::string& msg, int money, float time) {
  ShowNotice(msg, KT_GameHelper::MoneyFormat(money), time);
}

void KT_MessagePanel::SetMessage(const KT_ComposedText& lines, float time) {
  ShowNotice(lines.Text(), "", time);
  // Stored after ShowNotice, which empties m_MsgLines; the other way round the lines would be lost
  // before a language change could use them.
  m_MsgLines = lines;
}

void KT_MessagePanel::ShowSpeak(const KT_SpeakData& speakData, bool autoHide) {
  // The last line's timer must not take down the new line.
  m_SpeakTimer.Cancel();
  SetSpeakShown(true);
  m_SpeakKey = speakData.SpeakStr;
  m_SpeakIsCaptain = speakData.IsTu;
  WriteSpeak();
  bg::log::Info("Speech: %s", m_SpeakText.c_str());
  bg::AudioSource* voice = Voice();
  // Stopped even when the new line has no voice, so the earlier one does not run on under the
  // wrong subtitle.
  if (voice->isPlaying()) voice->Stop();
  if (speakData.IsTu && speakData.SpeakClip_Male) {
    voice->SetClip(speakData.SpeakClip_Male);
    voice->loop = false;
    voice->Play();
  }
  // The subtitle outlasts the clip by half a second: a length of 2.5 gives 3.0 s. Without autoHide
  // it stays until HideSpeak, or until a later line that hides itself.
  if (autoHide)
    m_SpeakTimer = KT_GameHelper::DelayEvent(speakData.MaleClipLength() + 0.5f, [this] { SetSpeakShown(false); }, this);
}

void KT_MessagePanel::WriteSpeak() {
  // Starts from the stored key and speaker, so Relocalize can call it without the KT_SpeakData.
  // m_SpeakText holds the line alone; the captain's name goes only into the bubble.
  m_SpeakText = KT_GameHelper::GetLocalizedText(m_SpeakKey);
  // The captain speaks over the radio: his name leads the line.
  if (m_SpeakBg)
    m_SpeakBg->SetText(m_SpeakIsCaptain ? "<color=#b0701a><b>" + KT_GameHelper::GetLocalizedText("HUD_CAPTAIN") +
                                              ":</b></color> " + m_SpeakText
                                        : m_SpeakText);
}

void KT_MessagePanel::Relocalize() {
  // The line and the notice up now are written again in the new language.
  if (m_ShowSpeak && !m_SpeakKey.empty()) WriteSpeak();
  if (m_MsgShown && m_MsgBg) {
    // Composed lines come first, as Text() puts them together afresh; then the key; a text without
    // a key is repeated as it was.
    const std::string text = !m_MsgLines.empty() ? m_MsgLines.Text()
                             : m_MsgKey.empty()  ? m_MsgText
                                                 : KT_GameHelper::GetLocalizedText(m_MsgKey);
    // Show takes a new duration, so it gets only what is left: ending at 12 with the clock at 10.5
    // gives 1.5 s. The floor of 0.1 covers an end already reached while the hide timer has yet to
    // run. That timer is left alone and still ends the notice at its first time.
    const float left = std::max(0.1f, static_cast<float>(m_MsgUntil - bg::Time::time));
    m_MsgBg->Show(m_MoneyText.empty() ? text : text + "   <b>" + m_MoneyText + "</b>", left);
  }
}

void KT_MessagePanel::HideSpeak() {
  m_SpeakTimer.Cancel();
  SetSpeakShown(false);
}

BG_REGISTER_COMPONENT(KT_MessagePanel);

}  // namespace KT
