/*
 * Splits an enum's written member list in place: each name is ended by a null written into the
 * text, and the results point into it.
 */
#include "platform/scene/enum_names.h"

#include <cctype>
#include <cstdlib>

namespace bg::detail {

namespace {
bool Space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
}  // namespace

std::vector<EnumName> ParseEnumList(std::string& list) {
  std::vector<EnumName> out;
  int64_t next = 0;
  size_t i = 0;
  while (i < list.size()) {
    size_t end = list.find(',', i);
    if (end == std::string::npos) end = list.size();
    // "Name" or "Name = 4", trimmed; the name is cut off where it ends.
    size_t a = i;
    while (a < end && Space(list[a])) ++a;
    size_t b = a;
    while (b < end && !Space(list[b]) && list[b] != '=') ++b;
    if (b > a) {
      const size_t eq = list.find('=', b);
      // Read before the cut below, which may overwrite the `=`. "A, B = 4, C" gives 0, 4 and 5.
      if (eq != std::string::npos && eq < end) next = std::strtoll(list.c_str() + eq + 1, nullptr, 0);
      // For a last name without a number, b equals list.size(), where writing a null is allowed.
      list[b] = '\0';
      out.push_back({next++, list.c_str() + a});
    }
    i = end + 1;
  }
  return out;
}

}  // namespace bg::detail
