#pragma once
// Keeps a label in the chosen language: its text is the localised m_Key (wrapped in m_Format,
// where "{}" stands for the text), written when it wakes and again whenever the language changes.
#include <string>

#include "platform/scene/component.h"
#include "platform/time/event.h"

namespace bg {
class GameObject;
class Label;
}

namespace KT {

class KT_LocalizedText : public bg::Component {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;

  void SetKey(const std::string& key, const std::string& format = "");
  // Keeps `label` showing `key` from now on, in whatever language is chosen (the label's own
  // KT_LocalizedText, added the first time). Returns the label.
  static bg::Label* Bind(bg::Label* label, const std::string& key, const std::string& format = "");
  // The same for the caption of a button (the first label under it). Returns the button.
  template <class Button>
  static Button* BindCaption(Button* button, const std::string& key, const std::string& format = "") {
    if (button) BindFirstLabel(button->gameObject(), key, format);
    return button;
  }
  static void BindFirstLabel(bg::GameObject* holder, const std::string& key, const std::string& format = "");
  // Writes the text again in the current language.
  void Refresh();

  std::string m_Key;
  std::string m_Format;

 private:
  bg::EventToken m_Token;
};

}  // namespace KT
