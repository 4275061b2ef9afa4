#pragma once
// Localised texts: one table per CSV file in content/strings ("Localization" from
// Localization.csv). The first row names the columns: "Key", then one language code per column.
// A lookup answers in the current language, falls back to "en", then to the key itself.
#include <string>
#include <string_view>
#include <vector>

#include "platform/time/event.h"

namespace bg {

class StringTables {
 public:
  // The text of key in table, or the key itself when there is none.
  static std::string Get(std::string_view table, std::string_view key);
  static bool Has(std::string_view table, std::string_view key);
  // The key whose text in the current language is exactly `text` (empty when none), so a text
  // handed over ready-made can be written again when the language changes.
  static std::string KeyOf(std::string_view table, std::string_view text);

  // The current language, from the preference "Language" (default "en") until set.
  static const std::string& language();
  // Switches and remembers the language; listeners of onLanguageChanged redraw their labels.
  static void SetLanguage(const std::string& code);
  static Event<>& onLanguageChanged();
  // Forgets the current language, so the next read comes from the preferences again (a new start).
  static void ForgetLanguage();
  // The language codes the loaded tables offer, in column order.
  static std::vector<std::string> languages();

  // Loads every *.csv of the folder (default: strings/ of the content root) in place of what was
  // loaded. False when the folder cannot be read. Tables load on first use by themselves, and
  // again after the content root changes (which also drops tables loaded or added by hand).
  static bool LoadFolder(const std::string& path = "");
  // Adds or replaces one table from CSV text (tests, tools). False (logged) when it has no header.
  static bool LoadTable(const std::string& name, std::string_view csv);
  static void Clear();
};

}  // namespace bg
