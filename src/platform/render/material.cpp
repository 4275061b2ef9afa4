/*
 * Stores shader properties in maps keyed by name and counts changes, so that a cache can compare
 * version() instead of contents. Property setters overwrite and bump the counter; getters leave
 * the maps alone and return a fallback for a missing name. Offset and scale share one vec4 per
 * texture name.
 */
#include "platform/render/material.h"

namespace bg {

Material::Material(std::string shaderName, std::string materialName)
    : name(std::move(materialName)), shader(std::move(shaderName)) {}

// The version is not copied: the new material starts again at 1. A cache therefore has to tell
// materials apart by more than the version number.
std::shared_ptr<Material> Material::Instance() const {
  auto m = std::make_shared<Material>(shader, name + " (Instance)");
  m->blend = blend;
  m->cull = cull;
  m->renderQueue = renderQueue;
  m->m_vectors = m_vectors;
  m->m_floats = m_floats;
  m->m_textures = m_textures;
  m->m_st = m_st;
  m->m_keywords = m_keywords;
  return m;
}

void Material::SetVector(std::string_view n, const glm::vec4& v) {
  m_vectors.insert_or_assign(std::string(n), v);
  ++m_version;
}
glm::vec4 Material::GetVector(std::string_view n, const glm::vec4& fallback) const {
  auto it = m_vectors.find(n);
  return it == m_vectors.end() ? fallback : it->second;
}
void Material::SetFloat(std::string_view n, float f) {
  m_floats.insert_or_assign(std::string(n), f);
  ++m_version;
}
float Material::GetFloat(std::string_view n, float fallback) const {
  auto it = m_floats.find(n);
  return it == m_floats.end() ? fallback : it->second;
}
void Material::SetTexture(std::string_view n, TexturePtr t) {
  m_textures.insert_or_assign(std::string(n), std::move(t));
  ++m_version;
}
TexturePtr Material::GetTexture(std::string_view n) const {
  auto it = m_textures.find(n);
  return it == m_textures.end() ? nullptr : it->second;
}
void Material::SetTextureOffset(std::string_view n, const glm::vec2& o) {
  // Starts from the stored value, or (0, 0, 1, 1) when there is none, so the scale survives. On a
  // new name, offset (0.5, 0) gives (0.5, 0, 1, 1).
  glm::vec4 st = TextureST(n);
  m_st.insert_or_assign(std::string(n), glm::vec4(o, st.z, st.w));
  ++m_version;
}
void Material::SetTextureScale(std::string_view n, const glm::vec2& s) {
  glm::vec4 st = TextureST(n);
  m_st.insert_or_assign(std::string(n), glm::vec4(st.x, st.y, s));
  ++m_version;
}
glm::vec2 Material::GetTextureOffset(std::string_view n) const { return glm::vec2(TextureST(n)); }
glm::vec2 Material::GetTextureScale(std::string_view n) const {
  const glm::vec4 st = TextureST(n);
  return {st.z, st.w};
}
glm::vec4 Material::TextureST(std::string_view n) const {
  auto it = m_st.find(n);
  return it == m_st.end() ? glm::vec4(0, 0, 1, 1) : it->second;
}
// Offsets, scales and keywords do not count; a texture set to null does, since its key exists.
bool Material::HasProperty(std::string_view n) const {
  return m_vectors.count(n) || m_floats.count(n) || m_textures.count(n);
}

void Material::EnableKeyword(std::string_view k) {
  // Enabling a keyword twice leaves the version alone, so caches are not rebuilt for nothing.
  if (m_keywords.emplace(k).second) ++m_version;
}
void Material::DisableKeyword(std::string_view k) {
  auto it = m_keywords.find(k);
  if (it == m_keywords.end()) return;
  m_keywords.erase(it);
  ++m_version;
}
bool Material::IsKeywordEnabled(std::string_view k) const { return m_keywords.count(k) > 0; }

}  // namespace bg
