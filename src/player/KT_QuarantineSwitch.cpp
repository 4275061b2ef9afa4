/*
 * Runs a lever pull as a chain of callbacks: the handle turns down, the quarantine is cleared, and
 * after a pause of one second the handle turns back. IsProcessing is set for the whole chain,
 * about 2.2 s with a handle (0.6 + 1.0 + 0.6), and blocks a second pull meanwhile. Fade runs
 * beside the turns and changes the glow.
 */
#include "player/KT_QuarantineSwitch.h"

#include "base/BaseManager.h"
#include "core/DayManager.h"
#include "core/GameEvents.h"
#include "core/KT_GameHelper.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/scene/transform.h"
#include "platform/time/tween.h"
#include "services/AudioManager.h"

namespace KT {

void KT_QuarantineSwitch::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_Handle", m_Handle);
  v.Field("m_Renderer", m_Renderer);
  v.Field("m_DoorRenderer", m_DoorRenderer);
}

std::string KT_QuarantineSwitch::GetInteractName() const { return KT_GameHelper::GetLocalizedText("CONTEXT_PRESS"); }

void KT_QuarantineSwitch::Interact(bg::Collider*) {
  if (IsProcessing) return;
  const DayManager* days = DayManager::Instance();
  // Returns before IsProcessing is set, so the hint can be shown again. Without a DayManager the
  // lever works as on a later day.
  if (days && days->Day() < 3) {
    GameEvents::Get().Notice.Invoke(KT_GameHelper::GetLocalizedText("BASE_QUARANTINE_DAMPER_TUTORIAL"), 3.0f);
    return;
  }
  if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound("Switch");
  IsProcessing = true;
  Fade(1.0f);
  Turn(170.0f, [this] {
    if (BaseManager* base = BaseManager::Instance()) base->ClearQuarantine();
    KT_GameHelper::DelayEvent(1.0f, [this] {
      if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound("Switch");
      Fade(0.4f);
      Turn(-170.0f, [this] { IsProcessing = false; });
    }, this);
  });
}

// The second material of the lever and of the pen's door glows while the damper runs.
void KT_QuarantineSwitch::Fade(float to) {
  for (bg::GameObject* go : {m_Renderer.get(), m_DoorRenderer.get()}) {
    bg::MeshRenderer* r = go ? go->GetComponent<bg::MeshRenderer>() : nullptr;
    if (!r || r->materials.size() < 2 || !r->materials[1]) continue;
    // The tween's callback holds its own shared pointer, which keeps the material alive until the
    // fade is over.
    bg::MaterialPtr m = r->materials[1];
    const float from = m->GetColor("_BaseColor").a;
    bg::Tweens::Float(this, from, to, 0.5f, [m](float a) {
      // The colour is read afresh at each step, so the fade writes alpha and keeps the current
      // red, green and blue.
      glm::vec4 c = m->GetColor("_BaseColor");
      c.a = a;
      m->SetColor("_BaseColor", c);
    });
  }
}

void KT_QuarantineSwitch::Turn(float degrees, std::function<void()> done) {
  bg::Transform* handle = m_Handle.get();
  // Without a handle the callback runs at once, so the chain still clears the quarantine and
  // releases IsProcessing.
  if (!handle) {
    if (done) done();
    return;
  }
  // Multiplying on the right turns the handle about its own x axis, starting from where it is now;
  // 170 and then -170 bring it back.
  const glm::quat to = handle->localRotation() * glm::angleAxis(glm::radians(degrees), glm::vec3(1, 0, 0));
  bg::Tweens::LocalRotate(handle, to, 0.6f).OnComplete(std::move(done));
}

BG_REGISTER_COMPONENT(KT_QuarantineSwitch);

}  // namespace KT
