#include "ui/KT_MessagePanel.h"

#include "core/KT_GameHelper.h"
#include "core/KT_SpeakData.h"
#include "platform/log/log.h"
#include "platform/scene/registry.h"

namespace KT {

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
  m_ShowSpeak = true;
  m_SpeakKey = speakData.SpeakStr;
  m_SpeakText = KT_GameHelper::GetLocalizedText(speakData.SpeakStr);
  bg::log::Info("Speech: %s", m_SpeakText.c_str());
  if (autoHide)
    m_SpeakTimer = KT_GameHelper::DelayEvent(speakData.MaleClipLength() + 0.5f, [this] { m_ShowSpeak = false; }, this);
}

void KT_MessagePanel::HideSpeak() {
  m_SpeakTimer.Cancel();
  m_ShowSpeak = false;
}

BG_REGISTER_COMPONENT(KT_MessagePanel);

}  // namespace KT
