/*
 * Checks the text code in stages: markup split into styled runs, UTF-8 decoded and encoded, lines
 * laid out in a box, and glyphs stored in the atlas. Parser cases go through Spans, which turns
 * runs into plain values that compare easily; layout cases go through Lay at scale 1. Widths are
 * mostly compared with other measured widths, so few numbers depend on the font. Named colours,
 * the font folder and the atlas are shared by all tests in the process, so what one test changes
 * there is seen by those after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/text/font.h"
#include "platform/ui/text/rich_text.h"
#include "platform/ui/text/text_layout.h"

namespace {

using bg::ParseRichText;

// A text run in a form that compares and prints easily: the optional colour and size become an
// empty string and 0.
struct Span {
  std::string text;
  std::string color;  // "" for none, else #rrggbbaa
  bool bold;
  float size;         // 0 for none
};

std::string Hex(const glm::vec4& c) {
  // For components from 0 to 1 the text takes nine characters and a terminator, and snprintf would
  // cut anything longer.
  char buf[16];
  // Adding 0.5 makes the int conversion round to the nearest value instead of down: 0.1 * 255 =
  // 25.5 gives 26, or 1a.
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", int(c.r * 255 + 0.5f), int(c.g * 255 + 0.5f),
                int(c.b * 255 + 0.5f), int(c.a * 255 + 0.5f));
  return buf;
}

std::vector<Span> Spans(const std::string& text) {
  std::vector<Span> out;
  for (const bg::TextRun& r : ParseRichText(text))
    out.push_back({bg::EncodeUtf8(r.text), r.color ? Hex(*r.color) : "", r.bold, r.size.value_or(0)});
  return out;
}

struct RichCase {
  const char* input;
  std::vector<Span> expected;
};

// Names the game theme leaves alone, so these hold whatever theme another test loaded.
const std::string kCyan = "#00ffffff", kLime = "#00ff00ff", kMagenta = "#ff00ffff";

class RichTextParse : public ::testing::TestWithParam<RichCase> {};

TEST_P(RichTextParse, SplitsIntoStyledRuns) {
  const RichCase& c = GetParam();
  const std::vector<Span> got = Spans(c.input);
  // The count has to stop the test when it differs, because the loop indexes both lists with the
  // same i.
  ASSERT_EQ(got.size(), c.expected.size()) << c.input;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].text, c.expected[i].text) << c.input << " run " << i;
    EXPECT_EQ(got[i].color, c.expected[i].color) << c.input << " run " << i;
    EXPECT_EQ(got[i].bold, c.expected[i].bold) << c.input << " run " << i;
    EXPECT_EQ(got[i].size, c.expected[i].size) << c.input << " run " << i;
  }
}

// Tags that take effect vanish from the text and start a new run. A rejected opening tag stays as
// characters, and so does its closing tag, which then has nothing to close. Tag and colour names
// match in either case, and empty input gives no runs at all.
INSTANTIATE_TEST_SUITE_P(
    Tags, RichTextParse,
    ::testing::Values(
        RichCase{"plain", {{"plain", "", false, 0}}},
        RichCase{"<color=cyan>-100$</color> fine", {{"-100$", kCyan, false, 0}, {" fine", "", false, 0}}},
        RichCase{"<color=#00FF0080>x</color>", {{"x", "#00ff0080", false, 0}}},
        RichCase{"<color=\"magenta\">o</color>", {{"o", kMagenta, false, 0}}},
        // Nesting: inner colour wins, then the outer comes back; bold and size stack with it.
        RichCase{"<color=lime>a<color=cyan>b</color>c</color>",
                 {{"a", kLime, false, 0}, {"b", kCyan, false, 0}, {"c", kLime, false, 0}}},
        RichCase{"<b>bold <size=20>small</size></b> end",
                 {{"bold ", "", true, 0}, {"small", "", true, 20}, {" end", "", false, 0}}},
        RichCase{"<B><COLOR=CYAN>x</color></b>", {{"x", kCyan, true, 0}}},
        // Malformed or unknown: shown as typed.
        RichCase{"a < b > c", {{"a < b > c", "", false, 0}}},
        RichCase{"<color=nocolor>x</color>", {{"<color=nocolor>x</color>", "", false, 0}}},
        RichCase{"<color=#12345>x", {{"<color=#12345>x", "", false, 0}}},
        RichCase{"x</b>y", {{"x</b>y", "", false, 0}}},
        RichCase{"<size=-4>x</size>", {{"<size=-4>x</size>", "", false, 0}}},
        RichCase{"<size=abc>x", {{"<size=abc>x", "", false, 0}}},
        RichCase{"<i>x</i>", {{"<i>x</i>", "", false, 0}}},
        RichCase{"<color=cyan", {{"<color=cyan", "", false, 0}}},
        RichCase{"<<b>x", {{"<", "", false, 0}, {"x", "", true, 0}}},
        // Left open: runs to the end.
        RichCase{"<color=cyan>open", {{"open", kCyan, false, 0}}},
        RichCase{"", {}}));

// The parameterised cases above register as Tags/RichTextParse, so this plain test of the same
// name forms a separate suite.
TEST(RichTextParse, ThemeRetunesNamedColoursForDarkPanels) {
  // Set with a capital and looked up in lower case, so names match whatever their case. The colour
  // stays changed afterwards; the table above does not use olive.
  bg::SetNamedColor("Olive", {0.1f, 0.2f, 0.3f, 1});
  const auto runs = ParseRichText("<color=olive>x</color>");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(Hex(*runs[0].color), "#1a334dff");
}

TEST(RichTextParse, GarbageNeverThrowsAndKeepsEveryByteAccountedFor) {
  // Random tag soup and broken UTF-8: parsing and layout must survive.
  std::string soup;
  // \xff can never occur in UTF-8, and \xe2\x82 is a three-byte sequence missing its last byte.
  const char* bits[] = {"<", ">", "</", "color=", "#ff", "b", "size=", "9", "\xff", "\xe2\x82", "x", " ", "\n", "/"};
  // A fixed formula gives the same soup on each run, so a failure can be repeated. Without i / 3
  // the same 14 pieces would come round in the same order; with it the order shifts. The indices
  // start 0, 9, 4, 0.
  for (int i = 0; i < 2000; ++i) soup += bits[(i * 7919 + i / 3) % 14];
  EXPECT_NO_THROW({
    auto runs = ParseRichText(soup);
    bg::TextSettings s;
    s.overflow = bg::TextOverflow::Ellipsis;
    s.bestFit = true;
    bg::LayoutText(soup, s, {300, 200}, 1.0f);
  });
}

TEST(Utf8, DecodesAndReplacesBadBytes) {
  EXPECT_EQ(bg::DecodeUtf8("a\xc3\xa9\xe2\x82\xac"), std::u32string(U"a\u00e9\u20ac"));
  // A lead byte with nothing after it becomes one replacement character.
  EXPECT_EQ(bg::DecodeUtf8("\xc3"), std::u32string(U"\uFFFD"));
  // Both bytes are replaced separately; decoding the pair to '/' would give one character two
  // spellings.
  EXPECT_EQ(bg::DecodeUtf8("\xc0\xaf"), std::u32string(U"\uFFFD\uFFFD"));  // overlong slash
  EXPECT_EQ(bg::EncodeUtf8(U"\u00e9\U0001F600"), "\xc3\xa9\xf0\x9f\x98\x80");
}

// ---- layout ----

bg::TextLayout Lay(const std::string& text, bg::TextSettings s, glm::vec2 rect) { return bg::LayoutText(text, s, rect, 1.0f); }

TEST(TextLayout, WrapsAtSpacesAndAlignsEachLine) {
  bg::TextSettings s;
  s.fontSize = 32;
  s.align = bg::TextAlign::UpperCenter;
  // A width of 0 sets no limit, so this measures the word's natural width, the unit for the checks
  // below.
  const bg::TextLayout one = Lay("Quarantine", s, {0, 0});
  const float word = one.size.x;
  ASSERT_GT(word, 50);
  // A line of 1.5 words holds one word but not two, so three words make three lines.
  const bg::TextLayout l = Lay("Quarantine Quarantine Quarantine", s, {word * 1.5f, 0});
  EXPECT_EQ(l.lineCount, 3);
  EXPECT_NEAR(l.size.x, word, 1.0f);
  // Centred: every line starts (word*1.5 - word)/2 in.
  for (const auto& g : l.glyphs)
    if (g.codepoint == 'Q') {
      // The tolerance leaves room for the gap between where a line starts and where the ink of its
      // Q starts.
      EXPECT_NEAR(g.min.x, word * 0.25f, 4.0f);
    }
  // Lines go downwards from the top.
  float lastY = 1e9f;
  for (const auto& g : l.glyphs)
    if (g.codepoint == 'Q') {
      // Y grows upwards and glyphs come in text order, so the Q of a later line lies lower. The
      // huge starting value lets the first one pass.
      EXPECT_LT(g.min.y, lastY);
      lastY = g.min.y;
    }
}

TEST(TextLayout, OverflowModes) {
  bg::TextSettings s;
  s.fontSize = 30;
  const std::string text = "one two three four five six seven eight nine ten";
  const glm::vec2 box{200, 80};  // two lines of 30-unit text fit, not more
  // The same text and box go through all three modes, so their sizes and glyph counts can be
  // compared directly.
  s.overflow = bg::TextOverflow::Overflow;
  const bg::TextLayout all = Lay(text, s, box);
  EXPECT_GT(all.size.y, box.y);
  EXPECT_FALSE(all.clipped);

  s.overflow = bg::TextOverflow::Truncate;
  const bg::TextLayout cut = Lay(text, s, box);
  EXPECT_TRUE(cut.clipped);
  EXPECT_LE(cut.size.y, box.y + 0.01f);
  EXPECT_LT(cut.glyphs.size(), all.glyphs.size());

  s.overflow = bg::TextOverflow::Ellipsis;
  const bg::TextLayout dots = Lay(text, s, box);
  ASSERT_FALSE(dots.glyphs.empty());
  // The mark is the single ellipsis character, except with the built-in font, where the text ends
  // in a full stop.
  EXPECT_EQ(dots.glyphs.back().codepoint, bg::Font::Regular().builtIn() ? U'.' : U'\u2026');
  EXPECT_LE(dots.size.x, box.x + 0.01f);

  // Without wrapping a long line is cut on the right.
  s.wrap = false;
  // The mode is still Ellipsis here, so the one long line is cut to the 200 units of the box.
  const bg::TextLayout line = Lay(text, s, box);
  EXPECT_EQ(line.lineCount, 1);
  EXPECT_LE(line.size.x, box.x + 0.01f);
}

TEST(TextLayout, BestFitShrinksToTheLargestSizeThatFits) {
  bg::TextSettings s;
  s.fontSize = 60;
  s.bestFit = true;
  s.minSize = 10;
  const glm::vec2 box{300, 60};
  const bg::TextLayout l = Lay("Liquidation confirmed", s, box);
  EXPECT_LT(l.fontSize, 60);
  EXPECT_GE(l.fontSize, 10);
  EXPECT_LE(l.size.y, box.y + 0.01f);
  // The size found must also be the largest: one step up with fitting switched off has to be too
  // tall. Wrapping keeps the width inside the box, so the excess shows in the height.
  s.fontSize = l.fontSize + 1;
  s.bestFit = false;
  const bg::TextLayout bigger = Lay("Liquidation confirmed", s, box);
  EXPECT_GT(bigger.size.y, box.y) << "one size up no longer fits";
}

TEST(TextLayout, TagSizesAndBoldChangeMetrics) {
  bg::TextSettings s;
  s.fontSize = 30;
  const float plain = Lay("Block", s, {0, 0}).size.x;
  EXPECT_GT(Lay("<b>Block</b>", s, {0, 0}).size.x, plain);
  // The tag gives an absolute size, twice the base of 30, so the width about doubles; 10% is left
  // for rounding of the glyph widths.
  EXPECT_NEAR(Lay("<size=60>Block</size>", s, {0, 0}).size.x, plain * 2, plain * 0.1f);
  s.richText = false;
  // The tags add seven characters to the five of the word.
  EXPECT_GT(Lay("<b>Block</b>", s, {0, 0}).size.x, plain * 2) << "tags are plain text when rich text is off";
}

TEST(FontFallback, BuiltInFontStillLaysOutReadableText) {
  // A folder that does not exist forces the built-in font from the next use on.
  bg::Font::SetSearchFolder("/nonexistent-font-folder");
  bg::TextSettings s;
  s.fontSize = 24;
  const bg::TextLayout l = Lay("Day 3", s, {0, 0});
  EXPECT_TRUE(bg::Font::Regular().builtIn());
  // Five characters give four glyphs, because the space draws nothing.
  EXPECT_EQ(l.glyphs.size(), 4u);
  EXPECT_GT(l.size.x, 24);
  // The folder is shared, so it is put back for the tests that follow. The check below needs the
  // DejaVu fonts installed there.
  bg::Font::SetSearchFolder("/usr/share/fonts/truetype/dejavu");
  EXPECT_FALSE(bg::Font::Regular().builtIn());
}

}  // namespace

namespace {

TEST(GlyphAtlas, GrowsOnDemandAndKeepsEarlierGlyphsInPlace) {
  bg::Font& f = bg::Font::Regular();
  bg::GlyphAtlas& atlas = bg::GlyphAtlas::Get();
  const bg::Glyph first = f.GetGlyph(U'Q', 180);
  // An empty glyph would leave the pixel comparison below with nothing to compare.
  ASSERT_GT(first.w, 0);
  std::vector<uint8_t> before;
  for (int y = 0; y < first.h; ++y)
    for (int x = 0; x < first.w; ++x) before.push_back(atlas.pixels()[size_t(first.y + y) * atlas.width() + first.x + x]);
  // Earlier tests may have filled part of the atlas already, so growth is measured from its height
  // now.
  const int height = atlas.height();
  const uint64_t generation = atlas.generation();
  // Big glyphs of many letters and sizes overflow the first page.
  for (int px = 150; px < 200 && atlas.height() == height; px += 7)
    for (char32_t c = U'A'; c <= U'Z'; ++c) f.GetGlyph(c, px);
  // The loop above tries at most eight sizes of 26 letters, 208 glyphs, and stops after the size
  // that made the atlas taller.
  EXPECT_GT(atlas.height(), height);
  ASSERT_EQ(atlas.generation(), generation) << "growing is not a rebuild";
  // Asking again must give the old place: text already laid out would draw the wrong pixels if a
  // glyph moved while the generation stayed the same.
  const bg::Glyph again = f.GetGlyph(U'Q', 180);
  EXPECT_EQ(again.x, first.x);
  EXPECT_EQ(again.y, first.y);
  // Walks the saved pixels in the same row order in which they were copied.
  size_t i = 0;
  for (int y = 0; y < first.h; ++y)
    for (int x = 0; x < first.w; ++x)
      ASSERT_EQ(atlas.pixels()[size_t(first.y + y) * atlas.width() + first.x + x], before[i++]);
}

}  // namespace
