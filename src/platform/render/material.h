#pragma once
// A shader and its named properties: colours and vectors, floats, textures (each with its own
// offset and scale) and keywords. Shared between renderers; Instance() makes a private copy.
//
// Shaders: "Standard" (lit: "_BaseColor" x "_BaseMap", "_NORMALMAP" with "_BumpMap", "_EMISSION"
// with "_EmissionColor"/"_EmissionMap", "_Smoothness", "_Metallic", four scar slots "_DetailMap0..3"
// with "_DetailNormalMap0..3", and the clothing dissolve "_DISSOLVE" with "_DissolveAmount"),
// "SimpleLit" (the low-quality stand-in: no normal map or scars), "Unlit", and "Reveal" (shows
// "_BaseMap" only inside "_LightRadius" of "_LightPosition", tinted "_LightColor", "_LightFalloff").
// Colours are written as they look (sRGB); lighting happens in linear space.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "platform/render/texture.h"
#include "platform/scene/enum_names.h"

namespace bg {

// Named in content as "opaque", "cutout", "transparent" and "additive".
enum class BlendMode { Opaque, Cutout, Transparent, Additive };
BG_ENUM_NAMES(BlendMode, "opaque", "cutout", "transparent", "additive");
enum class CullMode { Back, Off };

class Material {
 public:
  explicit Material(std::string shader = "Standard", std::string name = "");

  std::string name;
  std::string shader;
  BlendMode blend = BlendMode::Opaque;
  CullMode cull = CullMode::Back;
  int renderQueue = 0;  // draws later within its blend group when higher

  // Switches the shader (a cheaper stand-in at low quality); counts as a change like any other.
  void SetShader(std::string_view name) {
    shader = std::string(name);
    ++m_version;
  }

  // A copy that can be changed without touching the shared one (textures stay shared).
  std::shared_ptr<Material> Instance() const;

  void SetColor(std::string_view name, const glm::vec4& c) { SetVector(name, c); }
  glm::vec4 GetColor(std::string_view name, const glm::vec4& fallback = glm::vec4(1.0f)) const {
    return GetVector(name, fallback);
  }
  void SetVector(std::string_view name, const glm::vec4& v);
  glm::vec4 GetVector(std::string_view name, const glm::vec4& fallback = glm::vec4(0.0f)) const;
  void SetFloat(std::string_view name, float f);
  float GetFloat(std::string_view name, float fallback = 0.0f) const;
  void SetTexture(std::string_view name, TexturePtr texture);
  TexturePtr GetTexture(std::string_view name) const;
  void SetTextureOffset(std::string_view name, const glm::vec2& offset);
  void SetTextureScale(std::string_view name, const glm::vec2& scale);
  glm::vec2 GetTextureOffset(std::string_view name) const;
  glm::vec2 GetTextureScale(std::string_view name) const;
  // offset.xy, scale.zw packed as the shaders take them: uv * scale + offset.
  glm::vec4 TextureST(std::string_view name) const;
  bool HasProperty(std::string_view name) const;

  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  void SetKeyword(std::string_view keyword, bool on) { on ? EnableKeyword(keyword) : DisableKeyword(keyword); }
  bool IsKeywordEnabled(std::string_view keyword) const;
  const std::set<std::string, std::less<>>& keywords() const { return m_keywords; }

  // Bumped on every change (the renderer keys its caches on it).
  uint64_t version() const { return m_version; }
  const std::map<std::string, glm::vec4, std::less<>>& vectors() const { return m_vectors; }
  const std::map<std::string, float, std::less<>>& floats() const { return m_floats; }
  const std::map<std::string, TexturePtr, std::less<>>& textures() const { return m_textures; }

 private:
  std::map<std::string, glm::vec4, std::less<>> m_vectors;
  std::map<std::string, float, std::less<>> m_floats;
  std::map<std::string, TexturePtr, std::less<>> m_textures;
  std::map<std::string, glm::vec4, std::less<>> m_st;  // offset.xy, scale.zw
  std::set<std::string, std::less<>> m_keywords;
  uint64_t m_version = 1;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace bg
