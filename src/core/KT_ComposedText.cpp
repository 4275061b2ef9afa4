#include "core/KT_ComposedText.h"

#include <cctype>
#include <utility>

#include "core/KT_GameHelper.h"

namespace KT {
namespace {

// The line with each {n} replaced by args[n], read once from left to right, so a value that
// itself holds braces is never filled in again; a mark with no value stays as it is.
std::string Fill(const std::string& line, const std::vector<std::string>& args) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '{') {
      size_t end = i + 1;
      while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
      if (end > i + 1 && end < line.size() && line[end] == '}' && end - i <= 4) {
        const size_t n = std::stoul(line.substr(i + 1, end - i - 1));
        if (n < args.size()) {
          out += args[n];
          i = end;
          continue;
        }
      }
    }
    out += line[i];
  }
  return out;
}

}  // namespace

KT_ComposedText& KT_ComposedText::Line(std::string key, std::vector<std::string> args) {
  m_Parts.push_back({std::move(key), std::move(args)});
  return *this;
}

std::string KT_ComposedText::Text() const {
  std::string out;
  for (const Part& part : m_Parts) {
    if (!out.empty()) out += "\n";
    out += Fill(KT_GameHelper::GetLocalizedText(part.key), part.args);
  }
  return out;
}

}  // namespace KT
