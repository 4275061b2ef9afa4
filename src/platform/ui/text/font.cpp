/*
 * Turns code points into coverage bitmaps in one shared atlas and reports font metrics, using
 * FreeType when a face is loaded and the stroke font otherwise. A glyph request tries the font's
 * own cache first; on a miss the bitmap is rendered, copied into the atlas, and its place is
 * remembered by code point and pixel size. The atlas keeps two counters: version moves with each
 * change to its pixels, generation only with a wipe. Each font compares the generation with its
 * own copy to notice that its cached places are stale. The UTF-8 conversions at the end feed text
 * to the layout and back.
 */
#include "platform/ui/text/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/log/log.h"

// The fallback stroke font: public-domain header from Debian's libstb-dev, used only when no font
// file can be found.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_easy_font.h>
#pragma GCC diagnostic pop

namespace bg {
namespace {

constexpr int kMaxAtlasSize = 4096;
std::string g_searchFolder = "/usr/share/fonts/truetype/dejavu";
// Null until first asked for. ResetShared destroys the objects, so a Font reference obtained
// before it must not be used afterwards.
std::unique_ptr<Font> g_regular, g_bold;

std::string FindFontFile(const char* fileName, const char* pattern) {
  namespace fs = std::filesystem;
  // The error_code overloads turn a filesystem failure into "not there" instead of an exception.
  std::error_code ec;
  const fs::path direct = fs::path(g_searchFolder) / fileName;
  if (fs::exists(direct, ec)) return direct.string();
  if (g_searchFolder != "/usr/share/fonts/truetype/dejavu") return {};  // tests asked for this folder only
  // Other layouts keep the file elsewhere; fontconfig knows where. The pattern is ours, not input.
  std::string cmd = std::string("fc-match -f '%{file}' '") + pattern + "' 2>/dev/null";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  // If fc-match is not installed, popen still starts a shell and the output is simply empty, hence
  // the first check.
  if (!out.empty() && fs::exists(out, ec)) return out;
  return {};
}

// The pixel size fills the upper 32 bits and the code point the lower, so 'A' (65) at 16 px
// becomes 16 * 2^32 + 65 and two different pairs cannot share a key.
uint64_t Key(uint32_t cp, int px) { return (uint64_t(px) << 32) | cp; }

}  // namespace

// ---- atlas -------------------------------------------------------------------------------

GlyphAtlas& GlyphAtlas::Get() {
  static GlyphAtlas atlas;
  return atlas;
}

GlyphAtlas::GlyphAtlas() { Clear(); }

// Voids every place handed out so far. Raising the generation is what makes each Font drop its
// cache, and the size goes back to 1024 x 512 even if the atlas had grown.
void GlyphAtlas::Clear() {
  m_width = 1024;
  m_height = 512;
  m_pixels.assign(size_t(m_width) * m_height, 0);
  // A solid corner that untextured quads sample, so shapes and text share one batch.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) m_pixels[size_t(y) * m_width + x] = 255;
  // The first shelf begins to the right of the solid corner and counts as 5 tall from the start,
  // so the second shelf opens at 0 + 5 + 1 = 6 or lower and cannot overwrite the corner.
  m_shelfX = 6;
  m_shelfY = 0;
  m_shelfH = 5;
  ++m_version;
  ++m_generation;
}

// Shelf packing: bitmaps go left to right, and a full row opens a new shelf below its tallest
// bitmap. On false, outX and outY are untouched.
bool GlyphAtlas::Insert(int w, int h, const uint8_t* src, int pitch, int& outX, int& outY) {
  const int pad = 1;
  if (w + 2 * pad > m_width) return false;
  // With the shelf at x 1000, a 30 wide bitmap needs 1000 + 30 + 1 = 1031 of 1024 texels, so it
  // moves to a new shelf.
  if (m_shelfX + w + pad > m_width) {  // next shelf
    m_shelfY += m_shelfH + pad;
    m_shelfX = pad;
    m_shelfH = 0;
  }
  while (m_shelfY + h + pad > m_height) {
    if (m_height >= kMaxAtlasSize) return false;
    // Growing downwards keeps every glyph where it is; only the texture size changes.
    m_height *= 2;
    // The width is fixed, so the resize appends empty rows and the offsets of existing texels stay
    // as they are.
    m_pixels.resize(size_t(m_width) * m_height, 0);
  }
  outX = m_shelfX;
  outY = m_shelfY;
  // Source rows lie pitch bytes apart, which can be more than w, so each row is copied on its own.
  for (int row = 0; row < h; ++row)
    std::memcpy(&m_pixels[size_t(outY + row) * m_width + outX], src + size_t(row) * pitch, size_t(w));
  m_shelfX += w + pad;
  m_shelfH = std::max(m_shelfH, h);
  ++m_version;
  return true;
}

// ---- fonts -------------------------------------------------------------------------------

Font::~Font() {
  // The face belongs to the library, so it has to be released first.
  if (m_face) FT_Done_Face(static_cast<FT_Face>(m_face));
  if (m_library) FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

// The result is not null even on failure: a font without a face is the built-in mode that the
// other methods test for.
std::unique_ptr<Font> Font::Load(const std::string& file) {
  std::unique_ptr<Font> font(new Font());
  if (file.empty()) return font;
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) {
    log::Error("ui: FreeType could not start; using the built-in font");
    return font;
  }
  FT_Face face = nullptr;
  if (FT_New_Face(lib, file.c_str(), 0, &face) != 0) {
    log::Error("ui: could not read font %s; using the built-in font", file.c_str());
    FT_Done_FreeType(lib);
    return font;
  }
  // The object takes ownership only after both FreeType calls succeeded, so the destructor has
  // nothing to free on the failure paths above.
  font->m_library = lib;
  font->m_face = face;
  return font;
}

Font& Font::Regular() {
  if (!g_regular) {
    const std::string file = FindFontFile("DejaVuSans.ttf", "DejaVu Sans:style=Book");
    if (file.empty()) log::Warn("ui: DejaVu Sans not found (install fonts-dejavu-core); using the built-in font");
    g_regular = Load(file);
  }
  return *g_regular;
}

Font& Font::Bold() {
  if (!g_bold) {
    std::string file = FindFontFile("DejaVuSans-Bold.ttf", "DejaVu Sans:style=Bold");
    if (file.empty()) return Regular();
    g_bold = Load(file);
  }
  return *g_bold;
}

void Font::ResetShared() {
  g_regular.reset();
  g_bold.reset();
}

void Font::SetSearchFolder(const std::string& folder) {
  g_searchFolder = folder;
  ResetShared();
}

float Font::Ascender(int px) const {
  if (!m_face) return px * 0.8f;
  auto* f = static_cast<FT_Face>(m_face);
  // Font units are scaled by the em: an ascender of 1900 in an em of 2048 gives 1900 * 32 / 2048 =
  // 29.7 px at size 32.
  return float(f->ascender) * px / f->units_per_EM;
}

float Font::Descender(int px) const {
  if (!m_face) return -px * 0.2f;
  auto* f = static_cast<FT_Face>(m_face);
  return float(f->descender) * px / f->units_per_EM;
}

float Font::LineHeight(int px) const {
  if (!m_face) return px * 1.2f;
  auto* f = static_cast<FT_Face>(m_face);
  return float(f->height) * px / f->units_per_EM;
}

// Must run before each cache lookup. A new font holds generation 0, which the atlas has already
// passed, so its first call adopts the current number.
void Font::ClearCacheIfStale() {
  const uint64_t gen = GlyphAtlas::Get().generation();
  if (gen != m_atlasGeneration) {
    m_cache.clear();
    m_atlasGeneration = gen;
  }
}

// The reference points into m_cache and lasts until a later call finds a new atlas generation and
// clears the map; adding other glyphs does not move it.
const Glyph& Font::GetGlyph(uint32_t cp, int px) {
  // Clamped before the key is made, so sizes 1 and 2 share one entry.
  px = std::clamp(px, 2, 512);
  ClearCacheIfStale();
  if (auto it = m_cache.find(Key(cp, px)); it != m_cache.end()) return it->second;
  if (!m_face) return BuiltInGlyph(cp, px);

  auto* face = static_cast<FT_Face>(m_face);
  Glyph g;
  // If FreeType fails here, the empty glyph is cached all the same, with no size and no advance,
  // and the load is not tried again.
  if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(px)) == 0 && FT_Load_Char(face, cp, FT_LOAD_RENDER) == 0) {
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bmp = slot->bitmap;
    g.w = int(bmp.width);
    g.h = int(bmp.rows);
    g.bearingX = float(slot->bitmap_left);
    g.bearingY = float(slot->bitmap_top);
    // FreeType gives the advance in 1/64 pixel: 640 means 10 px.
    g.advance = float(slot->advance.x) / 64.0f;
    // A space has no bitmap; it skips the atlas and is cached for its advance alone.
    if (g.w > 0 && g.h > 0) {
      if (!GlyphAtlas::Get().Insert(g.w, g.h, bmp.buffer, bmp.pitch, g.x, g.y)) {
        // Full at its largest: start over; labels lay out again on the next frame.
        log::Warn("ui: glyph atlas full; rebuilding it");
        GlyphAtlas::Get().Clear();
        // Needed straight after the wipe: without it the next call would see the new generation
        // and throw away the glyph stored below.
        ClearCacheIfStale();
        GlyphAtlas::Get().Insert(g.w, g.h, bmp.buffer, bmp.pitch, g.x, g.y);
      }
    }
  }
  return m_cache[Key(cp, px)] = g;
}

const Glyph& Font::BuiltInGlyph(uint32_t cp, int px) {
  Glyph g;
  // Anything outside printable ASCII is drawn as '?', but cached under its own code point.
  char text[2] = {cp >= 32 && cp < 127 ? char(cp) : '?', 0};
  // The stroke font is drawn as quads on a 12-unit tall cell; scale it to the pixel size.
  const float scale = px / 12.0f;
  const int advanceUnits = stb_easy_font_width(text);
  g.advance = std::max(1.0f, (advanceUnits + 1) * scale);
  static char quads[4096];
  unsigned char white[4] = {255, 255, 255, 255};
  const int count = stb_easy_font_print(0, 0, text, white, quads, sizeof quads);
  g.w = std::max(1, int(std::ceil(advanceUnits * scale)) + 2);
  g.h = std::max(1, int(std::ceil(10 * scale)) + 2);
  std::vector<uint8_t> bmp(size_t(g.w) * g.h, 0);
  struct V { float x, y, z; unsigned char c[4]; };
  const V* v = reinterpret_cast<const V*>(quads);
  for (int q = 0; q < count; ++q) {
    const V* c = v + q * 4;
    // The +1 leaves a one pixel margin, which the +2 in the bitmap size and the bearing of -1
    // account for. The max calls below keep a stroke at least one pixel thick at small sizes.
    const int x0 = int(std::floor(c[0].x * scale)) + 1, y0 = int(std::floor(c[0].y * scale)) + 1;
    const int x1 = std::max(x0 + 1, int(std::ceil(c[2].x * scale)) + 1);
    const int y1 = std::max(y0 + 1, int(std::ceil(c[2].y * scale)) + 1);
    for (int y = std::max(0, y0); y < std::min(g.h, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(g.w, x1); ++x) bmp[size_t(y) * g.w + x] = 255;
  }
  g.bearingX = -1;
  g.bearingY = 8 * scale + 1;  // the cell's baseline sits near its bottom
  // With no room in the atlas the glyph becomes invisible but keeps its advance, so the text
  // around it does not shift.
  if (!GlyphAtlas::Get().Insert(g.w, g.h, bmp.data(), g.w, g.x, g.y)) g.w = g.h = 0;
  return m_cache[Key(cp, px)] = g;
}

// ---- UTF-8 -------------------------------------------------------------------------------

std::u32string DecodeUtf8(const std::string& s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = s[i];
    // The lead byte tells the length: C3 is 110xxxxx, so 2. Stray continuation bytes and F8
    // upwards give 0.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const unsigned char cc = s[i + k];
      if ((cc >> 6) != 2) {
        ok = false;
        break;
      }
      // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 = 0xE9.
      cp = (cp << 6) | (cc & 0x3F);
    }
    // The smallest value each length may carry. C0 80 decodes to 0, below 0x80, and is refused as
    // overlong.
    static const uint32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (!ok || cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      // Only one byte is skipped, so C3 41 yields U+FFFD and then 'A' instead of swallowing the
      // letter.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

// Does not check its input; DecodeUtf8 produces no surrogates and nothing above 0x10FFFF, so its
// output can be passed straight in.
std::string EncodeUtf8(const std::u32string& text) {
  std::string out;
  for (char32_t cp : text) {
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xC0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += char(0xE0 | (cp >> 12));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xF0 | (cp >> 18));
      out += char(0x80 | ((cp >> 12) & 0x3F));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

}  // namespace bg
