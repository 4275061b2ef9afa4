/*
 * Splits tagged text into runs of one style and reads colours given by name or in hex. Bytes
 * gather in a pending buffer; at each '<' the tag is tried on a copy of the current style, and
 * only a tag that is understood flushes the buffer under the old style and puts the copy in place.
 * Named colours sit in one table for the whole process, which SetNamedColor edits and later parses
 * read.
 */
#include "platform/ui/text/rich_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

#include "platform/ui/text/font.h"

namespace bg {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

glm::vec4 Hex(uint32_t rgb) {
  return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1.0f};
}

// The common web names; the theme tunes the ones the game gives meaning to for dark panels.
std::map<std::string, glm::vec4>& Palette() {
  // Runs hold colour values, not names, so changing an entry affects only text parsed afterwards.
  static std::map<std::string, glm::vec4> p = {
      {"black", Hex(0x000000)},  {"white", Hex(0xFFFFFF)},   {"red", Hex(0xFF0000)},
      {"green", Hex(0x008000)},  {"lime", Hex(0x00FF00)},    {"blue", Hex(0x0000FF)},
      {"yellow", Hex(0xFFFF00)}, {"orange", Hex(0xFFA500)},  {"grey", Hex(0x808080)},
      {"gray", Hex(0x808080)},   {"cyan", Hex(0x00FFFF)},    {"aqua", Hex(0x00FFFF)},
      {"magenta", Hex(0xFF00FF)}, {"fuchsia", Hex(0xFF00FF)}, {"purple", Hex(0x800080)},
      {"brown", Hex(0xA52A2A)},  {"silver", Hex(0xC0C0C0)},  {"maroon", Hex(0x800000)},
      {"navy", Hex(0x000080)},   {"olive", Hex(0x808000)},   {"teal", Hex(0x008080)},
      {"lightblue", Hex(0xADD8E6)}, {"darkblue", Hex(0x0000A0)},
  };
  return p;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = char(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The open tags. The last colour and size apply, and closing one uncovers the one before it. Bold
// needs just a depth: in <b><b>x</b>y</b> the y is still bold.
struct Style {
  std::vector<glm::vec4> colors;
  int bold = 0;
  std::vector<float> sizes;
};

// Reads one tag starting at '<'; returns its length, or 0 when it is not a tag we understand.
size_t ApplyTag(std::string_view s, Style& style) {
  const size_t close = s.find('>');
  if (close == std::string_view::npos || close < 2) return 0;
  const std::string_view body = s.substr(1, close - 1);
  // In "a < b <b>" the first '<' finds the '>' of the real tag. Refusing it here keeps it as text
  // and lets the second '<' be tried by itself.
  if (body.find('<') != std::string_view::npos) return 0;
  const std::string tag = Lower(body);
  if (tag == "b") {
    ++style.bold;
  } else if (tag == "/b") {
    if (style.bold == 0) return 0;
    --style.bold;
  } else if (tag == "/color") {
    if (style.colors.empty()) return 0;
    style.colors.pop_back();
  } else if (tag == "/size") {
    if (style.sizes.empty()) return 0;
    style.sizes.pop_back();
  } else if (tag.rfind("color=", 0) == 0) {
    std::string value = std::string(body.substr(6));
    // Quotes are optional, but both ends must carry the same kind.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    auto c = ParseColor(value);
    if (!c) return 0;
    style.colors.push_back(*c);
  } else if (tag.rfind("size=", 0) == 0) {
    std::string_view v = body.substr(5);
    float size = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), size);
    // The whole value has to be a number, so "12px" is refused. Writing !(size > 0) also turns
    // away NaN.
    if (ec != std::errc() || p != v.data() + v.size() || !(size > 0) || size > 1000) return 0;
    style.sizes.push_back(size);
  } else {
    return 0;
  }
  return close + 1;
}

}  // namespace

std::optional<glm::vec4> ParseColor(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (text[0] == '#') {
    const std::string_view hex = text.substr(1);
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    // Alpha starts at 255, so six digits give an opaque colour: #ff8800 becomes 255, 136, 0, 255
    // before the division.
    uint32_t v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < hex.size(); i += 2) {
      const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
      if (hi < 0 || lo < 0) return std::nullopt;
      v[i / 2] = uint32_t(hi * 16 + lo);
    }
    return glm::vec4(v[0], v[1], v[2], v[3]) / 255.0f;
  }
  auto& p = Palette();
  auto it = p.find(Lower(text));
  if (it == p.end()) return std::nullopt;
  return it->second;
}

// Stored in lower case because ParseColor looks names up that way.
void SetNamedColor(const std::string& name, glm::vec4 color) { Palette()[Lower(name)] = color; }

std::vector<TextRun> ParseRichText(const std::string& text) {
  std::vector<TextRun> runs;
  Style style;
  std::string pending;
  // Closes the text gathered so far under the style still in force. A run equal in style to the
  // last is joined to it, so "a<b></b>b" comes out as the single run "ab".
  auto flush = [&] {
    if (pending.empty()) return;
    TextRun run;
    // Cutting at '<' cannot split a valid multi-byte character, since its bytes are all 0x80 or
    // above.
    run.text = DecodeUtf8(pending);
    if (!style.colors.empty()) run.color = style.colors.back();
    run.bold = style.bold > 0;
    if (!style.sizes.empty()) run.size = style.sizes.back();
    pending.clear();
    if (!runs.empty()) {
      TextRun& last = runs.back();
      if (last.color == run.color && last.bold == run.bold && last.size == run.size) {
        last.text += run.text;
        return;
      }
    }
    runs.push_back(std::move(run));
  };
  const std::string_view all(text);
  for (size_t i = 0; i < all.size();) {
    if (all[i] == '<') {
      // ApplyTag works on a copy because flush still needs the old style for the text before the
      // tag.
      Style next = style;
      if (const size_t len = ApplyTag(all.substr(i), next)) {
        flush();
        style = std::move(next);
        i += len;
        continue;
      }
    }
    pending += all[i++];
  }
  flush();
  return runs;
}

// Since the text is decoded and encoded again, malformed bytes come out as U+FFFD here too.
std::string StripRichText(const std::string& text) {
  std::string out;
  for (const TextRun& r : ParseRichText(text)) out += EncodeUtf8(r.text);
  return out;
}

}  // namespace bg
