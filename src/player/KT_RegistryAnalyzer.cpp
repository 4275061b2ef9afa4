/*
 * Tests the aimed survivor for infection and shows the answer on a lamp. UseStart spends a charge,
 * raises the liquid for 2.5 s and then sets three timers that show the result, lower the device
 * and make it ready again. IsUsing and the holder's changing flag stay set until the last timer,
 * about 4.5 s after the start. The count is changed through SetCount, which tells the rest of the
 * game.
 */
#include "player/KT_RegistryAnalyzer.h"

#include <algorithm>

#include "core/GameEvents.h"
#include "core/KT_GameHelper.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/render/material.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
#include "platform/scene/transform.h"
#include "platform/time/tween.h"
#include "player/KT_CharacterWeapon.h"
#include "survivors/KT_Survivor.h"

namespace KT {

void KT_RegistryAnalyzer::VisitFields(bg::FieldVisitor& v) {
  KT_Weapon::VisitFields(v);
  v.Field("m_Liquid", m_Liquid);
  v.Field("m_LiquidBeginScale", m_LiquidBeginScale);
  v.Field("m_ShowResultRen", m_ShowResultRen);
  v.Field("m_RayCastDis", m_RayCastDis);
  v.Field("m_RayCastLayer", m_RayCastLayer);
  v.Field("m_NorCol", m_NorCol);
  v.Field("m_DangerCol", m_DangerCol);
  v.Field("m_UseClip", m_UseClip);
}

void KT_RegistryAnalyzer::Awake() {
  KT_Weapon::Awake();
  m_Mask = MaskOf(m_RayCastLayer);
  ResetLiquid();
}

void KT_RegistryAnalyzer::SetCount(int count) {
  m_Count = count;
  GameEvents::Get().RegistryCountChange.Invoke(count);
}

// An initial count replaces the old one, others add to it: holding 3, a count of 2 gives 2 when
// isInit is set and 5 when it is not.
void KT_RegistryAnalyzer::AddCount(int count, bool isInit) { SetCount(isInit ? count : m_Count + count); }

glm::vec4 KT_RegistryAnalyzer::LampColour() const { return m_LampOn ? m_Lamp : glm::vec4(0, 0, 0, 1); }

void KT_RegistryAnalyzer::SetLamp(bool on, const glm::vec4& colour) {
  // Stored before the material is looked up, so LampColour answers correctly even for a model
  // without a lamp.
  m_LampOn = on;
  m_Lamp = colour;
  // The result lamp is the device's third material (its last on a simpler model).
  bg::Material* lamp = OwnMaterial(m_ShowResultRen, 2);
  if (!lamp) return;
  lamp->SetKeyword("_EMISSION", on);
  lamp->SetColor("_EmissionColor", on ? colour : glm::vec4(0, 0, 0, 1));
  lamp->SetColor("_BaseColor", on ? colour : glm::vec4(0.08f, 0.08f, 0.08f, 1));
}

void KT_RegistryAnalyzer::ResetLiquid() {
  if (bg::Transform* liquid = m_Liquid.get()) liquid->SetLocalScale(m_LiquidBeginScale);
  SetLamp(false, glm::vec4(0));
}

void KT_RegistryAnalyzer::Equip() {
  ResetLiquid();
  KT_Weapon::Equip();
}

void KT_RegistryAnalyzer::UseStart() {
  KT_Survivor* survivor = AimedSurvivor(m_RayCastDis, m_Mask);
  // Leaving here costs no charge, because the count drops further down.
  if (!survivor) return;
  // Read now and captured by value, so the result does not depend on the survivor still existing
  // when the lamp lights.
  const bool infected = survivor->Data().IsInfector;
  KT_CharacterWeapon* holder = KT_CharacterWeapon::Instance();
  if (holder) holder->SetIsChangingWeapon(true);
  SetCount(m_Count - 1);
  IsUsing = true;
  KT_Weapon::UseStart();
  if (bg::AudioSource* source = Source(); source && m_UseClip) source->PlayOneShot(m_UseClip);
  bg::Transform* liquid = m_Liquid.get();
  const glm::vec3 from = liquid ? liquid->localScale() : m_LiquidBeginScale;
  // Only z grows, by default from 0.05 to 1, while x and y keep the scale they had at the start.
  bg::Tweens::Float(this, from.z, 1.0f, 2.5f, [this, from](float z) {
    if (bg::Transform* l = m_Liquid.get()) l->SetLocalScale(glm::vec3(from.x, from.y, z));
  }).OnComplete([this, infected] {
    // The three delays all count from the moment the liquid is full, not from one another.
    KT_GameHelper::DelayEvent(0.3f, [this, infected] {
      TweenTo(m_EquipPos, m_EquipAng, 0.5f, {}, [this, infected] { SetLamp(true, infected ? m_DangerCol : m_NorCol); });
    }, this);
    // Lowering takes 0.5 s and so ends at 2.0 s, just as the next timer raises the device again
    // with the liquid and lamp reset.
    KT_GameHelper::DelayEvent(1.5f, [this] { TweenTo(m_UnequipPos, m_UnequipAng, 0.5f); }, this);
    KT_GameHelper::DelayEvent(2.0f, [this] {
      TweenTo(m_EquipPos, m_EquipAng, 0.5f);
      if (bg::Transform* l = m_Liquid.get()) l->SetLocalScale(m_LiquidBeginScale);
      SetLamp(false, glm::vec4(0));
      if (KT_CharacterWeapon* h = KT_CharacterWeapon::Instance()) h->SetIsChangingWeapon(false);
      IsUsing = false;
    }, this);
  });
}

BG_REGISTER_COMPONENT(KT_RegistryAnalyzer);

}  // namespace KT
