/*
 * Turns an image rectangle into quads and triangles for the draw list. Draw first fits the frame
 * to the picture's proportions if asked, then takes the sliced, radial or plain path, and lays the
 * outline on top. The paths describe points as fractions of the rectangle with 0,0 at the bottom
 * left, and UvAt maps these to texture coordinates, so cropping a shape crops the picture with it.
 */
#include "platform/ui/widgets/ui_image.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/fields.h"
#include "platform/scene/registry.h"
#include "platform/ui/render/ui_texture.h"

namespace bg {

void UiImage::VisitFields(FieldVisitor& v) {
  Graphic::VisitFields(v);
  v.Field("imageType", type);  // "type" names the component in scene files
  v.Field("texture", texture);
  v.Field("uvRect", uvRect);
  v.Field("border", border);
  v.Field("borderScale", borderScale);
  v.Field("preserveAspect", preserveAspect);
  v.Field("cornerRadius", cornerRadius);
  v.Field("outlineWidth", outlineWidth);
  v.Field("outlineColor", outlineColor);
  v.Field("fillMethod", fillMethod);
  v.Field("fillOrigin", fillOrigin);
  v.Field("fillClockwise", fillClockwise);
  v.Field("fillAmount", m_fillAmount);
}

void UiImage::SetFillAmount(float f) { m_fillAmount = std::clamp(f, 0.0f, 1.0f); }

Tween UiImage::FillTo(float target, float seconds) {
  // The running tween has to end first, or two of them would write m_fillAmount in turn.
  m_fill.Kill();
  m_fill = Tweens::Float(this, m_fillAmount, std::clamp(target, 0.0f, 1.0f), seconds, [this](float v) { SetFillAmount(v); });
  return m_fill;
}

glm::vec2 UiImage::UvAt(glm::vec2 f) const {
  if (!texture) return SolidUv();
  // uvRect counts from the top while f.y counts from the bottom, so f.y is flipped unless the
  // texture is stored bottom up. With y 0.25 and height 0.5, the bottom edge samples 0.75 and the
  // top edge 0.25.
  const float v = texture->bottomUp() ? uvRect.y + uvRect.w * f.y : uvRect.y + uvRect.w * (1.0f - f.y);
  return {uvRect.x + uvRect.z * f.x, v};
}

void UiImage::Draw(UiDrawList& list, const UiDrawContext& ctx) {
  const glm::vec4 c = FinalColor(color, ctx);
  // A transparent fill may still carry a visible outline, so both must be invisible to skip
  // drawing.
  if (c.a <= 0.001f && (outlineWidth <= 0 || outlineColor.a * ctx.alpha <= 0.001f)) return;
  list.SetTexture(texture.get());
  UiShapeFrame frame = ctx.frame;
  if (preserveAspect && texture && texture->height() > 0 && frame.rectSize.x > 0 && frame.rectSize.y > 0) {
    // Fit the picture inside the rectangle, centred.
    const float aspect = (texture->width() * uvRect.z) / std::max(1e-6f, texture->height() * uvRect.w);
    // The aspect is that of the uvRect region, not of the whole texture. A 200 by 100 picture in a
    // 100 by 100 rectangle has aspect 2, so the height becomes 50 and rectMin moves up by 25.
    glm::vec2 size = frame.rectSize;
    if (size.x / size.y > aspect) size.x = size.y * aspect;
    else size.y = size.x / aspect;
    frame.rectMin += (frame.rectSize - size) * 0.5f;
    frame.rectSize = size;
  }
  UiDrawContext fitted{frame, ctx.alpha};
  const glm::vec2 mn = frame.rectMin, sz = frame.rectSize;
  const float radius = cornerRadius;

  // Sliced without a texture or without borders falls through to the plain quad below.
  if (type == Type::Sliced && texture && border != glm::vec4(0)) {
    DrawSliced(list, fitted, c);
  } else if (type == Type::Filled && fillMethod == FillMethod::Radial360) {
    DrawRadial(list, fitted, c, radius);
  } else {
    // At a fill of 0.3, origin 0 draws from 0 to 0.3 and the other origin from 0.7 to 1. The same
    // fractions go to UvAt, so the picture is cut off rather than squeezed.
    glm::vec2 a(0), b(1);  // filled part as fractions of the rectangle
    if (type == Type::Filled) {
      const int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
      if (fillOrigin == 0) b[axis] = m_fillAmount;
      else a[axis] = 1.0f - m_fillAmount;
    }
    list.Quad(frame, mn + a * sz, mn + b * sz, UvAt(a), UvAt(b), c, radius);
  }
  if (outlineWidth > 0) {
    // The outline is untextured and follows the whole fitted rectangle, even when the fill covers
    // part of it.
    list.SetTexture(nullptr);
    glm::vec4 oc = outlineColor * tint;
    oc.a *= ctx.alpha;
    list.Quad(frame, mn, mn + sz, SolidUv(), SolidUv(), oc, std::max(radius, 0.0f), outlineWidth);
  }
}

void UiImage::DrawSliced(UiDrawList& list, const UiDrawContext& ctx, glm::vec4 c) {
  const glm::vec2 mn = ctx.frame.rectMin, sz = ctx.frame.rectSize;
  const glm::vec2 tex(std::max(1, texture->width()), std::max(1, texture->height()));
  // Border sizes on screen and in texture fractions; shrunk when the rectangle is too small.
  glm::vec2 lo(border.x, border.y), hi(border.z, border.w);
  glm::vec2 loU = lo * borderScale, hiU = hi * borderScale;
  for (int k = 0; k < 2; ++k) {
    const float total = loU[k] + hiU[k];
    // Borders of 30 and 50 in a width of 40 are halved to 15 and 25, leaving an empty middle
    // instead of overlapping corners.
    if (total > sz[k] && total > 0) {
      loU[k] *= sz[k] / total;
      hiU[k] *= sz[k] / total;
    }
  }
  const float xs[4] = {mn.x, mn.x + loU.x, mn.x + sz.x - hiU.x, mn.x + sz.x};
  const float ys[4] = {mn.y, mn.y + loU.y, mn.y + sz.y - hiU.y, mn.y + sz.y};
  // These fractions use the unshrunk borders, so a squeezed corner still shows its full artwork.
  // They are relative to the uvRect region: 16 pixels of a 64 pixel texture are 0.25, or 0.5 if
  // the region is half as wide.
  const float fx[4] = {0, lo.x / (tex.x * uvRect.z), 1 - hi.x / (tex.x * uvRect.z), 1};
  const float fy[4] = {0, lo.y / (tex.y * uvRect.w), 1 - hi.y / (tex.y * uvRect.w), 1};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      list.Quad(ctx.frame, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, UvAt({fx[i], fy[j]}), UvAt({fx[i + 1], fy[j + 1]}), c);
}

void UiImage::DrawRadial(UiDrawList& list, const UiDrawContext& ctx, glm::vec4 c, float radius) {
  if (m_fillAmount <= 0) return;
  const glm::vec2 mn = ctx.frame.rectMin, sz = ctx.frame.rectSize;
  const glm::vec2 center = mn + sz * 0.5f;
  const float start[4] = {90, 0, -90, 180};  // top, right, bottom, left, in degrees
  const float a0 = glm::radians(start[std::clamp(fillOrigin, 0, 3)]);
  // Angles grow counterclockwise with y up, so a clockwise fill sweeps negative.
  const float sweep = glm::radians(360.0f * m_fillAmount) * (fillClockwise ? -1.0f : 1.0f);
  // One step covers at most 5 degrees: a quarter fill takes 18 triangles, and tiny fills still get
  // 3.
  const int steps = std::max(3, int(std::ceil(72 * m_fillAmount)));
  // Where a ray from the centre leaves the rectangle.
  auto edge = [&](float ang) {
    const glm::vec2 d(std::cos(ang), std::sin(ang));
    const glm::vec2 half = sz * 0.5f;
    const float tx = std::fabs(d.x) > 1e-6f ? half.x / std::fabs(d.x) : 1e9f;
    const float ty = std::fabs(d.y) > 1e-6f ? half.y / std::fabs(d.y) : 1e9f;
    return center + d * std::min(tx, ty);
  };
  // An empty rectangle would divide by zero, so its points map to the middle.
  auto frac = [&](glm::vec2 p) { return sz.x > 0 && sz.y > 0 ? (p - mn) / sz : glm::vec2(0.5f); };
  glm::vec2 prev = edge(a0);
  for (int i = 1; i <= steps; ++i) {
    const glm::vec2 next = edge(a0 + sweep * float(i) / steps);
    const glm::vec2 p[3] = {center, prev, next};
    const glm::vec2 uv[3] = {UvAt(frac(center)), UvAt(frac(prev)), UvAt(frac(next))};
    list.Triangle(ctx.frame, p, uv, c, radius);
    prev = next;
  }
}

BG_REGISTER_COMPONENT(UiImage);

}  // namespace bg
