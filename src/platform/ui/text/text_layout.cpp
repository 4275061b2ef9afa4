/*
 * Computes where each glyph of a text goes inside a rectangle, in canvas units with y pointing up.
 * The text is flattened to styled characters, broken into lines and measured; best fit repeats
 * that pass at several scales. The chosen lines are then cut for overflow and placed from the top
 * down. Measuring and placing both ask Font for glyphs, so a layout fills the atlas as it goes and
 * may even cause it to be wiped, which the returned atlasGeneration reveals.
 */
#include "platform/ui/text/text_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/text/font.h"

namespace bg {
namespace {

// A character with its style already resolved, so lines can be split and trimmed without going
// back to the runs.
struct Char {
  char32_t cp;
  float size;  // canvas units
  bool bold;
  glm::vec4 color;
  float advance = 0;  // canvas units
  bool tagged = false;
};

struct Line {
  std::vector<Char> chars;
  float width = 0, ascent = 0, height = 0;
};

// Glyphs exist at whole pixel sizes only: 30 units at 1.5 pixels per unit give 45. The lower limit
// of 2 matches the one in GetGlyph.
int PixelSize(float size, float ppu) { return std::max(2, int(std::lround(size * ppu))); }

float Advance(Char& c, float ppu) {
  if (c.cp == '\n') return 0;
  const int px = PixelSize(c.size, ppu);
  // Measured on the glyph that will be drawn, then brought back to canvas units: 11 px at 2 pixels
  // per unit is 5.5.
  return Font::Get(c.bold).GetGlyph(c.cp, px).advance / ppu;
}

bool IsSpace(char32_t cp) { return cp == ' ' || cp == '\t'; }

std::vector<Char> Flatten(const std::string& text, const TextSettings& s, float scale) {
  std::vector<Char> out;
  std::vector<TextRun> runs;
  if (s.richText) {
    runs = ParseRichText(text);
  } else {
    runs.push_back(TextRun{DecodeUtf8(text), std::nullopt, false, std::nullopt});
  }
  for (const TextRun& r : runs)
    for (char32_t cp : r.text) {
      // Dropping '\r' makes a CRLF pair count as one line break.
      if (cp == '\r') continue;
      // A tab becomes a single space. The scale also applies to sizes from tags, so <size=40> at
      // scale 0.5 is 20.
      Char c{cp == '\t' ? U' ' : cp, r.size.value_or(s.fontSize) * scale, s.bold || r.bold, r.color.value_or(s.color)};
      c.tagged = r.color.has_value();
      out.push_back(c);
    }
  return out;
}

// Has to be called again whenever the characters of a line change. The tallest character sets
// ascent and height, and the spacing factor stretches the height only.
void FinishLine(Line& line, float ppu, float spacing) {
  // Trailing spaces do not count towards alignment.
  float w = 0, trailing = 0;
  float ascent = 0, height = 0;
  for (const Char& c : line.chars) {
    w += c.advance;
    trailing = IsSpace(c.cp) ? trailing + c.advance : 0;
    const int px = PixelSize(c.size, ppu);
    const Font& f = Font::Get(c.bold);
    ascent = std::max(ascent, f.Ascender(px) / ppu);
    height = std::max(height, f.LineHeight(px) / ppu);
  }
  line.width = w - trailing;
  line.ascent = ascent;
  line.height = height * spacing;
}

// Greedy word wrap that also fills in each character's advance. The result holds at least one
// line, even for empty text.
std::vector<Line> BreakLines(std::vector<Char>& chars, const TextSettings& s, float maxWidth, float ppu,
                             float baseSize) {
  std::vector<Line> lines(1);
  float width = 0;
  int lastBreak = -1;  // index in the current line after which we may break
  for (Char& c : chars) {
    c.advance = Advance(c, ppu);
    Line& line = lines.back();
    if (c.cp == '\n') {
      lines.emplace_back();
      width = 0;
      lastBreak = -1;
      continue;
    }
    // A space may hang over the edge, as it is not counted in the width. The check for a non-empty
    // line lets a character wider than the whole rectangle still get a line.
    if (s.wrap && maxWidth > 0 && !IsSpace(c.cp) && width + c.advance > maxWidth + 0.01f && !line.chars.empty()) {
      Line next;
      // If the last letter of "aa bb" overflows, lastBreak is 2: the first b moves down to join it
      // and the space stays behind. Without a break point the word is split right here.
      if (lastBreak >= 0) {
        next.chars.assign(line.chars.begin() + lastBreak + 1, line.chars.end());
        line.chars.resize(size_t(lastBreak) + 1);
      }
      lines.push_back(std::move(next));
      width = 0;
      // The moved characters already take up room on the new line, so the width restarts from
      // their sum.
      for (const Char& k : lines.back().chars) width += k.advance;
      lastBreak = -1;
    }
    Line& cur = lines.back();
    if (IsSpace(c.cp) && cur.chars.empty() && lines.size() > 1 && width == 0) continue;  // no leading space after a wrap
    cur.chars.push_back(c);
    width += c.advance;
    if (IsSpace(c.cp)) lastBreak = int(cur.chars.size()) - 1;
  }
  for (Line& l : lines) {
    // An empty line still takes the height of the label's font.
    if (l.chars.empty()) {
      const int px = PixelSize(baseSize, ppu);
      const Font& f = Font::Get(s.bold);
      l.ascent = f.Ascender(px) / ppu;
      l.height = f.LineHeight(px) / ppu * s.lineSpacing;
      continue;
    }
    FinishLine(l, ppu, s.lineSpacing);
  }
  return lines;
}

float TotalHeight(const std::vector<Line>& lines) {
  float h = 0;
  for (const Line& l : lines) h += l.height;
  return h;
}

// Cuts the line so that it and an ellipsis fit in maxWidth.
void AddEllipsis(Line& line, float maxWidth, float ppu, const TextSettings& s) {
  // Mixing a temporary with an existing element makes this a copy, so it outlives the pop_back
  // calls below.
  const Char& last = line.chars.empty() ? Char{U'.', s.fontSize, s.bold, s.color} : line.chars.back();
  // The built-in font would draw U+2026 as '?', so it gets three full stops.
  const bool builtIn = Font::Get(last.bold).builtIn();
  std::vector<Char> dots;
  for (char32_t cp : builtIn ? std::u32string(U"...") : std::u32string(U"\u2026")) {
    Char d{cp, last.size, last.bold, last.color};
    d.tagged = last.tagged;
    d.advance = Advance(d, ppu);
    dots.push_back(d);
  }
  float dotsWidth = 0;
  for (const Char& d : dots) dotsWidth += d.advance;
  float width = 0;
  for (const Char& c : line.chars) width += c.advance;
  // May remove every character; the line is then just the dots, even if they are too wide
  // themselves.
  while (!line.chars.empty() && maxWidth > 0 && width + dotsWidth > maxWidth + 0.01f) {
    width -= line.chars.back().advance;
    line.chars.pop_back();
  }
  while (!line.chars.empty() && IsSpace(line.chars.back().cp)) line.chars.pop_back();
  line.chars.insert(line.chars.end(), dots.begin(), dots.end());
  FinishLine(line, ppu, s.lineSpacing);
}

struct Attempt {
  std::vector<Line> lines;
  bool fits = true;
};

// One full layout try at a given scale. Width is tested only without wrapping, because BreakLines
// has already dealt with it otherwise.
Attempt Arrange(const std::string& text, const TextSettings& s, glm::vec2 rect, float ppu, float scale) {
  Attempt a;
  std::vector<Char> chars = Flatten(text, s, scale);
  a.lines = BreakLines(chars, s, rect.x, ppu, s.fontSize * scale);
  if (rect.y > 0 && TotalHeight(a.lines) > rect.y + 0.01f) a.fits = false;
  if (!s.wrap && rect.x > 0)
    for (const Line& l : a.lines)
      if (l.width > rect.x + 0.01f) a.fits = false;
  return a;
}

}  // namespace

TextLayout LayoutText(const std::string& text, const TextSettings& s, glm::vec2 rect, float ppu) {
  TextLayout out;
  ppu = ppu > 0.01f ? ppu : 1.0f;
  // Read before any glyph is requested, so a wipe during this layout shows as a difference at the
  // end. The result is then marked 0, a number the atlas has already left behind.
  out.atlasGeneration = GlyphAtlas::Get().generation();

  float scale = 1.0f;  // best fit scales every size in the text together
  Attempt a;
  if (s.bestFit && s.fontSize > 0) {
    const float maxSize = s.maxSize > 0 ? s.maxSize : s.fontSize;
    const float minSize = std::clamp(s.minSize, 1.0f, maxSize);
    int lo = int(std::floor(minSize)), hi = int(std::floor(maxSize));
    scale = lo / s.fontSize;
    // The largest size is tried first, so text that fits needs no search.
    a = Arrange(text, s, rect, ppu, maxSize / s.fontSize);
    if (a.fits) {
      scale = maxSize / s.fontSize;
    } else {
      while (lo < hi) {  // the largest whole size that fits
        // Rounding up is what ends the loop: with lo 10 and hi 11 it tries 11, whereas rounding
        // down would try 10 again and again.
        const int mid = (lo + hi + 1) / 2;
        if (Arrange(text, s, rect, ppu, mid / s.fontSize).fits) lo = mid;
        else hi = mid - 1;
      }
      // If no size fitted, this is the minimum, and the overflow rules below deal with the rest.
      scale = lo / s.fontSize;
      a = Arrange(text, s, rect, ppu, scale);
    }
  } else {
    a = Arrange(text, s, rect, ppu, scale);
  }
  out.fontSize = s.fontSize * scale;
  std::vector<Line>& lines = a.lines;

  // Vertical overflow: drop the lines that do not fit (the first one always stays).
  if (s.overflow != TextOverflow::Overflow && rect.y > 0) {
    // In a rectangle 100 high, lines of 40 reach 40, 80 and 120, so two are kept.
    float h = 0;
    size_t keep = 0;
    while (keep < lines.size() && (keep == 0 || h + lines[keep].height <= rect.y + 0.01f)) h += lines[keep++].height;
    if (keep < lines.size()) {
      lines.resize(keep);
      out.clipped = true;
      if (s.overflow == TextOverflow::Ellipsis) AddEllipsis(lines.back(), rect.x, ppu, s);
    }
  }
  // Horizontal overflow of unwrapped lines.
  if (s.overflow != TextOverflow::Overflow && rect.x > 0)
    for (Line& l : lines) {
      if (l.width <= rect.x + 0.01f) continue;
      out.clipped = true;
      if (s.overflow == TextOverflow::Ellipsis) {
        AddEllipsis(l, rect.x, ppu, s);
      } else {
        float w = 0;
        size_t n = 0;
        while (n < l.chars.size() && w + l.chars[n].advance <= rect.x + 0.01f) w += l.chars[n++].advance;
        l.chars.resize(n);
        FinishLine(l, ppu, s.lineSpacing);
      }
    }

  const float total = TotalHeight(lines);
  float maxWidth = 0;
  for (const Line& l : lines) maxWidth = std::max(maxWidth, l.width);
  out.size = {maxWidth, total};
  out.lineCount = int(lines.size());

  // The enum runs row by row, three to a row: MiddleRight is 5, which gives column 2 and row 1.
  const int col = int(s.align) % 3, row = int(s.align) / 3;
  // On an unbounded axis the text's own extent is the box, so shorter lines still align with the
  // longest.
  const float boxW = rect.x > 0 ? rect.x : maxWidth;
  const float boxH = rect.y > 0 ? rect.y : total;
  // Upper edge of the text block, with y up. Centred text 40 high in a box of 100 starts at 70 and
  // ends at 30.
  float top = row == 0 ? boxH : row == 1 ? (boxH + total) * 0.5f : total;
  int lineIndex = 0;
  for (const Line& l : lines) {
    const float x0 = col == 0 ? 0 : col == 1 ? (boxW - l.width) * 0.5f : boxW - l.width;
    // Half of the extra line spacing goes above the text: a height of 60 at spacing 1.5 is 40 plus
    // 20 extra, so the baseline drops by 10.
    const float baseline = top - l.ascent - (l.height - l.height / s.lineSpacing) * 0.5f;
    float pen = x0;
    for (const Char& c : l.chars) {
      if (!IsSpace(c.cp)) {
        const int px = PixelSize(c.size, ppu);
        const Glyph& g = Font::Get(c.bold).GetGlyph(c.cp, px);
        if (g.w > 0 && g.h > 0) {
          PlacedGlyph p;
          // bearingY reaches from the baseline up to the bitmap's top, so subtracting the height
          // gives its lower edge.
          p.min = {pen + g.bearingX / ppu, baseline + (g.bearingY - g.h) / ppu};
          p.max = p.min + glm::vec2(g.w, g.h) / ppu;
          p.atlasX = g.x;
          p.atlasY = g.y;
          p.atlasW = g.w;
          p.atlasH = g.h;
          p.color = c.color;
          p.tagged = c.tagged;
          p.codepoint = c.cp;
          p.line = lineIndex;
          out.glyphs.push_back(p);
        }
      }
      // Spaces place no glyph but still move the pen.
      pen += c.advance;
    }
    top -= l.height;
    ++lineIndex;
  }
  // A glyph added during layout may have wiped a full atlas; the caller lays out again then.
  if (GlyphAtlas::Get().generation() != out.atlasGeneration) out.atlasGeneration = 0;
  return out;
}

}  // namespace bg
