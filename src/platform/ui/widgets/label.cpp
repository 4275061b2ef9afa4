/*
 * Turns a string and its settings into placed glyphs and draws them as textured quads. layout()
 * caches the glyphs under a key built from its inputs, and Draw fetches them through it, so
 * unchanged text is not laid out again. Colour stays out of the cached result and is applied per
 * quad in Draw.
 */
#include "platform/ui/widgets/label.h"

#include <cmath>
#include <cstring>

#include "platform/scene/registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text/font.h"

namespace bg {
namespace {

float PixelsPerUnit(const RectTransform* rt) {
  if (!rt || !rt->canvas()) return 1.0f;
  const glm::vec2 s = rt->scale();
  // The larger axis wins: canvas factor 2 with scale (1, 1.5) gives 3. The 0.01 floor covers
  // elements scaled to zero.
  return rt->canvas()->scaleFactor() * std::max(0.01f, std::max(std::fabs(s.x), std::fabs(s.y)));
}

// Packs the layout inputs as raw bytes for an exact comparison. A new setting that affects layout
// must be added here, or layout() keeps returning the stale result.
std::string MakeKey(const std::string& text, const TextSettings& s, glm::vec2 rect, float ppu) {
  std::string key = text;
  key.push_back('\0');
  const float nums[] = {s.fontSize, s.minSize, s.maxSize, s.lineSpacing, rect.x, rect.y, ppu,
                        s.color.r, s.color.g, s.color.b, s.color.a};
  key.append(reinterpret_cast<const char*>(nums), sizeof nums);
  // One bit per flag: bold plus bestFit gives 1 + 4 = 5.
  key.push_back(char(s.bold) | char(s.wrap) << 1 | char(s.bestFit) << 2 | char(s.richText) << 3);
  key.push_back(char(s.align));
  key.push_back(char(s.overflow));
  return key;
}

}  // namespace

void Label::VisitFields(FieldVisitor& v) {
  Graphic::VisitFields(v);
  v.Field("text", text);
  v.Field("fontSize", settings.fontSize);
  v.Field("bold", settings.bold);
  v.Field("align", settings.align);
  v.Field("wrap", settings.wrap);
  v.Field("overflow", settings.overflow);
  v.Field("bestFit", settings.bestFit);
  v.Field("minSize", settings.minSize);
  v.Field("maxSize", settings.maxSize);
  v.Field("lineSpacing", settings.lineSpacing);
  v.Field("richText", settings.richText);
  v.Field("shadow", shadow);
  v.Field("shadowColor", shadowColor);
}

const TextLayout& Label::layout() {
  RectTransform* rt = rectTransform();
  const glm::vec2 size = rt ? rt->rect().size : glm::vec2(0);
  const float ppu = PixelsPerUnit(rt);
  TextSettings s = settings;
  s.color = glm::vec4(1);  // colour is applied at draw time so fades do not relayout
  const std::string key = MakeKey(text, s, size, ppu);
  // Cached glyphs hold atlas coordinates, so a new atlas generation forces a relayout even when
  // the key matches.
  if (key != m_key || m_layout.atlasGeneration != GlyphAtlas::Get().generation()) {
    m_layout = LayoutText(text, s, glm::max(size, glm::vec2(0.001f)), ppu);
    m_key = key;
  }
  return m_layout;
}

// Measures without touching the cache. A maxWidth of zero or less measures the text unwrapped.
glm::vec2 Label::PreferredSize(float maxWidth) {
  TextSettings s = settings;
  s.overflow = TextOverflow::Overflow;
  s.bestFit = false;
  s.wrap = maxWidth > 0 && settings.wrap;
  return LayoutText(text, s, {maxWidth > 0 ? maxWidth : 0, 0}, PixelsPerUnit(rectTransform())).size;
}

void Label::Draw(UiDrawList& list, const UiDrawContext& ctx) {
  const glm::vec4 base = FinalColor(color, ctx);
  if (base.a <= 0.001f || text.empty()) return;
  const TextLayout& l = layout();
  const GlyphAtlas& atlas = GlyphAtlas::Get();
  const glm::vec2 inv(1.0f / atlas.width(), 1.0f / atlas.height());
  list.SetTexture(nullptr);
  const glm::vec2 origin = ctx.frame.rectMin;
  // Unrotated text lands each glyph on whole pixels, which keeps small type sharp.
  const glm::mat3& m = ctx.frame.toScreen;
  // Mirrored or rotated frames fail this test and skip snapping.
  const bool axisAligned = std::fabs(m[0][1]) < 1e-6f && std::fabs(m[1][0]) < 1e-6f && m[0][0] > 0 && m[1][1] > 0;
  auto snap = [&](glm::vec2 local) {
    if (!axisAligned) return glm::vec2(0);
    const glm::vec2 px = glm::vec2(m * glm::vec3(local, 1));
    // Returns the correction in local units: pixel 10.3 at scale 2 gives (10 - 10.3) / 2 = -0.15.
    return (glm::round(px) - px) / glm::vec2(m[0][0], m[1][1]);
  };
  auto emit = [&](glm::vec2 offset, bool isShadow) {
    for (const PlacedGlyph& g : l.glyphs) {
      // A colour tag replaces the label's colour; fades still apply to both.
      glm::vec4 c = g.tagged ? glm::vec4(glm::vec3(g.color), g.color.a * base.a) : base;
      // Multiplying by the glyph's alpha makes the shadow fade with the text: 0.5 * 0.5 = 0.25.
      if (isShadow) c = glm::vec4(shadowColor.r, shadowColor.g, shadowColor.b, shadowColor.a * c.a);
      // V is flipped: the quad's lower corner takes the larger atlas row.
      const glm::vec2 uvMin = glm::vec2(g.atlasX, g.atlasY + g.atlasH) * inv;
      const glm::vec2 uvMax = glm::vec2(g.atlasX + g.atlasW, g.atlasY) * inv;
      const glm::vec2 at = origin + g.min + offset;
      const glm::vec2 fix = snap(at);
      // Both corners get the same fix, so snapping moves the glyph without resizing it.
      list.Quad(ctx.frame, at + fix, origin + g.max + offset + fix, uvMin, uvMax, c);
    }
  };
  // Dividing by pixelsPerUnit keeps the offset constant in pixels: 2 at 4 pixels per unit is 0.5
  // units. The shadow goes first so the text covers it.
  if (shadow) emit(shadowOffset / std::max(0.01f, ctx.frame.pixelsPerUnit), true);
  emit(glm::vec2(0), false);
}

BG_REGISTER_COMPONENT(Label);

}  // namespace bg
