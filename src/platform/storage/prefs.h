#pragma once
// The preferences store: small settings (ints, floats, texts) kept across runs. Every Set and
// Delete writes the file at once and atomically. A file that does not parse is moved aside with a
// ".corrupt" suffix, logged, and the defaults are used.
#include <string>

namespace bg {

class Prefs {
 public:
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();

  // The stored value, or def when the key is absent or holds another type (a float key also
  // answers GetFloat when it was stored as a whole number).
  static int GetInt(const std::string& key, int def = 0);
  static float GetFloat(const std::string& key, float def = 0);
  static std::string GetString(const std::string& key, const std::string& def = "");

  static void SetInt(const std::string& key, int value);
  static void SetFloat(const std::string& key, float value);
  static void SetString(const std::string& key, const std::string& value);

  // The folder that holds the file ($XDG_CONFIG_HOME/bastion-gate by default). Tests point it at
  // a temporary folder; the store is read again from there on the next access.
  static void UseFolder(const std::string& path);
  static std::string FilePath();
};

}  // namespace bg
