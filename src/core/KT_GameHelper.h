#pragma once
// Static helpers shared by the whole game: the persisted settings, the save cipher, localised text,
// short delays, random picks, the money label and the game's prices.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/time/random.h"
#include "platform/time/timers.h"
#include "services/ItemMaterail.h"

// BG_SAVE_KEY and BG_SAVE_IV are build settings (CMake cache variables of the same names).
#if !defined(BG_SAVE_KEY) || !defined(BG_SAVE_IV)
#error "the save cipher build settings BG_SAVE_KEY and BG_SAVE_IV are missing"
#endif

namespace KT {

namespace detail {
constexpr int HexDigit(char c) {
  return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}
constexpr bool IsHexIv(std::string_view hex) {
  if (hex.size() != 16) return false;
  for (char c : hex)
    if (HexDigit(c) < 0) return false;
  return true;
}
constexpr std::array<uint8_t, 8> ParseHexIv(std::string_view hex) {
  std::array<uint8_t, 8> out{};
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<uint8_t>(HexDigit(hex[2 * i]) * 16 + HexDigit(hex[2 * i + 1]));
  return out;
}
constexpr bool IsSaveKeyText(std::string_view key) {
  if (key.size() != 8) return false;
  for (char c : key)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) return false;
  return true;
}
}  // namespace detail

// A wrong cipher setting would silently write saves in clear, so it stops the build instead.
static_assert(detail::IsSaveKeyText(BG_SAVE_KEY), "BG_SAVE_KEY must be 8 printable ASCII characters");
static_assert(detail::IsHexIv(BG_SAVE_IV), "BG_SAVE_IV must be 16 hex digits (8 bytes)");

class KT_GameHelper {
 public:
  KT_GameHelper() = delete;

  // ---- persisted settings ------------------------------------------------------------------
  static constexpr const char* SensitivityKey = "SensitivityKey";
  static constexpr const char* BGMKey = "BGMVolume";
  static constexpr const char* SFXKey = "SFXVolume";
  // Present (value 1) once a save file has been written.
  static constexpr const char* GameSaveKey = "GameSave";

  static float Sensitivity();
  static void SetSensitivity(float value);
  // Music and effects volumes as linear factors; a write also sets the mixer group in decibels.
  static float BGMVolume();
  static void SetBGMVolume(float value);
  static float SFXVolume();
  static void SetSFXVolume(float value);
  // Forgets the cached settings (the language too), so the next read comes from the preferences again.
  static void ReloadSettings();

  // Whether the shelves restock themselves; not saved, every entry into the game scene turns it on.
  static bool AutoSupplyOn();
  static void SetAutoSupplyOn(bool value);

  // True while the game scene is in use (set by the main menu, read by the settings panel).
  static inline bool InGame = false;

  // ---- save cipher -------------------------------------------------------------------------
  static constexpr const char* SaveKeyText = BG_SAVE_KEY;
  // The cipher IV, from the build settings.
  static constexpr std::array<uint8_t, 8> Keys = detail::ParseHexIv(BG_SAVE_IV);

  // Base64 of DES-CBC (PKCS#7) of the UTF-8 text, keyed by the first 8 characters of the key;
  // the text itself when enciphering is not possible.
  static std::string EncryptDES(const std::string& encryptString, const std::string& encryptKey);
  // The inverse, keyed by the whole key text; the input itself when it does not decipher.
  static std::string DecryptDES(const std::string& decryptString, const std::string& decryptKey);

  // ---- text and time -----------------------------------------------------------------------
  static std::string GetLocalizedText(std::string_view key, std::string_view tableName = "");
  // Runs action once after time seconds of game time. With an owner, it never runs once the owner
  // is gone, which is what every component that captures itself wants.
  static bg::TimerHandle DelayEvent(float time, std::function<void()> action, const bg::Object* owner = nullptr);

  // ---- input (kt_game_helper_input.cpp) -----------------------------------------------------
  // Named controls of the on-screen kit and the desktop bindings. For jump, sprint and crouch the
  // keyboard key is asked first and the control only when the key says no.
  static glm::vec2 GetMoveInput();
  static glm::vec2 GetCartMoveInput();
  static glm::vec2 GetDroneMoveInput();
  static glm::vec2 GetRotateInput();
  static glm::vec2 GetCartRotateInput();
  static glm::vec2 GetDroneRotateInput();
  static bool GetDroneDown();
  static bool GetDroneUp();
  static bool GetJump();
  static bool GetSprint();
  static bool GetCrouch();
  static bool GetInteract();
  static bool GetZoom();
  static bool GetOutCart();

  // ---- money -------------------------------------------------------------------------------
  static std::string MoneyFormat(int money);

  // ---- impacts -------------------------------------------------------------------------------
  // The impact material of a physics material's name: exact names, Concrete for any other.
  static ItemMaterail GetItemMaterail(const std::string& materailName);

  static constexpr int Daily_BaseCost = -150;
  static constexpr int Daily_SurvivorCost = -100;
  static constexpr int Daily_QuarantineCost = -300;
  static constexpr int Daily_KillPenalty = -1300;
  static constexpr int Daily_EvacuationIncorrectsorted = -250;
  static constexpr int Daily_WrongItem = -100;
  static constexpr int Daily_ContrabandMissed = -100;
  static constexpr int Daily_LiquidationReward = 900;
  static constexpr int Daily_MoveToBlock = 350;
  static constexpr int Daily_SupportGoverment = 2000;
  static constexpr int Daily_EvacuationCorrectsorted = 1500;
  static constexpr int Daily_EvacuationNorule = 1500;
  static constexpr int Daily_ContrabandReward = 100;
  static constexpr int Buy_Provision = 80;
  static constexpr int Buy_Medkit = 200;
  static constexpr int Buy_Fuel = 60;
  static constexpr int Buy_Bomb = 300;
  static constexpr int Buy_Bait = 200;
  static constexpr int Buy_AirStrike = 500;
  static constexpr int Buy_Revive = 200;

  // ---- random picks (the platform's one generator; integer ranges exclude the maximum) -------
  // An element at a uniform index; with min and max both given (not negative), from min to max-1.
  // An empty range gives a value-initialised element.
  template <class C>
  static auto Random(const C& items, int min = -1, int max = -1) -> std::decay_t<decltype(*std::begin(items))> {
    using T = std::decay_t<decltype(*std::begin(items))>;
    const int size = static_cast<int>(std::size(items));
    int from = 0, to = size;
    if (min >= 0 && max >= 0) {
      from = std::min(min, size);
      to = std::min(max, size);
    }
    if (to <= from) return T{};
    return *(std::begin(items) + bg::Random::Range(from, to));
  }
  // A uniform element with its index; index -1 when there is none.
  template <class C>
  static auto RandomIndex(const C& items) -> std::pair<std::decay_t<decltype(*std::begin(items))>, int> {
    using T = std::decay_t<decltype(*std::begin(items))>;
    const int size = static_cast<int>(std::size(items));
    if (size == 0) return {T{}, -1};
    const int i = bg::Random::Range(0, size);
    return {*(std::begin(items) + i), i};
  }
  // Removes the first occurrence of item, if there is one.
  template <class T, class U>
  static void Remove_KT(std::vector<T>& list, const U& item) {
    for (auto it = list.begin(); it != list.end(); ++it)
      if (*it == item) {
        list.erase(it);
        return;
      }
  }
  // Fisher-Yates from the end.
  template <class C>
  static void Shuffle(C& items) {
    for (int n = static_cast<int>(std::size(items)) - 1; n >= 1; --n) {
      const int k = bg::Random::Range(0, n + 1);
      using std::swap;
      swap(*(std::begin(items) + n), *(std::begin(items) + k));
    }
  }

 private:
  static float ReadSetting(float& cache, const char* key);
  static inline float m_Sensitivity = -1;
  static inline float m_BGMVolume = -1;
  static inline float m_SFXVolume = -1;
  static inline bool m_AutoSupplyOn = false;
};

}  // namespace KT
