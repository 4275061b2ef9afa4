#pragma once
// A text put together from several localised lines, each with numbers or names filled in, kept as
// its keys and values so that whatever shows it can write it again when the language changes.
#include <string>
#include <vector>

namespace KT {

class KT_ComposedText {
 public:
  struct Part {
    std::string key;                // a key of the string table
    std::vector<std::string> args;  // put in for {0}, {1}, ... as they are (numbers, names)
  };

  // Adds a line; returns the text for chaining.
  KT_ComposedText& Line(std::string key, std::vector<std::string> args = {});
  // The lines in the language chosen now, one under the other.
  std::string Text() const;
  bool empty() const { return m_Parts.empty(); }
  const std::vector<Part>& parts() const { return m_Parts; }

 private:
  std::vector<Part> m_Parts;
};

}  // namespace KT
