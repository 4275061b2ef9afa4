#pragma once
// The vocabulary of the survivors: sign categories and signs, scar kinds, body slots, beard pieces,
// sex, breath and bag object kinds. The numbers are stored in saves, so they never change.
#include <cstdint>
#include <string_view>

#include "platform/scene/fields.h"

namespace KT {

enum class SymptomType : int32_t { NotInfector = 0, PossibleInfector = 1, DefiniteInfector = 2 };

enum class NotInfector : int32_t {
  YellowEyes = 0,
  RedSkin = 1,
  Herpes = 2,
  Frekles = 3,
  Bruises = 4,
  NoseBleed = 5,
  Baggage = 6,
  Weapon = 7,
};
inline constexpr int NotInfectorCount = 8;

enum class PossibleInfector : int32_t {
  Conjunctivitis = 0,
  PaleSkin = 1,
  SkinRash = 2,
  RedBruise = 3,
  SkinCuts = 4,
  MouthBlood = 5,
  ElevatedTemp = 6,
  ElevatedPulse = 7,
  Sneeze = 8,
  Hiccups = 9,
  Cough = 10,
  SickBreath = 11,
};
inline constexpr int PossibleInfectorCount = 12;

enum class DefiniteInfector : int32_t {
  RedEyes = 0,
  GreenSkin = 1,
  Necrosis = 2,
  BiteMark = 3,
  EyePus = 4,
  NosePus = 5,
  HighTemp = 6,
  ExtremePulse = 7,
  VirusBreath = 8,
  ZombieBaggage = 9,
};
inline constexpr int DefiniteInfectorCount = 10;

enum class ScarType : int32_t {
  Herpes = 0,
  Frekles = 1,
  Bruises = 2,
  NoseBleed = 3,
  SkinRash = 4,
  RedBruise = 5,
  SkinCuts = 6,
  MouthBlood = 7,
  Necrosis = 8,
  BiteMark = 9,
  EyePus = 10,
  NosePus = 11,
};
inline constexpr int ScarTypeCount = 12;

enum class BodyType : int32_t { Body = 0, Head = 1, Hair = 2, Beard = 3, Hat = 4, Shirt = 5, Coat = 6, Leg = 7, Shoe = 8 };
inline constexpr int BodyTypeCount = 9;

enum class BeardType : int32_t { Moustache = 0, ChinBeard = 1, Goatee = 2, Sideburns = 3 };
inline constexpr int BeardTypeCount = 4;

enum class Sex : int32_t { Male = 0, Female = 1 };

enum class BreathType : int32_t { Normal = 0, Sick = 1, VirusBreath = 2 };

enum class ObjectType : int32_t { Normal = 0, Weapon = 1, ZombieBaggage = 2 };

// Skin region a scar is painted on: Body, Arm and Leg lie on the body part under the clothes.
enum class PaintType : int32_t { Body = 0, Arm = 1, Leg = 2, Head = 3 };
inline constexpr int PaintTypeCount = 4;

BG_ENUM_NAMES(SymptomType, "NotInfector", "PossibleInfector", "DefiniteInfector");
BG_ENUM_NAMES(NotInfector, "YellowEyes", "RedSkin", "Herpes", "Frekles", "Bruises", "NoseBleed", "Baggage", "Weapon");
BG_ENUM_NAMES(PossibleInfector, "Conjunctivitis", "PaleSkin", "SkinRash", "RedBruise", "SkinCuts", "MouthBlood",
              "ElevatedTemp", "ElevatedPulse", "Sneeze", "Hiccups", "Cough", "SickBreath");
BG_ENUM_NAMES(DefiniteInfector, "RedEyes", "GreenSkin", "Necrosis", "BiteMark", "EyePus", "NosePus", "HighTemp",
              "ExtremePulse", "VirusBreath", "ZombieBaggage");
BG_ENUM_NAMES(ScarType, "Herpes", "Frekles", "Bruises", "NoseBleed", "SkinRash", "RedBruise", "SkinCuts", "MouthBlood",
              "Necrosis", "BiteMark", "EyePus", "NosePus");
BG_ENUM_NAMES(BodyType, "Body", "Head", "Hair", "Beard", "Hat", "Shirt", "Coat", "Leg", "Shoe");
BG_ENUM_NAMES(BeardType, "Moustache", "ChinBeard", "Goatee", "Sideburns");
BG_ENUM_NAMES(Sex, "Male", "Female");
BG_ENUM_NAMES(BreathType, "Normal", "Sick", "VirusBreath");
BG_ENUM_NAMES(ObjectType, "Normal", "Weapon", "ZombieBaggage");
BG_ENUM_NAMES(PaintType, "Body", "Arm", "Leg", "Head");

// The enum member's name ("RedSkin"), or "" for a value outside the enum.
template <class E>
std::string_view NameOf(E value) {
  const char* n = bg::EnumToName(value);
  return n ? std::string_view(n) : std::string_view();
}

}  // namespace KT
