#pragma once
// Fonts and the glyph atlas. Glyphs are rasterised by FreeType at the pixel size they are shown at
// and packed into one single-channel atlas that grows on demand. Without a font file on the machine
// a small built-in stroke font keeps every label readable.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace bg {

struct Glyph {
  int x = 0, y = 0, w = 0, h = 0;  // place in the atlas, pixels
  float bearingX = 0, bearingY = 0;  // from the pen to the bitmap's left and top edge, pixels
  float advance = 0;
};

// One channel of coverage; the UI renderer uploads it when version() changes.
class GlyphAtlas {
 public:
  static GlyphAtlas& Get();
  int width() const { return m_width; }
  int height() const { return m_height; }
  const std::vector<uint8_t>& pixels() const { return m_pixels; }
  uint64_t version() const { return m_version; }
  // Bumped when the atlas was wiped (full at its largest): cached glyph places are stale.
  uint64_t generation() const { return m_generation; }
  // Finds room for a w x h bitmap and copies it in; false when the atlas cannot grow further.
  bool Insert(int w, int h, const uint8_t* src, int srcPitch, int& outX, int& outY);
  void Clear();

 private:
  GlyphAtlas();
  int m_width = 1024, m_height = 512;
  int m_shelfX = 1, m_shelfY = 1, m_shelfH = 0;
  std::vector<uint8_t> m_pixels;
  uint64_t m_version = 1, m_generation = 1;
};

class Font {
 public:
  ~Font();
  // The shared regular and bold faces (DejaVu Sans), loaded on first use.
  static Font& Regular();
  static Font& Bold();
  static Font& Get(bool bold) { return bold ? Bold() : Regular(); }
  // Drops the loaded faces (tests of the fallback path).
  static void ResetShared();
  // Tests point the lookup elsewhere (an empty folder exercises the built-in font).
  static void SetSearchFolder(const std::string& folder);

  bool builtIn() const { return m_face == nullptr; }
  // Metrics at a whole pixel size.
  float Ascender(int px) const;
  float Descender(int px) const;  // negative, below the baseline
  float LineHeight(int px) const;
  // The glyph of a code point at a pixel size, rasterised into the atlas on first use.
  const Glyph& GetGlyph(uint32_t codepoint, int px);

 private:
  Font() = default;
  static std::unique_ptr<Font> Load(const std::string& file);
  void ClearCacheIfStale();
  const Glyph& BuiltInGlyph(uint32_t codepoint, int px);

  void* m_library = nullptr;  // FT_Library, kept out of this header
  void* m_face = nullptr;     // FT_Face
  std::unordered_map<uint64_t, Glyph> m_cache;
  uint64_t m_atlasGeneration = 0;
};

// Decodes UTF-8; bad bytes come out as U+FFFD so no text can derail the layout.
std::u32string DecodeUtf8(const std::string& text);
std::string EncodeUtf8(const std::u32string& text);

}  // namespace bg
