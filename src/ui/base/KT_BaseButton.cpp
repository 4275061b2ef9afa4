/*
 * Keeps a building's button in step with the building. Setup stores the parts, subscribes to the
 * building and the one before it, lets WatchFigure hook up a subclass's own number, and draws the
 * first state. From then on events drive CheckState, ChangeLevel and SetFigure, while a tap opens
 * the shared info card for m_Base. The tokens kept along the way let OnDestroy undo the
 * subscriptions on buildings that still exist.
 */
#include "ui/base/KT_BaseButton.h"

#include "base/KT_Base.h"
#include "base/KT_ConsumeBase.h"
#include "base/KT_Generator.h"
#include "base/KT_Tents.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/label.h"
#include "ui/base/BaseUi.h"
#include "ui/base/KT_BuildingInfoPanel.h"

namespace KT {

// Call once per button: a second call would subscribe again and overwrite m_LevelToken, leaving
// the first subscription with no way to be removed. With a null base the parts are stored and
// nothing is followed.
void KT_BaseButton::Setup(KT_Base* base, KT_Base* previous, const Parts& parts, std::vector<int> lines) {
  m_Base = base;
  m_PreviousBase = previous;
  m_ClickBtn = parts.click;
  m_UnlockObj = parts.unlockObj;
  m_LockObj = parts.lockObj;
  m_DisableObj = parts.disableObj;
  m_DisconnectObj = parts.disconnectObj;
  m_LevelTxt = parts.levelTxt;
  m_FigureTxt = parts.figureTxt;
  m_ConnectLineIndex = std::move(lines);
  if (!base) return;

  // The event's address is kept beside its token so that OnDestroy can tell which building it
  // belongs to.
  auto follow = [this](bg::Event<>& e) { m_Tokens.emplace_back(&e, e.Subscribe([this] { CheckState(); })); };
  if (previous) follow(previous->UnlockEvent);
  follow(base->UnlockEvent);
  follow(base->UpgradeEvent);
  follow(base->InitEvent);
  m_LevelToken = base->LevelChange.Subscribe([this](int level) { ChangeLevel(level); });
  // The closures below hold their own copy of the lines instead of this, because the building
  // keeps them and may outlive the button.
  const std::vector<int> own = m_ConnectLineIndex;
  if (auto* consumer = dynamic_cast<KT_ConsumeBase*>(base)) {
    m_ConnectToken = consumer->ConnectEvent.Subscribe([this](bool on) { CheckConnect(on); });
    consumer->GetConnectLine = [own] { return own; };
  } else if (auto* generator = dynamic_cast<KT_Generator*>(base)) {
    generator->GetConnectLine = [own] { return own; };
  }
  if (bg::Button* click = m_ClickBtn.get())
    click->AddListener([this] {
      if (!CanTap()) return;
      baseui::PlayClick();
      if (KT_BuildingInfoPanel* card = KT_BuildingInfoPanel::Instance()) {
        card->SetActive(true);
        card->SetBuild(m_Base.get());
      }
    });
  // Must follow the assignment of m_Base, which the overrides read.
  WatchFigure();
  // A negative level is not written to the label.
  if (base->CurrentLevel() >= 0) ChangeLevel(base->CurrentLevel());
  CheckState();
}

void KT_BaseButton::OnDestroy() {
  m_Listeners.Clear();
  // The buildings may go first when the scene closes: only live ones are unsubscribed from.
  auto owned = [](KT_Base* b, bg::Event<>* e) {
    return b && (e == &b->UnlockEvent || e == &b->UpgradeEvent || e == &b->InitEvent);
  };
  KT_Base* base = m_Base.get();
  KT_Base* previous = m_PreviousBase.get();
  for (auto& [event, token] : m_Tokens)
    if (owned(base, event) || owned(previous, event)) event->Unsubscribe(token);
  m_Tokens.clear();
  if (base) {
    base->LevelChange.Unsubscribe(m_LevelToken);
    if (auto* consumer = dynamic_cast<KT_ConsumeBase*>(base)) consumer->ConnectEvent.Unsubscribe(m_ConnectToken);
    if (auto* generator = dynamic_cast<KT_Generator*>(base)) generator->FuelChange.Unsubscribe(m_FuelToken);
  }
}

// Levels count from 0, so level 0 reads "[LV.1]".
void KT_BaseButton::ChangeLevel(int level) {
  if (bg::Label* txt = m_LevelTxt.get()) txt->text = "[LV." + std::to_string(level + 1) + "]";
}

void KT_BaseButton::SetFigure(int value) {
  if (bg::Label* txt = m_FigureTxt.get()) txt->text = baseui::Num(value);
}

bool KT_BaseButton::CanTap() const {
  return (m_UnlockObj && m_UnlockObj->activeSelf()) || (m_LockObj && m_LockObj->activeSelf());
}

void KT_BaseButton::CheckState() {
  KT_Base* base = m_Base.get();
  if (!base) return;
  const bool built = base->IsUnlock();
  const KT_Base* previous = m_PreviousBase.get();
  // With no building before it, the first in a chain counts as ready to be built.
  const bool previousBuilt = !previous || previous->IsUnlock();
  // Exactly one of the three states holds: built, ready to build, or waiting for the previous
  // building. Unbuilt after a built one, for example, turns on m_LockObj alone.
  if (m_UnlockObj) m_UnlockObj->SetActive(built);
  if (m_LockObj) m_LockObj->SetActive(!built && previousBuilt);
  if (m_DisableObj) m_DisableObj->SetActive(!built && !previousBuilt);
  if (m_LevelTxt) m_LevelTxt->gameObject()->SetActive(built);
  // Comes last because CanTap reads the active flags set just above.
  if (bg::Button* click = m_ClickBtn.get()) click->interactable = CanTap();
}

void KT_BaseButton::CheckConnect(bool) {}

void KT_ConsumeBaseButton::CheckState() {
  KT_BaseButton::CheckState();
  // Building or upgrading can change the mark too, so it is refreshed here; the argument is
  // ignored.
  CheckConnect(false);
}

void KT_ConsumeBaseButton::CheckConnect(bool) {
  // The building's own state counts, not what the event carried.
  const auto* consumer = dynamic_cast<const KT_ConsumeBase*>(m_Base.get());
  // The qualified call bypasses any override of IsUnlock and uses KT_Base's own answer. The mark
  // shows only on a building that is built but not connected.
  if (m_DisconnectObj && consumer) m_DisconnectObj->SetActive(consumer->KT_Base::IsUnlock() && !consumer->IsConnect());
}

void KT_TentsButton::WatchFigure() {
  auto* tents = dynamic_cast<KT_Tents*>(m_Base.get());
  if (!tents) return;
  SetFigure(tents->CurrentBed());
  // Stored in m_Tokens, so OnDestroy removes these along with the base class's own.
  m_Tokens.emplace_back(&tents->UpgradeEvent, tents->UpgradeEvent.Subscribe([this, tents] { SetFigure(tents->CurrentBed()); }));
  m_Tokens.emplace_back(&tents->UnlockEvent, tents->UnlockEvent.Subscribe([this, tents] { SetFigure(tents->CurrentBed()); }));
}

void KT_DiningRoomButton::WatchFigure() {
  // The count comes from a game-wide event and not from the building, so m_Listeners holds it and
  // no token is needed.
  m_Listeners.Listen(GameEvents::Get().DiningRoomProvisionChange, [this](int n) { SetFigure(n); });
}

void KT_ClinicButton::WatchFigure() {
  m_Listeners.Listen(GameEvents::Get().ClinicMedkitsCountChange, [this](int n) { SetFigure(n); });
}

void KT_GeneratorButton::WatchFigure() {
  auto* generator = dynamic_cast<KT_Generator*>(m_Base.get());
  if (!generator) return;
  // Read once now, since the event reports only later changes.
  SetFigure(generator->CurrentFuel());
  // FuelChange carries an int, so it cannot go into m_Tokens and has a token of its own.
  m_FuelToken = generator->FuelChange.Subscribe([this](int n) { SetFigure(n); });
}

BG_REGISTER_COMPONENT(KT_BaseButton);
BG_REGISTER_COMPONENT(KT_ConsumeBaseButton);
BG_REGISTER_COMPONENT(KT_TentsButton);
BG_REGISTER_COMPONENT(KT_DiningRoomButton);
BG_REGISTER_COMPONENT(KT_ClinicButton);
BG_REGISTER_COMPONENT(KT_TowerButton);
BG_REGISTER_COMPONENT(KT_GeneratorButton);

}  // namespace KT
