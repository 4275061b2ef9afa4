#pragma once
// Names and addresses for the survivors' papers, read from the name lists in content/names/ (and
// read again when the content root changes).
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/singleton.h"
#include "platform/time/event.h"
#include "survivors/SurvivorTypes.h"

namespace KT {

class DocumentManager : public bg::Singleton<DocumentManager> {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;

  // A uniformly random entry of each list ("" when the list is empty).
  std::string GetName() const;
  std::string GetSurname() const;
  std::string GetCity() const;
  std::string GetStreet() const;
  // A given name that fits the sex; the general list when that sex has no list.
  std::string GetName(Sex sex) const;

  // Splits a name list at its line feeds and trims each entry. Blank lines (a trailing line feed
  // included) are dropped: an empty name would show as a blank on the papers.
  static std::vector<std::string> SplitLines(std::string_view text);
  // Reads the lists again from the files named by the fields (relative to the content root).
  void LoadLists();

  const std::vector<std::string>& names() const { return m_NameAry; }
  const std::vector<std::string>& maleNames() const { return m_MaleNameAry; }
  const std::vector<std::string>& femaleNames() const { return m_FemaleNameAry; }
  const std::vector<std::string>& surnames() const { return m_SurnameAry; }
  const std::vector<std::string>& cities() const { return m_CityAry; }
  const std::vector<std::string>& streets() const { return m_StreetAry; }

 private:
  std::string m_NameTxt = "names/Name.txt";
  std::string m_MaleNameTxt = "names/MaleName.txt";
  std::string m_FemaleNameTxt = "names/FemaleName.txt";
  std::string m_SurnameTxt = "names/Surname.txt";
  std::string m_CityTxt = "names/City.txt";
  std::string m_StreetTxt = "names/Street.txt";
  std::vector<std::string> m_NameAry, m_MaleNameAry, m_FemaleNameAry, m_SurnameAry, m_CityAry, m_StreetAry;
  bool m_Loaded = false;
  bg::EventToken m_RootChanged;
};

}  // namespace KT
