#pragma once
// The vocabulary of the survivors: sign categories and signs, scar kinds, body slots, beard pieces,
// sex, breath and bag object kinds. The numbers are stored in saves, so they never change; each
// enum's names (content files, scene fields, logs) come from the same list as its members.
#include <cstdint>
#include <string_view>

#include "platform/scene/enum_names.h"
#include "platform/scene/fields.h"

namespace KT {

BG_ENUM(SymptomType, int32_t, NotInfector = 0, PossibleInfector = 1, DefiniteInfector = 2);

BG_ENUM(NotInfector, int32_t,
        YellowEyes = 0,
        RedSkin = 1,
        Herpes = 2,
        Frekles = 3,
        Bruises = 4,
        NoseBleed = 5,
        Baggage = 6,
        Weapon = 7);
inline constexpr int NotInfectorCount = 8;

BG_ENUM(PossibleInfector, int32_t,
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
        SickBreath = 11);
inline constexpr int PossibleInfectorCount = 12;

BG_ENUM(DefiniteInfector, int32_t,
        RedEyes = 0,
        GreenSkin = 1,
        Necrosis = 2,
        BiteMark = 3,
        EyePus = 4,
        NosePus = 5,
        HighTemp = 6,
        ExtremePulse = 7,
        VirusBreath = 8,
        ZombieBaggage = 9);
inline constexpr int DefiniteInfectorCount = 10;

BG_ENUM(ScarType, int32_t,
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
        NosePus = 11);
inline constexpr int ScarTypeCount = 12;

BG_ENUM(BodyType, int32_t, Body = 0, Head = 1, Hair = 2, Beard = 3, Hat = 4, Shirt = 5, Coat = 6, Leg = 7, Shoe = 8);
inline constexpr int BodyTypeCount = 9;

BG_ENUM(BeardType, int32_t, Moustache = 0, ChinBeard = 1, Goatee = 2, Sideburns = 3);
inline constexpr int BeardTypeCount = 4;

BG_ENUM(Sex, int32_t, Male = 0, Female = 1);

BG_ENUM(BreathType, int32_t, Normal = 0, Sick = 1, VirusBreath = 2);

BG_ENUM(ObjectType, int32_t, Normal = 0, Weapon = 1, ZombieBaggage = 2);

// Skin region a scar is painted on: Body, Arm and Leg lie on the body part under the clothes.
BG_ENUM(PaintType, int32_t, Body = 0, Arm = 1, Leg = 2, Head = 3);
inline constexpr int PaintTypeCount = 4;

// The enum member's name ("RedSkin"), or "" for a value outside the enum.
template <class E>
std::string_view NameOf(E value) {
  const char* n = bg::EnumToName(value);
  return n ? std::string_view(n) : std::string_view();
}

}  // namespace KT
