/*
 * Loads six text lists into memory and answers each request with a random entry. Awake loads them
 * unless LoadLists has already run, and subscribes so that a new content root loads them again.
 * ReadList fetches the raw text and SplitLines turns it into trimmed entries.
 */
#include "survivors/DocumentManager.h"

#include <fstream>
#include <sstream>

#include "core/KT_GameHelper.h"
#include "platform/content/content.h"
#include "platform/log/log.h"
#include "platform/scene/fields.h"
#include "platform/scene/registry.h"

namespace KT {
namespace {

// An empty path quietly gives an empty list; a file that cannot be opened gives one too, but with
// a warning.
std::vector<std::string> ReadList(const std::string& relative) {
  if (relative.empty()) return {};
  // Binary mode passes carriage returns through unchanged; SplitLines trims them off.
  std::ifstream in(bg::ContentPath(relative), std::ios::binary);
  if (!in) {
    bg::log::Warn("DocumentManager: cannot read the name list %s", relative.c_str());
    return {};
  }
  std::ostringstream text;
  text << in.rdbuf();
  return DocumentManager::SplitLines(text.str());
}

}  // namespace

void DocumentManager::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_NameTxt", m_NameTxt);
  v.Field("m_MaleNameTxt", m_MaleNameTxt);
  v.Field("m_FemaleNameTxt", m_FemaleNameTxt);
  v.Field("m_SurnameTxt", m_SurnameTxt);
  v.Field("m_CityTxt", m_CityTxt);
  v.Field("m_StreetTxt", m_StreetTxt);
}

void DocumentManager::Awake() {
  bg::Singleton<DocumentManager>::Awake();
  if (!m_Loaded) LoadLists();
  // Names come from the content root in use, also after it changes under a live manager.
  m_RootChanged = bg::onContentRootChanged().Subscribe([this] { LoadLists(); });
}

void DocumentManager::OnDestroy() { bg::onContentRootChanged().Unsubscribe(m_RootChanged); }

// Each list is replaced as a whole, so a file missing under the new root leaves its list empty
// instead of keeping the old names.
void DocumentManager::LoadLists() {
  m_NameAry = ReadList(m_NameTxt);
  m_SurnameAry = ReadList(m_SurnameTxt);
  m_CityAry = ReadList(m_CityTxt);
  m_StreetAry = ReadList(m_StreetTxt);
  m_MaleNameAry = ReadList(m_MaleNameTxt);
  m_FemaleNameAry = ReadList(m_FemaleNameTxt);
  m_Loaded = true;
}

// For example, "Ann\r\n\n Bo" is cut into "Ann\r", an empty piece and " Bo", and gives the two
// entries "Ann" and "Bo".
std::vector<std::string> DocumentManager::SplitLines(std::string_view text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view piece = text.substr(start, end - start);
    const size_t first = piece.find_first_not_of(" \t\r\v\f");
    if (first != std::string_view::npos) {
      const size_t last = piece.find_last_not_of(" \t\r\v\f");
      out.emplace_back(piece.substr(first, last - first + 1));
    }
    // When no line feed was left, end is the text's size, so this steps past it and ends the loop.
    start = end + 1;
  }
  return out;
}

std::string DocumentManager::GetName() const { return KT_GameHelper::Random(m_NameAry); }
std::string DocumentManager::GetSurname() const { return KT_GameHelper::Random(m_SurnameAry); }
std::string DocumentManager::GetCity() const { return KT_GameHelper::Random(m_CityAry); }
std::string DocumentManager::GetStreet() const { return KT_GameHelper::Random(m_StreetAry); }

std::string DocumentManager::GetName(Sex sex) const {
  // Any value other than Female uses the male list.
  const auto& list = sex == Sex::Female ? m_FemaleNameAry : m_MaleNameAry;
  return list.empty() ? GetName() : KT_GameHelper::Random(list);
}

BG_REGISTER_COMPONENT(DocumentManager);

}  // namespace KT
