#pragma once
// RFC 4180 CSV: comma-separated cells, quoted cells may hold commas, doubled quotes and line
// breaks. A leading UTF-8 byte order mark and CRLF line ends are accepted; line breaks inside
// cells come out as "\n". Blank lines are skipped.
#include <string>
#include <string_view>
#include <vector>

namespace bg {

using CsvRows = std::vector<std::vector<std::string>>;

// The rows. A quote left open at the end is closed there and reported through error (if given).
CsvRows ParseCsv(std::string_view text, std::string* error = nullptr);

}  // namespace bg
