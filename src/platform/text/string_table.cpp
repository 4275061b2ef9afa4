/*
 * Answers texts by table and key from CSV tables, in the current language, then in "en", and
 * finally with the key itself. Lookups first call EnsureLoaded, which reloads the folder when the
 * content stamp is stale; LoadFolder hands each CSV file to LoadTable, which replaces the table of
 * that name. Tables, stamp, cached language and the change event share one static State. The
 * language comes from Prefs on first use and stays cached until it is set or forgotten.
 */
#include "platform/text/string_table.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <unordered_map>

#include "platform/content/content.h"
#include "platform/log/log.h"
#include "platform/storage/atomic_file.h"
#include "platform/storage/prefs.h"
#include "platform/text/csv.h"

namespace bg {
namespace fs = std::filesystem;
namespace {

constexpr const char* kLanguagePref = "Language";
constexpr const char* kFallbackLanguage = "en";

struct Table {
  std::vector<std::string> languages;  // column order after "Key"
  // Cell i belongs to languages[i]; a row may hold fewer cells than there are languages.
  std::unordered_map<std::string, std::vector<std::string>> rows;  // key -> one cell per language
};

struct State {
  // std::less<> lets find take a string_view without building a string.
  std::map<std::string, Table, std::less<>> tables;
  ContentStamp stamp;  // the root the tables belong to
  // Unset until language() reads the preference.
  std::optional<std::string> language;
  Event<> languageChanged;
};

State& S() {
  static State s;
  return s;
}

std::string Trim(std::string s) {
  // The parameter is unsigned char because isspace is undefined for negative values, which bytes
  // above 127 can be as plain char.
  const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
  s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
  return s;
}

void EnsureLoaded() {
  if (S().stamp.Stale()) StringTables::LoadFolder();
}

// An empty or absent cell counts as untranslated and gives nullptr, which lets callers turn to the
// fallback language.
const std::string* Cell(const Table& t, const std::vector<std::string>& row, std::string_view lang) {
  for (size_t i = 0; i < t.languages.size(); ++i)
    if (t.languages[i] == lang && i < row.size() && !row[i].empty()) return &row[i];
  return nullptr;
}

// With columns en and de, the row "quit,Quit," answers "Quit" for de, since its de cell is empty.
// The pointer leads into the table, so it lasts only until the tables are reloaded or replaced.
const std::string* Lookup(std::string_view table, std::string_view key) {
  EnsureLoaded();
  auto t = S().tables.find(table);
  if (t == S().tables.end()) return nullptr;
  auto r = t->second.rows.find(std::string(key));
  if (r == t->second.rows.end()) return nullptr;
  if (const std::string* s = Cell(t->second, r->second, StringTables::language())) return s;
  return Cell(t->second, r->second, kFallbackLanguage);
}

}  // namespace

std::string StringTables::Get(std::string_view table, std::string_view key) {
  const std::string* s = Lookup(table, key);
  return s ? *s : std::string(key);
}

bool StringTables::Has(std::string_view table, std::string_view key) { return Lookup(table, key) != nullptr; }

// The reverse of Get, by scanning the whole table with the same language fallback. The rows are
// unordered, so when several keys share a text, which of them is returned is not fixed.
std::string StringTables::KeyOf(std::string_view table, std::string_view text) {
  EnsureLoaded();
  auto t = S().tables.find(table);
  if (t == S().tables.end() || text.empty()) return "";
  for (const auto& [key, row] : t->second.rows) {
    const std::string* s = Cell(t->second, row, language());
    if (!s) s = Cell(t->second, row, kFallbackLanguage);
    if (s && *s == text) return key;
  }
  return "";
}

// The reference is to the cached string; do not keep it across SetLanguage, ForgetLanguage or
// Clear.
const std::string& StringTables::language() {
  State& s = S();
  if (!s.language) s.language = Prefs::GetString(kLanguagePref, kFallbackLanguage);
  return *s.language;
}

void StringTables::SetLanguage(const std::string& code) {
  if (code.empty()) return;
  // Compared before the assignment below, because language() refers to the very string that it
  // overwrites.
  const bool changed = code != language();
  S().language = code;
  if (Prefs::GetString(kLanguagePref) != code) Prefs::SetString(kLanguagePref, code);
  // Runs last, so listeners that look up texts already get the new language.
  if (changed) S().languageChanged.Invoke();
}

Event<>& StringTables::onLanguageChanged() { return S().languageChanged; }

// Does not raise the change event; the next language() call reads the preference again.
void StringTables::ForgetLanguage() { S().language.reset(); }

// Keeps first appearances, with tables in name order: columns en, de in one table and en, fr in
// the next give en, de, fr.
std::vector<std::string> StringTables::languages() {
  EnsureLoaded();
  std::vector<std::string> out;
  for (auto& [name, table] : S().tables)
    for (auto& lang : table.languages)
      if (std::find(out.begin(), out.end(), lang) == out.end()) out.push_back(lang);
  return out;
}

bool StringTables::LoadTable(const std::string& name, std::string_view csv) {
  std::string error;
  CsvRows rows = ParseCsv(csv, &error);
  if (!error.empty()) log::Warn("string table %s: %s", name.c_str(), error.c_str());
  if (rows.empty() || rows[0].size() < 2) {
    log::Error("string table %s has no header row (\"Key\" then language codes); not loaded", name.c_str());
    return false;
  }
  Table table;
  if (Trim(rows[0][0]) != "Key")
    log::Warn("string table %s: first column is '%s', expected \"Key\"", name.c_str(), rows[0][0].c_str());
  for (size_t i = 1; i < rows[0].size(); ++i) table.languages.push_back(Trim(rows[0][i]));
  for (size_t r = 1; r < rows.size(); ++r) {
    // Cell 0 exists because ParseCsv returns no row without cells.
    std::string key = Trim(rows[r][0]);
    if (key.empty()) continue;
    std::vector<std::string> cells(rows[r].begin() + 1, rows[r].end());
    // emplace gets a copy of the cells, so they are still whole for the overwrite when the key is
    // a duplicate.
    if (!table.rows.emplace(key, cells).second) {
      log::Warn("string table %s: key %s appears twice; the later row wins", name.c_str(), key.c_str());
      table.rows[key] = std::move(cells);
    }
  }
  State& s = S();
  // LoadFolder marks the stamp before it loads any file, so its tables do not clear one another
  // here.
  if (s.stamp.Stale()) {
    // An added table stands in for the folder until the root changes, as it always has.
    s.tables.clear();
    s.stamp.Mark();
  }
  s.tables[name] = std::move(table);
  return true;
}

bool StringTables::LoadFolder(const std::string& path) {
  const fs::path folder = path.empty() ? fs::path(ContentPath("strings")) : fs::path(path);
  State& s = S();
  // Cleared before the folder is read, so a failure leaves no tables and lookups fall back to
  // their keys.
  s.tables.clear();
  s.stamp.Mark();  // a missing folder is reported once, not on every lookup
  std::error_code ec;
  std::vector<fs::path> files;
  // An error ends the loop and is reported below; files listed up to then are not loaded.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".csv") files.push_back(it->path());
  if (ec) {
    log::Error("cannot read string tables in %s: %s", folder.c_str(), ec.message().c_str());
    return false;
  }
  // Directory order is unspecified; sorting keeps the order of loading and of log messages steady.
  std::sort(files.begin(), files.end());
  // The table is named after the file without its extension: "menu.csv" becomes "menu". An
  // unreadable file is skipped and the rest still load.
  for (const fs::path& file : files)
    if (auto text = storage::ReadWholeFile(file)) LoadTable(file.stem().string(), *text);
  return true;
}

// Listeners of the change event stay registered.
void StringTables::Clear() {
  S().tables.clear();
  S().stamp.Forget();
  S().language.reset();
}

}  // namespace bg
