/*
 * Splits CSV text into rows in one pass, one character at a time, with a flag for being inside
 * quotes. Commas end a cell and line breaks end a row, unless quoted. The line counter also runs
 * inside quoted cells, so the error names the line where the open quote began.
 */
#include "platform/text/csv.h"

namespace bg {

CsvRows ParseCsv(std::string_view text, std::string* error) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  CsvRows rows;
  std::vector<std::string> row;
  std::string cell;
  bool quoted = false;       // inside a quoted cell
  bool cellStarted = false;  // the row has content (so a lone line break is a blank line)
  size_t openedLine = 0, line = 1;

  auto endCell = [&] {
    // A moved-from string has no specified content, so it is cleared before reuse.
    row.push_back(std::move(cell));
    cell.clear();
  };
  auto endRow = [&] {
    // An empty line adds no row, but a line holding only "" adds a row with one empty cell, and
    // "a," gives two cells. A row that is added thus has at least one cell.
    if (cellStarted || !row.empty()) {
      endCell();
      rows.push_back(std::move(row));
    }
    row.clear();
    cell.clear();
    cellStarted = false;
  };

  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          cell += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
        cell += '\n';
        ++i;
        ++line;
      } else {
        if (c == '\n') ++line;
        cell += c;
      }
      continue;
    }
    switch (c) {
      case '"':
        // A quote opens a quoted cell only at the cell's start; elsewhere it is text.
        if (cell.empty()) {
          quoted = true;
          openedLine = line;
        } else {
          cell += c;
        }
        cellStarted = true;
        break;
      case ',':
        endCell();
        cellStarted = true;
        break;
      case '\r':
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        [[fallthrough]];
      case '\n':
        ++line;
        endRow();
        break;
      default:
        cell += c;
        cellStarted = true;
    }
  }
  if (quoted && error) *error = "a quoted cell opened on line " + std::to_string(openedLine) + " never closes";
  // Adds a last row that has no line break; after a final line break it adds nothing.
  endRow();
  return rows;
}

}  // namespace bg
