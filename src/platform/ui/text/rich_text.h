#pragma once
// Rich text: <color=green>..</color>, <color=#RRGGBB> or #RRGGBBAA, <b>..</b>, <size=N>..</size>,
// nested freely. A tag that is not understood, or a closing tag with nothing to close, is shown as
// the literal text it is; a tag left open runs to the end of the text.
#include <glm/glm.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bg {

struct TextRun {
  std::u32string text;
  std::optional<glm::vec4> color;  // none: the label's own colour
  bool bold = false;
  std::optional<float> size;       // none: the label's font size
};

// Splits marked-up text into runs of one style each (neighbouring runs always differ in style).
std::vector<TextRun> ParseRichText(const std::string& text);
// The text with every understood tag removed.
std::string StripRichText(const std::string& text);

// "green", "#ff8800", "#ff880080": the named palette first, then hex. Names ignore case.
std::optional<glm::vec4> ParseColor(std::string_view text);
// Replaces the named palette (the UI theme loads it from content).
void SetNamedColor(const std::string& name, glm::vec4 color);

}  // namespace bg
