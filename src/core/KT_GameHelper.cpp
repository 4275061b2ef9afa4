/*
 * Serves the player settings from static caches, enciphers and deciphers text, and passes text
 * lookups and delays on to the platform. A getter reads the preferences while its cache is unset
 * and answers from the cache afterwards; a setter writes both, and the volume setters also hand
 * decibels to the mixer. ReloadSettings unsets the caches, which sends the next getters back to
 * the preferences. The two cipher methods share the IV in Keys and return their input when a step
 * fails.
 */
#include "core/KT_GameHelper.h"

#include <cmath>
#include <cstdlib>
#include <span>

#include "platform/crypto/base64.h"
#include "platform/audio/audio_mixer.h"
#include "platform/crypto/des.h"
#include "platform/storage/prefs.h"
#include "platform/text/string_table.h"
#include "services/AudioManager.h"
#include "core/GameEvents.h"

namespace KT {
namespace {

// The span points into s and copies nothing, so the string must outlive its use.
std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// The UTF-8 bytes of the first count characters (code points) of text.
std::string FirstCharacters(const std::string& text, size_t count) {
  size_t end = 0, seen = 0;
  while (end < text.size()) {
    // UTF-8 continuation bytes have the form 10xxxxxx; a byte of another form begins a character.
    const bool starts = (static_cast<unsigned char>(text[end]) & 0xC0) != 0x80;
    // Stops before the first byte of the character after the last one wanted, so none is cut in
    // half: with count 1, the bytes C3 A9 61 stop at end 2.
    if (starts && seen++ == count) break;
    ++end;
  }
  return text.substr(0, end);
}

}  // namespace

// ---- settings ------------------------------------------------------------------------------

float KT_GameHelper::ReadSetting(float& cache, const char* key) {
  // The caches start at -1, meaning not read yet. A volume of 0 is above the limit and stays
  // cached.
  if (cache < -0.1f) cache = bg::Prefs::GetFloat(key, 1.0f);
  return cache;
}

float KT_GameHelper::Sensitivity() { return ReadSetting(m_Sensitivity, SensitivityKey); }

void KT_GameHelper::SetSensitivity(float value) {
  m_Sensitivity = value;
  bg::Prefs::SetFloat(SensitivityKey, value);
}

float KT_GameHelper::BGMVolume() { return ReadSetting(m_BGMVolume, BGMKey); }

void KT_GameHelper::SetBGMVolume(float value) {
  m_BGMVolume = value;
  bg::Prefs::SetFloat(BGMKey, value);
  // Without an AudioManager the value is still cached and stored; just the mixer is left alone.
  if (AudioManager* audio = AudioManager::Instance()) audio->SetMixerVolume(bg::LinearToDecibel(value), "BGMVolume");
}

float KT_GameHelper::SFXVolume() { return ReadSetting(m_SFXVolume, SFXKey); }

void KT_GameHelper::SetSFXVolume(float value) {
  m_SFXVolume = value;
  bg::Prefs::SetFloat(SFXKey, value);
  if (AudioManager* audio = AudioManager::Instance()) audio->SetMixerVolume(bg::LinearToDecibel(value), "SFXVolume");
}

void KT_GameHelper::ReloadSettings() {
  // The auto supply flag stays, as it has no stored value to be read from again.
  m_Sensitivity = m_BGMVolume = m_SFXVolume = -1;
  bg::StringTables::ForgetLanguage();
}

bool KT_GameHelper::AutoSupplyOn() { return m_AutoSupplyOn; }

void KT_GameHelper::SetAutoSupplyOn(bool value) {
  m_AutoSupplyOn = value;
  // Raised after the flag is stored, so a listener asking AutoSupplyOn gets the new value; setting
  // the same value again raises it too.
  GameEvents::Get().AutoSupplyChanged.Invoke(value);
}

// ---- cipher --------------------------------------------------------------------------------

std::string KT_GameHelper::EncryptDES(const std::string& encryptString, const std::string& encryptKey) {
  const std::string key = FirstCharacters(encryptKey, 8);
  auto cipher = bg::DesCbcEncrypt(Bytes(key), Keys, Bytes(encryptString));
  if (!cipher) return encryptString;
  return bg::Base64Encode(*cipher);
}

std::string KT_GameHelper::DecryptDES(const std::string& decryptString, const std::string& decryptKey) {
  auto cipher = bg::Base64Decode(decryptString);
  if (!cipher) return decryptString;
  auto plain = bg::DesCbcDecrypt(Bytes(decryptKey), Keys, *cipher);
  if (!plain) return decryptString;
  return std::string(plain->begin(), plain->end());
}

// ---- text and time -------------------------------------------------------------------------

std::string KT_GameHelper::GetLocalizedText(std::string_view key, std::string_view tableName) {
  return bg::StringTables::Get(tableName.empty() ? std::string_view("Localization") : tableName, key);
}

bg::TimerHandle KT_GameHelper::DelayEvent(float time, std::function<void()> action, const bg::Object* owner) {
  return bg::DelayCall(time, std::move(action), owner);
}

// ---- money ---------------------------------------------------------------------------------

std::string KT_GameHelper::MoneyFormat(int money) {
  // For example, -150 becomes -$150 in red, 0 becomes $0 in grey and 80 becomes $80 in green.
  const char* colour = money == 0 ? "grey" : money > 0 ? "green" : "red";
  const char* sign = money < 0 ? "-" : "";
  // Widened first: the magnitude of the lowest int does not fit an int.
  const long long magnitude = std::llabs(static_cast<long long>(money));
  return std::string("<color=") + colour + ">" + sign + "$" + std::to_string(magnitude) + "</color>";
}

}  // namespace KT
