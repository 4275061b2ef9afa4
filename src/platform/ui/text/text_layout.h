#pragma once
// Places the glyphs of rich text in a rectangle: lines, word wrap, alignment, overflow, best fit.
// Works without a GL context (FreeType metrics only), so layout is tested headless.
#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/text/rich_text.h"

namespace bg {

enum class TextAlign { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                       LowerLeft, LowerCenter, LowerRight };
enum class TextOverflow { Overflow, Truncate, Ellipsis };

struct TextSettings {
  float fontSize = 32;          // canvas units
  bool bold = false;
  glm::vec4 color{1};
  TextAlign align = TextAlign::UpperLeft;
  bool wrap = true;
  TextOverflow overflow = TextOverflow::Overflow;  // what happens to text that does not fit
  bool bestFit = false;         // shrink (down to minSize) until the text fits
  float minSize = 10, maxSize = 0;  // maxSize 0: fontSize
  float lineSpacing = 1.0f;
  bool richText = true;
};

struct PlacedGlyph {
  glm::vec2 min{0}, max{0};     // canvas units, relative to the rectangle's lower-left corner
  int atlasX = 0, atlasY = 0, atlasW = 0, atlasH = 0;
  glm::vec4 color{1};
  bool tagged = false;           // the colour came from a colour tag
  uint32_t codepoint = 0;
  int line = 0;
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;  // visible glyphs only (no spaces)
  glm::vec2 size{0};               // width of the longest line, height of all lines
  float fontSize = 0;              // after best fit
  int lineCount = 0;
  bool clipped = false;            // lines or characters were dropped to fit
  uint64_t atlasGeneration = 0;    // glyph places are only valid for this atlas generation
};

// rectSize <= 0 on an axis means unbounded on that axis. pixelsPerUnit is the canvas scale, so
// glyphs are rasterised at the size they appear on screen.
TextLayout LayoutText(const std::string& text, const TextSettings& settings, glm::vec2 rectSize,
                      float pixelsPerUnit);

}  // namespace bg
