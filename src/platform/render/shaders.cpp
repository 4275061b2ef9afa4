/*
 * Holds the GLSL text of the mesh, sky and post passes, with preprocessor defines choosing what
 * each variant compiles. The surface vertex stage hands world position, normal, tangent and linear
 * vertex colour to the surface fragment stage, which lights, tone maps and fogs them. The sky and
 * post fragments both take vUV from the fullscreen triangle, and the post fragment reads a
 * finished picture through uScene. Both surface stages work out VERTEX_LIGHTS for themselves from
 * LIT, LOW_QUALITY and SPOT_SHADOW, so a program must build them with the same defines or vLamps
 * will not match between them.
 */
#include "platform/render/shaders.h"

namespace bg::shaders {

const char* const kSurfaceVertex = R"GLSL(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aTangent;
layout(location = 4) in vec4 aColor;
layout(location = 5) in ivec4 aBones;
layout(location = 6) in vec4 aWeights;
layout(location = 8) in vec4 aInstance0;
layout(location = 9) in vec4 aInstance1;
layout(location = 10) in vec4 aInstance2;
layout(location = 11) in vec4 aInstance3;

uniform mat4 uModel;
uniform mat4 uViewProj;
#if defined(LIT) && defined(LOW_QUALITY) && !defined(SPOT_SHADOW)
// The low preset lights spot and point lamps per vertex: a pixel then pays only for the sun.
#define VERTEX_LIGHTS
uniform int uLightCount;
uniform vec4 uLightPos[8];
uniform vec4 uLightColor[8];
uniform vec4 uLightSpot[8];
uniform vec4 uLightParams[8];
out vec3 vLamps;
#endif
#ifdef SKINNED
uniform mat4 uBones[26];
#endif

out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vTangent;
out vec2 vUV;
out vec4 vColor;
out vec3 vLocalPos;

void main() {
#ifdef INSTANCED
  mat4 model = mat4(aInstance0, aInstance1, aInstance2, aInstance3);
#else
  mat4 model = uModel;
#endif
  vec4 pos = vec4(aPosition, 1.0);
  vec3 n = aNormal;
  vec3 t = aTangent.xyz;
#ifdef SKINNED
  mat4 skin = uBones[aBones.x] * aWeights.x + uBones[aBones.y] * aWeights.y +
              uBones[aBones.z] * aWeights.z + uBones[aBones.w] * aWeights.w;
  pos = skin * pos;
  n = mat3(skin) * n;
  t = mat3(skin) * t;
#endif
  vec4 world = model * pos;
  // Inverse-transpose of a rotation-and-scale matrix without inverting: divide by squared scale.
  vec3 s2 = vec3(dot(model[0].xyz, model[0].xyz), dot(model[1].xyz, model[1].xyz), dot(model[2].xyz, model[2].xyz));
  vNormal = mat3(model) * (n / s2);
  vTangent = vec4(mat3(model) * t, aTangent.w);
  vWorldPos = world.xyz;
  vUV = aUV;
  // Vertex colours are written as they look; lighting is linear. Once per vertex, not per pixel.
  vColor = vec4(pow(aColor.rgb, vec3(2.2)), aColor.a);
  vLocalPos = aPosition;
  gl_Position = uViewProj * world;
#ifdef VERTEX_LIGHTS
  // Diffuse only, with the same reach and falloff as the per-pixel lamps.
  vec3 wn = normalize(vNormal);
  vLamps = vec3(0.0);
  for (int i = 0; i < 8; ++i) {
    if (i >= uLightCount) break;
    vec3 toLight = uLightPos[i].xyz - world.xyz;
    float dist = length(toLight);
    float range = uLightPos[i].w;
    vec3 ll = toLight / max(dist, 0.0001);
    float fall = dist / range;
    float window = clamp(1.0 - fall * fall * fall * fall, 0.0, 1.0);
    float atten = window * window / (1.0 + dist * dist);
    if (uLightColor[i].w > 0.5) atten *= smoothstep(uLightSpot[i].w, uLightParams[i].x, dot(-ll, uLightSpot[i].xyz));
    vLamps += uLightColor[i].rgb * max(dot(wn, ll), 0.0) * atten;
  }
#endif
}
)GLSL";

const char* const kSurfaceFragment = R"GLSL(
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vTangent;
in vec2 vUV;
in vec4 vColor;
in vec3 vLocalPos;
layout(location = 0) out vec4 oColor;
#if defined(LIT) && defined(LOW_QUALITY) && !defined(SPOT_SHADOW)
#define VERTEX_LIGHTS
in vec3 vLamps;
#endif

uniform vec4 _BaseColor;
uniform sampler2D _BaseMap;
uniform vec4 _BaseMap_ST;
uniform float _Cutoff;
uniform vec3 _SpecShape;  // smoothness clamped to 0..1, the highlight's exponent, its normalisation
uniform float _Metallic;
#ifdef NORMALMAP
uniform sampler2D _BumpMap;
uniform float _BumpScale;
#endif
#ifdef EMISSION
uniform vec4 _EmissionColor;
uniform sampler2D _EmissionMap;
#endif
#ifdef DETAIL
uniform sampler2D _DetailMap0;
uniform sampler2D _DetailMap1;
uniform sampler2D _DetailMap2;
uniform sampler2D _DetailMap3;
uniform sampler2D _DetailNormalMap0;
uniform sampler2D _DetailNormalMap1;
uniform sampler2D _DetailNormalMap2;
uniform sampler2D _DetailNormalMap3;
uniform vec4 _DetailMap0_ST;
uniform vec4 _DetailMap1_ST;
uniform vec4 _DetailMap2_ST;
uniform vec4 _DetailMap3_ST;
uniform float _DetailNormalScale;
#endif
#ifdef DISSOLVE
uniform float _DissolveAmount;
uniform vec4 _DissolveEdgeColor;
uniform float _DissolveEdgeWidth;
uniform float _DissolveScale;
#endif
#ifdef REVEAL
uniform vec4 _LightPosition;
uniform float _LightRadius;
uniform vec4 _LightColor;
uniform float _LightFalloff;
#endif

uniform vec3 uCameraPos;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform mat4 uSunShadowMatrix;
uniform sampler2DShadow uSunShadow;
uniform vec4 uSunShadowParams;  // strength, texel in UV, normal offset in metres, depth bias
uniform int uLightCount;
uniform vec4 uLightPos[8];     // xyz, range
uniform vec4 uLightColor[8];   // linear colour x intensity, w: 1 for spot
uniform vec4 uLightSpot[8];    // direction, cos of the outer half angle
uniform vec4 uLightParams[8];  // cos of the inner half angle
uniform mat4 uSpotShadowMatrix;
uniform sampler2DShadow uSpotShadow;
uniform vec4 uSpotShadowParams;  // strength, texel in UV, normal offset per metre, depth bias
uniform vec3 uAmbientSky;
uniform vec3 uAmbientEquator;
uniform vec3 uAmbientGround;
uniform vec4 uFog;  // mode (0 off, 1 linear, 2 exponential), density, start, end
uniform vec3 uFogColor;
uniform float uExposure;

vec3 Aces(vec3 x) {
  return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}
vec3 ToDisplay(vec3 linear) { return pow(Aces(linear * uExposure), vec3(1.0 / 2.2)); }

float ApplyFogFactor(float dist) {
  if (uFog.x < 0.5) return 0.0;
  if (uFog.x < 1.5) return clamp((dist - uFog.z) / max(uFog.w - uFog.z, 0.001), 0.0, 1.0);
  float d = uFog.y * dist;
  return 1.0 - exp(-d * d);
}

#ifdef DISSOLVE
float Hash3(vec3 p) {
  p = fract(p * 0.3183099 + vec3(0.71, 0.113, 0.419));
  p *= 17.0;
  return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
float Noise3(vec3 x) {
  vec3 i = floor(x);
  vec3 f = fract(x);
  f = f * f * (3.0 - 2.0 * f);
  return mix(mix(mix(Hash3(i), Hash3(i + vec3(1, 0, 0)), f.x), mix(Hash3(i + vec3(0, 1, 0)), Hash3(i + vec3(1, 1, 0)), f.x), f.y),
             mix(mix(Hash3(i + vec3(0, 0, 1)), Hash3(i + vec3(1, 0, 1)), f.x), mix(Hash3(i + vec3(0, 1, 1)), Hash3(i + vec3(1, 1, 1)), f.x), f.y),
             f.z);
}
float DissolveNoise() {
  vec3 p = vLocalPos * _DissolveScale;
  float n = Noise3(p) * 0.6 + Noise3(p * 2.7) * 0.3 + Noise3(p * 6.1) * 0.1;
  // Layered value noise bunches around one half; spread it so the amount reads as a share.
  return clamp((n - 0.25) * 2.0, 0.0, 1.0);
}
#endif

float ShadowLookup(sampler2DShadow map, mat4 m, vec3 worldPos, float texel, float bias) {
  vec4 sc = m * vec4(worldPos, 1.0);
  vec3 p = sc.xyz / sc.w * 0.5 + 0.5;
  p.z -= bias;
  if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
  // Four filtered taps: each compare is already bilinear, so this is a soft 3x3 footprint.
#ifdef LOW_QUALITY
  // One filtered compare: a 2x2 footprint, a quarter of the cost.
  return texture(map, p);
#else
  float s = texture(map, vec3(p.xy + vec2(-0.5, -0.5) * texel, p.z));
  s += texture(map, vec3(p.xy + vec2(0.5, -0.5) * texel, p.z));
  s += texture(map, vec3(p.xy + vec2(-0.5, 0.5) * texel, p.z));
  s += texture(map, vec3(p.xy + vec2(0.5, 0.5) * texel, p.z));
  return s * 0.25;
#endif
}

#ifdef DETAIL
// A scar slot: its own UV frame (offset/scale), nothing outside [0, 1] so marks never tile.
vec4 DetailSample(sampler2D map, vec4 st, out vec2 duv) {
  duv = vUV * st.zw + st.xy;
  if (duv.x < 0.0 || duv.y < 0.0 || duv.x > 1.0 || duv.y > 1.0) return vec4(0.0);
  return texture(map, duv);
}
#endif

void main() {
  vec2 uv = vUV * _BaseMap_ST.zw + _BaseMap_ST.xy;
  vec4 tex = texture(_BaseMap, uv);
  vec4 albedo = tex * _BaseColor * vColor;

#ifdef DISSOLVE
  float dn = DissolveNoise();
  float threshold = _DissolveAmount * (1.0 + _DissolveEdgeWidth);
  if (dn < threshold) discard;
  float edge = 1.0 - clamp((dn - threshold) / max(_DissolveEdgeWidth, 0.0001), 0.0, 1.0);
  edge *= step(0.001, _DissolveAmount);
#endif
#ifdef CUTOUT
  if (albedo.a < _Cutoff) discard;
#endif

#ifdef DEPTH_ONLY
  oColor = vec4(1.0);
#else
  vec3 n = normalize(vNormal);
#ifdef CULL_OFF
  if (!gl_FrontFacing) n = -n;
#endif

#if defined(LIT)
#if defined(NORMALMAP) || defined(DETAIL)
  vec3 t = normalize(vTangent.xyz - n * dot(n, vTangent.xyz));
  vec3 b = cross(n, t) * vTangent.w;
#endif
#ifdef NORMALMAP
  vec3 tn = texture(_BumpMap, uv).xyz * 2.0 - 1.0;
  tn.xy *= _BumpScale;
#else
  vec3 tn = vec3(0.0, 0.0, 1.0);
#endif
#ifdef DETAIL
  vec2 duv;
  vec4 d0 = DetailSample(_DetailMap0, _DetailMap0_ST, duv);
  vec3 dn0 = texture(_DetailNormalMap0, duv).xyz * 2.0 - 1.0;
  vec4 d1 = DetailSample(_DetailMap1, _DetailMap1_ST, duv);
  vec3 dn1 = texture(_DetailNormalMap1, duv).xyz * 2.0 - 1.0;
  vec4 d2 = DetailSample(_DetailMap2, _DetailMap2_ST, duv);
  vec3 dn2 = texture(_DetailNormalMap2, duv).xyz * 2.0 - 1.0;
  vec4 d3 = DetailSample(_DetailMap3, _DetailMap3_ST, duv);
  vec3 dn3 = texture(_DetailNormalMap3, duv).xyz * 2.0 - 1.0;
  albedo.rgb = mix(albedo.rgb, d0.rgb, d0.a);
  albedo.rgb = mix(albedo.rgb, d1.rgb, d1.a);
  albedo.rgb = mix(albedo.rgb, d2.rgb, d2.a);
  albedo.rgb = mix(albedo.rgb, d3.rgb, d3.a);
  tn.xy += (dn0.xy * d0.a + dn1.xy * d1.a + dn2.xy * d2.a + dn3.xy * d3.a) * _DetailNormalScale;
#endif
#if defined(NORMALMAP) || defined(DETAIL)
  n = normalize(t * tn.x + b * tn.y + n * max(tn.z, 0.05));
#endif

  vec3 v = normalize(uCameraPos - vWorldPos);
  // The highlight's exponent and scale follow from the material alone, so they come in as
  // uniforms: a CPU rasteriser would otherwise work them out again for every pixel.
  float gloss = _SpecShape.x;
  float power = _SpecShape.y;
  float specNorm = _SpecShape.z;
  vec3 specColor = mix(vec3(0.04), albedo.rgb, _Metallic);
  vec3 diffColor = albedo.rgb * (1.0 - _Metallic);

  float hemi = n.y;
  vec3 ambient = hemi > 0.0 ? mix(uAmbientEquator, uAmbientSky, hemi) : mix(uAmbientEquator, uAmbientGround, -hemi);
  vec3 color = diffColor * ambient + specColor * ambient * 0.25 * gloss;

  // Sun. Shadow lookups are compiled in only where they apply: a software rasteriser runs both
  // sides of a branch, so a switched-off lookup behind a uniform test would still cost.
  vec3 l = -uSunDir;
  float ndl = max(dot(n, l), 0.0);
  float shadow = 1.0;
#ifdef SUN_SHADOW
  vec3 sunOffsetPos = vWorldPos + normalize(vNormal) * uSunShadowParams.z;
  shadow = mix(1.0, ShadowLookup(uSunShadow, uSunShadowMatrix, sunOffsetPos, uSunShadowParams.y, uSunShadowParams.w),
               uSunShadowParams.x);
#endif
  vec3 h = normalize(l + v);
  float spec = pow(max(dot(n, h), 0.0), power) * specNorm;
  color += (diffColor + specColor * spec) * uSunColor * ndl * shadow;

#ifdef SPOT_SHADOW
  // The spot that casts a shadow always comes first in the list.
  float spotLit;
  {
    float spotDist = length(uLightPos[0].xyz - vWorldPos);
    vec3 offsetPos = vWorldPos + normalize(vNormal) * spotDist * uSpotShadowParams.z;
    float lit = ShadowLookup(uSpotShadow, uSpotShadowMatrix, offsetPos, uSpotShadowParams.y, uSpotShadowParams.w);
    spotLit = mix(1.0, lit, uSpotShadowParams.x);
  }
#endif

#ifdef VERTEX_LIGHTS
  color += diffColor * vLamps;
#else
  // Spot and point lights.
  for (int i = 0; i < 8; ++i) {
    if (i >= uLightCount) break;
    vec3 toLight = uLightPos[i].xyz - vWorldPos;
    float dist = length(toLight);
    float range = uLightPos[i].w;
    if (dist >= range) continue;
    vec3 ll = toLight / max(dist, 0.0001);
    float ndl2 = max(dot(n, ll), 0.0);
    if (ndl2 <= 0.0) continue;
    float fall = dist / range;
    float window = clamp(1.0 - fall * fall * fall * fall, 0.0, 1.0);
    float atten = window * window / (1.0 + dist * dist);
    if (uLightColor[i].w > 0.5) {
      float cd = dot(-ll, uLightSpot[i].xyz);
      atten *= smoothstep(uLightSpot[i].w, uLightParams[i].x, cd);
#ifdef SPOT_SHADOW
      if (i == 0) atten *= spotLit;
#endif
    }
    if (atten <= 0.0) continue;
    vec3 h = normalize(ll + v);
    float spec = pow(max(dot(n, h), 0.0), power) * specNorm;
    color += (diffColor + specColor * spec) * uLightColor[i].rgb * ndl2 * atten;
  }
#endif
#else
  vec3 color = albedo.rgb;
#endif

#ifdef EMISSION
  color += _EmissionColor.rgb * texture(_EmissionMap, uv).rgb;
#endif
#ifdef DISSOLVE
  color += _DissolveEdgeColor.rgb * edge * 4.0;
#endif

#if defined(LIT)
  vec3 display = ToDisplay(color);
#else
  vec3 display = pow(max(color, vec3(0.0)), vec3(1.0 / 2.2));
#endif
  float alpha = albedo.a;
#ifdef REVEAL
  // Hidden marks: only inside the violet light's reach, brightest at its centre.
  float rd = length(vWorldPos - _LightPosition.xyz) / max(_LightRadius, 0.0001);
  float mask = pow(clamp(1.0 - rd, 0.0, 1.0), max(_LightFalloff, 0.01));
  display = pow(max(albedo.rgb * _LightColor.rgb * 1.6, vec3(0.0)), vec3(1.0 / 2.2));
  alpha = albedo.a * mask * _LightColor.a;
  // A mark placed by offset/scale shows once, like a scar slot: no tiling over the whole body.
  vec2 ruv = vUV * _BaseMap_ST.zw + _BaseMap_ST.xy;
  if (ruv.x < 0.0 || ruv.y < 0.0 || ruv.x > 1.0 || ruv.y > 1.0) alpha = 0.0;
#endif
  float fog = ApplyFogFactor(length(uCameraPos - vWorldPos));
#ifdef ADDITIVE
  display *= 1.0 - fog;
#else
  display = mix(display, uFogColor, fog);
#endif
  oColor = vec4(display, alpha);
#endif
}
)GLSL";

// Needs no vertex buffer: a draw of three vertices starting at 0 makes p (0,0), (2,0) and (0,2),
// which become the clip corners (-1,-1), (3,-1) and (-1,3). The parts beyond the viewport are
// clipped, and vUV runs from 0 to 1 across what is left. With FAR_PLANE, z equals w, so the depth
// is exactly 1; against a buffer cleared to 1 the depth test must accept equal values (GL_LEQUAL),
// as GL_LESS would reject every sky pixel.
const char* const kFullscreenVertex = R"GLSL(
out vec2 vUV;
void main() {
  // One triangle that covers the viewport.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUV = p;
#ifdef FAR_PLANE
  // On the far plane: drawn after the opaque pass, it fills only the pixels nothing covered.
  gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
#else
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
#endif
}
)GLSL";

// Each pixel is unprojected on the near and far planes, and the difference of the two points is
// the view direction, so the camera's position cancels out. The exponents below 1 make the colour
// leave the horizon quickly: at y 0.1 the sky is already a quarter of the way to uSkyTop. uSunDir
// is the way the light travels, hence the minus sign, and uSunSize is the disc's angular radius in
// radians; at 0 the glow goes as well. The clamp keeps rounding from handing acos a value above 1.
// No tone mapping follows here, so the uniforms must be display colours.
const char* const kSkyFragment = R"GLSL(
in vec2 vUV;
layout(location = 0) out vec4 oColor;
uniform mat4 uInvViewProj;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyBottom;
uniform vec3 uSunDir;
uniform vec3 uSunDisplay;
uniform float uSunSize;
void main() {
  vec4 a = uInvViewProj * vec4(vUV * 2.0 - 1.0, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(vUV * 2.0 - 1.0, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  float y = dir.y;
  vec3 c = y > 0.0 ? mix(uSkyHorizon, uSkyTop, pow(y, 0.6)) : mix(uSkyHorizon, uSkyBottom, pow(-y, 0.4));
  if (uSunSize > 0.0) {
    float d = acos(clamp(dot(dir, -uSunDir), -1.0, 1.0));
    float disc = 1.0 - smoothstep(uSunSize * 0.85, uSunSize, d);
    float glow = exp(-d * 5.0) * 0.35;
    c = mix(c, uSunDisplay, clamp(disc + glow, 0.0, 1.0));
  }
  oColor = vec4(c, 1.0);
}
)GLSL";

const char* const kPostFragment = R"GLSL(
in vec2 vUV;
layout(location = 0) out vec4 oColor;
uniform sampler2D uScene;
uniform vec4 uSourceRect;  // where the camera's picture sits in the scene texture: offset, size
uniform float uSaturation;
uniform float uContrast;
uniform float uExposure;
uniform vec3 uFilter;
uniform vec4 uArea;
#ifdef EXACT_PIXELS
// The picture is as large as where it goes: a pixel reads its own source pixel unfiltered, which a
// CPU rasteriser does at a fraction of a filtered read's cost (and with the same result).
uniform ivec2 uOrigin;  // the destination's lower left corner in window pixels
uniform ivec2 uSourceSize;
vec3 Pixel(ivec2 offset) {
  ivec2 p = clamp(ivec2(gl_FragCoord.xy) - uOrigin + offset, ivec2(0), uSourceSize - 1);
  return texelFetch(uScene, p, 0).rgb;
}
#endif
#ifdef ANTIALIAS
uniform vec2 uTexel;  // one source pixel in UV
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
// Edge smoothing from the finished picture: the four diagonal neighbours give the direction
// across the edge, and two or four taps along it blend the stair steps away; a blend that steps
// outside the neighbourhood's brightness range (a texture detail, not an edge) falls back to two.
vec3 Smoothed(vec2 uv) {
#ifdef EXACT_PIXELS
  vec3 m = Pixel(ivec2(0));
  float lm = Luma(m);
  float nw = Luma(Pixel(ivec2(-1, -1)));
  float ne = Luma(Pixel(ivec2(1, -1)));
  float sw = Luma(Pixel(ivec2(-1, 1)));
  float se = Luma(Pixel(ivec2(1, 1)));
#else
  vec3 m = texture(uScene, uv).rgb;
  float lm = Luma(m);
  float nw = Luma(texture(uScene, uv + vec2(-1.0, -1.0) * uTexel).rgb);
  float ne = Luma(texture(uScene, uv + vec2(1.0, -1.0) * uTexel).rgb);
  float sw = Luma(texture(uScene, uv + vec2(-1.0, 1.0) * uTexel).rgb);
  float se = Luma(texture(uScene, uv + vec2(1.0, 1.0) * uTexel).rgb);
#endif
  float lo = min(lm, min(min(nw, ne), min(sw, se)));
  float hi = max(lm, max(max(nw, ne), max(sw, se)));
  vec2 dir = vec2((sw + se) - (nw + ne), (nw + sw) - (ne + se));
  float reduce = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
  float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
  dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * uTexel;
  vec3 a = 0.5 * (texture(uScene, uv + dir * (1.0 / 3.0 - 0.5)).rgb + texture(uScene, uv + dir * (2.0 / 3.0 - 0.5)).rgb);
  vec3 b = a * 0.5 + 0.25 * (texture(uScene, uv - dir * 0.5).rgb + texture(uScene, uv + dir * 0.5).rgb);
  float lb = Luma(b);
  vec3 smoothed = (lb < lo || lb > hi) ? a : b;
  // Flat areas keep their own pixel, so textures stay as sharp as they were drawn.
  return hi - lo < max(0.0312, hi * 0.125) ? m : smoothed;
}
#endif
void main() {
#ifdef ANTIALIAS
  vec3 c = Smoothed(uSourceRect.xy + vUV * uSourceRect.zw);
#elif defined(EXACT_PIXELS)
  vec3 c = Pixel(ivec2(0));
#else
  vec3 c = texture(uScene, uSourceRect.xy + vUV * uSourceRect.zw).rgb;
#endif
  if (vUV.x < uArea.x || vUV.y < uArea.y || vUV.x > uArea.x + uArea.z || vUV.y > uArea.y + uArea.w) {
    oColor = vec4(c, 1.0);
    return;
  }
  c *= uFilter * uExposure;
  c = (c - 0.5) * uContrast + 0.5;
  float grey = dot(c, vec3(0.2126, 0.7152, 0.0722));
  c = mix(vec3(grey), c, uSaturation);
  oColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
)GLSL";

}  // namespace bg::shaders
