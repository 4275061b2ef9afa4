/*
 * Writes a translated text into the label on the same object, and again after each language
 * change. Bind finds or adds the component on a label's object and gives it a key. Awake, SetKey
 * and the language event all end in Refresh, the one place that touches the label.
 */
#include "ui/KT_LocalizedText.h"

#include "core/KT_GameHelper.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/text/string_table.h"
#include "platform/ui/widgets/label.h"

namespace KT {

void KT_LocalizedText::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_Key", m_Key);
  v.Field("m_Format", m_Format);
}

void KT_LocalizedText::Awake() {
  m_Token = bg::StringTables::onLanguageChanged().Subscribe([this] { Refresh(); });
  Refresh();
}

void KT_LocalizedText::OnDestroy() { bg::StringTables::onLanguageChanged().Unsubscribe(m_Token); }

void KT_LocalizedText::SetKey(const std::string& key, const std::string& format) {
  m_Key = key;
  m_Format = format;
  Refresh();
}

bg::Label* KT_LocalizedText::Bind(bg::Label* label, const std::string& key, const std::string& format) {
  if (!label) return nullptr;
  auto* text = label->gameObject()->GetComponent<KT_LocalizedText>();
  if (!text) text = label->gameObject()->AddComponent<KT_LocalizedText>();
  text->SetKey(key, format);
  return label;
}

void KT_LocalizedText::BindFirstLabel(bg::GameObject* holder, const std::string& key, const std::string& format) {
  if (holder) Bind(holder->GetComponentInChildren<bg::Label>(true), key, format);
}

void KT_LocalizedText::Refresh() {
  bg::Label* label = gameObject()->GetComponent<bg::Label>();
  // Without a key the label keeps the text it already has.
  if (!label || m_Key.empty()) return;
  std::string text = KT_GameHelper::GetLocalizedText(m_Key);
  // Only the first "{}" is replaced: "<b>{}</b>" around Menu gives "<b>Menu</b>". A format without
  // the mark, or an empty one, leaves the text bare.
  if (const size_t at = m_Format.find("{}"); at != std::string::npos)
    text = m_Format.substr(0, at) + text + m_Format.substr(at + 2);
  label->text = text;
}

BG_REGISTER_COMPONENT(KT_LocalizedText);

}  // namespace KT
