// Interaction and held equipment on a small stage: the aim and the Interact button, doors and their
// leaves, the automatic door's list of bodies, switching held pieces, the multitool's bands, the
// analyzer's charge and the flashlight's modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameEvents.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/light.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/transform.h"
#include "player/IInteract.h"
#include "player/KT_AutoDoor.h"
#include "player/KT_CharacterFlashlight.h"
#include "player/KT_CharacterInteract.h"
#include "player/KT_CharacterWeapon.h"
#include "player/KT_Door.h"
#include "player/KT_DoorLeaf.h"
#include "player/KT_RegistryAnalyzer.h"
#include "player/KT_TemperaturePulse.h"
#include "player/KT_Weapon.h"
#include "player/UVLightController.h"
#include "player_fixture.h"

namespace {

using KT::KT_TemperaturePulse;
using Band = KT_TemperaturePulse::Band;

// ---- the multitool's bands -----------------------------------------------------------------------

TEST(MultitoolBands, TheTrueValueChoosesTheBandAndItsWord) {
  // The values sit on and beside the limits. Temperature turns elevated somewhere above 37 and by
  // 37.5, and extreme at 41; pulse is still normal at 120, elevated at 121 and extreme at 180. An
  // inclusive limit turned exclusive would fail at 41 or 180.
  struct Case {
    float value;
    bool temperature;
    Band band;
    const char* key;
  } cases[] = {
      {35.0f, true, Band::Normal, "TOOLS_MULTITOOL_PULSE_NORMAL"},
      {37.0f, true, Band::Normal, "TOOLS_MULTITOOL_PULSE_NORMAL"},
      {37.5f, true, Band::Elevated, "TOOLS_MULTITOOL_PULSE_ELEVATED"},
      {40.9f, true, Band::Elevated, "TOOLS_MULTITOOL_PULSE_ELEVATED"},
      // Exactly 41 is a fever beyond the elevated band, not a normal reading.
      {41.0f, true, Band::Extreme, "VIRUS_EXTREME_TEMP"},
      {41.5f, true, Band::Extreme, "VIRUS_EXTREME_TEMP"},
      {120.0f, false, Band::Normal, "TOOLS_MULTITOOL_PULSE_NORMAL"},
      {121.0f, false, Band::Elevated, "TOOLS_MULTITOOL_PULSE_ELEVATED"},
      {179.0f, false, Band::Elevated, "TOOLS_MULTITOOL_PULSE_ELEVATED"},
      {180.0f, false, Band::Extreme, "VIRUS_EXTREME_PULSE"},
  };
  for (const Case& c : cases) {
    const Band b = c.temperature ? KT_TemperaturePulse::TemperatureBand(c.value) : KT_TemperaturePulse::PulseBand(c.value);
    EXPECT_EQ(b, c.band) << (c.temperature ? "temperature " : "pulse ") << c.value;
    EXPECT_STREQ(KT_TemperaturePulse::ResultKey(b, c.temperature), c.key) << c.value;
  }
  // Without a survivor there is no reading, so the key is empty and not the word of some band.
  EXPECT_STREQ(KT_TemperaturePulse::ResultKey(Band::NoSurvivor, true), "");
}

// ---- a stage with the player ---------------------------------------------------------------------

// Something the player can use, counting its uses.
class Usable : public bg::Component, public KT::IInteract {
 public:
  std::string GetInteractName() const override { return "USE_IT"; }
  bool CanInteract() const override { return canUse; }
  // The count shows how often a press got through, which a flag could not: a button that fired on
  // both frames of a tap would read 2.
  void Interact(bg::Collider*) override { ++uses; }
  bool ShouldEnd() const override { return false; }
  void InteractEnd(bg::Collider*) override {}
  bool canUse = true;
  int uses = 0;
};

// Listens to the button events that the player's components send, so a test can check what the
// screen would be told without building any panel.
class Interaction : public player_test::PlayerFixture {
 protected:
  void SetUp() override {
    PlayerFixture::SetUp();
    KT::GameEvents& events = KT::GameEvents::Get();
    // The handler captures this fixture, while the event object is reached through a global
    // accessor and outlives the test. The token must therefore be kept and given back in TearDown.
    m_shown = events.ButtonShown.Subscribe([this](KT::ETCButtonType type, bool shown, const std::string& name) {
      // Hiding is stored as an entry of its own, so the last element is the current state and the
      // size counts how many times the button was told.
      if (type == KT::ETCButtonType::Interact) buttons.push_back(shown ? name : "(hidden)");
      if (type == KT::ETCButtonType::Use) useShown = shown;
    });
  }
  void TearDown() override {
    // Unsubscribing comes before the world is cleared, so events sent while objects go away no
    // longer reach the fixture.
    KT::GameEvents::Get().ButtonShown.Unsubscribe(m_shown);
    PlayerFixture::TearDown();
  }

  // The player at the origin looking along +z, with the driver on the body.
  KT::KT_CharacterInteract* MakeAim() {
    // The pivot that aims is 1.5 above the feet, which is why targets and walls stand at y = 1.5.
    // The reach is set to 3 units.
    KT::KT_CharacterMovement* body = MakePlayer({0, 0, 0});
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    auto* aim = body->gameObject()->AddComponent<KT::KT_CharacterInteract>();
    EXPECT_TRUE(player_test::SetField(aim, "m_FPTrans", bg::Ref<bg::Transform>(body->FPTRans())));
    EXPECT_TRUE(player_test::SetField(aim, "m_RayCastDistance", 3.0f));
    return aim;
  }
  Usable* Target(glm::vec3 at) {
    // The box is 0.5 deep, so a target at z = 2 has its near face at 1.75, inside the reach of 3.
    bg::GameObject* go = Box("Target", at, {0.5f, 0.5f, 0.5f});
    bg::GameObject* part = bg::GameObject::Create("Part", go->transform());
    part->transform()->SetLocalPosition({0, 0, 0});
    return go->AddComponent<Usable>();
  }

  std::vector<std::string> buttons;
  bool useShown = false;

 private:
  bg::EventToken m_shown;
};

TEST_F(Interaction, TheButtonShowsTheAimedTargetsWordOnlyWhileItCanBeUsed) {
  KT::KT_CharacterInteract* aim = MakeAim();
  Usable* target = Target({0, 1.5f, 2.0f});
  Frames(2);
  EXPECT_EQ(aim->AimedTarget(), target);
  ASSERT_FALSE(buttons.empty());
  EXPECT_EQ(buttons.back(), "USE_IT");
  // The count taken here must stay the same over ten idle frames: the aim compares with what it
  // last told and does not send the event every frame.
  const size_t told = buttons.size();
  Frames(10);
  EXPECT_EQ(buttons.size(), told) << "the button is told only when what it shows changes";

  Tap("Interact");
  EXPECT_EQ(target->uses, 1);

  // The refusal is picked up within one frame although the aim has not moved, so CanInteract has
  // to be asked again while the same target stays under the ray.
  target->canUse = false;
  Frame();
  EXPECT_EQ(buttons.back(), "(hidden)");
  Tap("Interact");
  EXPECT_EQ(target->uses, 1) << "a target that refuses is not used";

  // Out of reach: nothing aimed, the button stays hidden.
  target->canUse = true;
  // At z = 4 the near face is at 3.75, beyond the reach of 3. The target accepts use again, so
  // distance alone explains the missing aim.
  target->transform()->SetPosition({0, 1.5f, 4.0f});
  Frame();
  EXPECT_EQ(aim->AimedTarget(), nullptr);
  EXPECT_EQ(buttons.back(), "(hidden)");
}

TEST_F(Interaction, AWallBeforeTheTargetStopsTheAim) {
  KT::KT_CharacterInteract* aim = MakeAim();
  Usable* target = Target({0, 1.5f, 2.5f});
  // The wall's near face is at 1.15 and the target's at 2.25. Both are within reach, so the
  // nearest hit has to end the search even though it cannot be used.
  Box("Wall", {0, 1.5f, 1.2f}, {2, 2, 0.1f});
  Frames(2);
  EXPECT_EQ(aim->AimedTarget(), nullptr);
  Tap("Interact");
  EXPECT_EQ(target->uses, 0);
}

TEST_F(Interaction, ACarriedBodyIsDraggedAndTheNextPressDropsIt) {
  KT::KT_CharacterInteract* aim = MakeAim();
  Usable* target = Target({0, 1.5f, 2.0f});
  // The crate starts beside the line of sight, with a usable target straight ahead, so the press
  // below has two possible meanings and dropping has to win.
  bg::GameObject* item = Box("Crate", {0.5f, 1.0f, 1.5f}, {0.3f, 0.3f, 0.3f});
  auto* body = item->AddComponent<bg::Rigidbody>();
  int drops = 0;
  aim->SetSupply(body, [&] { ++drops; });
  // Half a second of dragging passes first, to show that carrying lasts and does not end by
  // itself.
  Frames(30);
  EXPECT_TRUE(aim->IsCarrying());
  Tap("Interact");
  EXPECT_EQ(drops, 1);
  EXPECT_EQ(target->uses, 0) << "the press that drops does not use what is behind";
  EXPECT_FALSE(aim->IsCarrying());
}

// ---- doors -----------------------------------------------------------------------------------------

KT::KT_DoorLeaf* Leaf(bg::Transform* parent, glm::vec3 closed, glm::vec3 open) {
  // Begin and end each hold a single pose, so there is no side to choose. The leaf is also placed
  // at its closed position, which is where the begin value expects it.
  bg::GameObject* go = bg::GameObject::Create("Leaf", parent);
  go->transform()->SetLocalPosition(closed);
  auto* leaf = go->AddComponent<KT::KT_DoorLeaf>();
  leaf->m_BeginValue = {closed};
  leaf->m_EndValue = {open};
  leaf->m_OpenTime = 0.4f;
  leaf->m_CloseTime = 0.6f;
  return leaf;
}

TEST_F(Interaction, ATwoLeafDoorCallsBackOnceAfterTheSecondLeafAndAPause) {
  bg::GameObject* root = bg::GameObject::Create("Door");
  auto* door = root->AddComponent<KT::KT_Door>();
  KT::KT_DoorLeaf* a = Leaf(root->transform(), {-0.45f, 0, 0}, {-1.45f, 0, 0});
  KT::KT_DoorLeaf* b = Leaf(root->transform(), {0.45f, 0, 0}, {1.45f, 0, 0});
  // The second leaf takes twice as long as the first, so a callback tied to the first leaf would
  // arrive at 0.4 s and fail the checks below.
  b->m_OpenTime = 0.8f;
  door->m_DoorLeaves = {a, b};
  int calls = 0;
  door->Open({0, 0, 2}, [&] { ++calls; });
  EXPECT_TRUE(door->IsOpen());
  EXPECT_TRUE(a->IsChanging());
  Frames(30);  // 0.5 s: the first leaf is done, the second is not
  EXPECT_FALSE(a->IsChanging());
  EXPECT_TRUE(b->IsChanging());
  EXPECT_EQ(calls, 0);
  Frames(20);  // 0.83 s: the second leaf is done, the pause not yet over
  EXPECT_FALSE(b->IsChanging());
  EXPECT_EQ(calls, 0);
  // This reaches 1.0 s. The callback was still due at 0.83 s, so the pause after the second leaf
  // ends somewhere between the two.
  Frames(10);
  EXPECT_EQ(calls, 1);
  EXPECT_NEAR(b->transform()->localPosition().x, 1.45f, 1e-3f);
  // One more second with the door open shows that the callback is not repeated.
  Frames(60);
  EXPECT_EQ(calls, 1);
  door->Close();
  EXPECT_FALSE(door->IsOpen());
  // Closing takes 0.6 s, so one second is enough for the leaf to be back at its begin value.
  Frames(60);
  EXPECT_NEAR(a->transform()->localPosition().x, -0.45f, 1e-3f);
}

TEST_F(Interaction, ASwingingLeafSwingsAwayFromTheNearSideAndClosesTheSameWay) {
  bg::GameObject* root = bg::GameObject::Create("Door");
  bg::GameObject* front = bg::GameObject::Create("Front", root->transform());
  front->transform()->SetLocalPosition({0, 0, 1});
  bg::GameObject* back = bg::GameObject::Create("Back", root->transform());
  back->transform()->SetLocalPosition({0, 0, -1});
  auto* leaf = bg::GameObject::Create("Leaf", root->transform())->AddComponent<KT::KT_DoorLeaf>();
  leaf->m_IsRotate = true;
  // The three lists are matched by index: entry 0 belongs to the front marker and swings to -90,
  // entry 1 to the back marker and swings to 90.
  leaf->m_BeginValue = {{0, 0, 0}, {0, 0, 0}};
  leaf->m_EndValue = {{0, -90, 0}, {0, 90, 0}};
  leaf->m_CheckTrans = {front->transform(), back->transform()};
  // The nearest marker picks the entry. From z = -3 the back marker at -1 is 2 away and the front
  // one at 1 is 4 away, so index 1 is taken.
  leaf->Open({0, 0, -3});
  EXPECT_EQ(leaf->OpenIndex(), 1);
  Frames(40);
  EXPECT_NEAR(leaf->transform()->localEulerAngles().y, 90.0f, 0.5f);
  leaf->Close();
  // Close takes no position and keeps the index from opening, so the leaf returns along the arc it
  // came by.
  EXPECT_EQ(leaf->OpenIndex(), 1);
  Frames(60);
  EXPECT_NEAR(leaf->transform()->localEulerAngles().y, 0.0f, 0.5f);
  // From z = 3 the distances are reversed, 2 to the front and 4 to the back. The side is chosen
  // afresh at each opening.
  leaf->Open({0, 0, 3});
  EXPECT_EQ(leaf->OpenIndex(), 0);
}

TEST_F(Interaction, AnAutomaticDoorClosesOnlyWhenTheLastBodyHasLeft) {
  bg::GameObject* root = bg::GameObject::Create("Door");
  auto* door = root->AddComponent<KT::KT_Door>();
  door->m_DoorLeaves = {Leaf(root->transform(), {-0.45f, 0, 0}, {-1.45f, 0, 0})};
  bg::GameObject* volume = Box("Volume", {0, 1, 0}, {2, 2, 3}, "AutoDoor", true);
  auto* autoDoor = volume->AddComponent<KT::KT_AutoDoor>();
  ASSERT_TRUE(player_test::SetField(autoDoor, "m_Door", bg::Ref<KT::KT_Door>(door)));
  // Both bodies stand outside the volume, which spans -1 to 1 in x, and no frame runs in this
  // test. The list therefore changes through the direct calls alone.
  auto* a = Box("A", {5, 0, 0}, {0.3f, 0.3f, 0.3f})->GetComponent<bg::Collider>();
  auto* b = Box("B", {6, 0, 0}, {0.3f, 0.3f, 0.3f})->GetComponent<bg::Collider>();
  autoDoor->Interact(a);
  EXPECT_TRUE(door->IsOpen());
  autoDoor->Interact(b);
  autoDoor->Interact(a);  // already inside: nothing changes
  // The list holds bodies, not calls: three calls with two different bodies leave a count of two.
  // Counting calls would need a third exit before the door closed.
  EXPECT_EQ(autoDoor->TouchCount(), 2);
  autoDoor->InteractEnd(a);
  EXPECT_TRUE(door->IsOpen()) << "one body is still inside";
  // A second exit by the same body must not be counted, or the door would close on the one still
  // inside.
  autoDoor->InteractEnd(a);  // not inside any more: ignored
  EXPECT_TRUE(door->IsOpen());
  autoDoor->InteractEnd(b);
  EXPECT_FALSE(door->IsOpen());
}

TEST_F(Interaction, ThePlayerOpensAnAutomaticDoorOnlyWhileItTakesThePlayer) {
  KT::KT_CharacterMovement* body = MakePlayer({0, 0, 0});
  Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
  bg::GameObject* root = bg::GameObject::Create("Door");
  auto* door = root->AddComponent<KT::KT_Door>();
  door->m_DoorLeaves = {Leaf(root->transform(), {-0.45f, 0, 0}, {-1.45f, 0, 0})};
  // The volume is 3 deep around z = 6, so it starts at 4.5 and the player at the origin is outside
  // until moved.
  bg::GameObject* volume = Box("Volume", {0, 1, 6}, {2, 2, 3}, "AutoDoor", true);
  auto* autoDoor = volume->AddComponent<KT::KT_AutoDoor>();
  ASSERT_TRUE(player_test::SetField(autoDoor, "m_Door", bg::Ref<KT::KT_Door>(door)));
  autoDoor->SetCharacterCanInteract(false);
  Settle(body);
  // Init places the body at the given transform, which puts it inside the volume without a walk.
  // The frames after it let the contact be noticed.
  body->Init(volume->transform());
  Frames(10);
  EXPECT_FALSE(door->IsOpen()) << "a door that does not take the player stays shut";

  // The body is taken out before the door is switched to accept it, so the opening below comes
  // from a fresh entry.
  body->Init(bg::GameObject::Create("Away")->transform());
  Frames(10);
  autoDoor->SetCharacterCanInteract(true);
  body->Init(volume->transform());
  Frames(10);
  EXPECT_TRUE(door->IsOpen());
  body->Init(bg::GameObject::Create("Away again")->transform());
  Frames(10);
  EXPECT_FALSE(door->IsOpen()) << "it closes once the player has left its volume";
}

// ---- held pieces -------------------------------------------------------------------------------------

class Holding : public Interaction {
 protected:
  // Builds the pieces as hidden children of one parent, then a holder that finds them there, and
  // picks all of them up. Each index is written before the holder wakes, because slots are looked
  // up by it.
  KT::KT_CharacterWeapon* MakeHolder(int pieces) {
    MakeAim();
    bg::GameObject* parent = bg::GameObject::Create("Weapons");
    for (int i = 0; i < pieces; ++i) {
      bg::GameObject* go = bg::GameObject::Create("Piece " + std::to_string(i), parent->transform());
      go->SetActive(false);
      // Slot 4 is the analyzer, so a test that needs it has to ask for five pieces.
      KT::KT_Weapon* w = i == 4 ? go->AddComponent<KT::KT_RegistryAnalyzer>() : go->AddComponent<KT::KT_Weapon>();
      EXPECT_TRUE(player_test::SetField(w, "m_Index", i));
      m_pieces.push_back(w);
    }
    auto* holder = bg::GameObject::Create("Holder")->AddComponent<KT::KT_CharacterWeapon>();
    EXPECT_TRUE(player_test::SetField(holder, "m_WeaponParent", bg::Ref<bg::Transform>(parent->transform())));
    // Awake is called by hand once the parent is set, so the pieces can be picked up before any
    // frame has run.
    holder->Awake();
    for (int i = 0; i < pieces; ++i) holder->PickUpWeapon(i);
    return holder;
  }
  std::vector<KT::KT_Weapon*> m_pieces;
};

TEST_F(Holding, PiecesComeOutGoAwayAndASwitchDuringASwitchIsIgnored) {
  KT::KT_CharacterWeapon* holder = MakeHolder(2);
  ASSERT_EQ(holder->WeaponAt(0), m_pieces[0]);
  ASSERT_EQ(holder->WeaponAt(1), m_pieces[1]);
  EXPECT_FALSE(m_pieces[0]->gameObject()->activeSelf()) << "pieces hang hidden until taken out";

  holder->EquipWeapon(0);
  EXPECT_TRUE(holder->IsChangingWeapon());
  EXPECT_FALSE(useShown) << "no Use button while the piece comes up";
  // This request arrives while the first piece is still coming up. It is dropped and not queued:
  // after 35 frames, about 0.58 s, piece 0 is in hand and no change is running.
  holder->EquipWeapon(1);
  Frames(35);
  EXPECT_EQ(holder->Weapon(), m_pieces[0]) << "the second request came during the first switch";
  EXPECT_FALSE(holder->IsChangingWeapon());
  EXPECT_TRUE(useShown);
  EXPECT_FALSE(m_pieces[0]->IsChanging());

  holder->EquipWeapon(1);
  // A swap puts one piece away and then brings the other up, so it is given 65 frames, about 1.08
  // s, where a single movement gets 35.
  Frames(65);
  EXPECT_EQ(holder->Weapon(), m_pieces[1]);
  EXPECT_FALSE(m_pieces[0]->gameObject()->activeSelf()) << "the piece put away is hidden";
  EXPECT_TRUE(m_pieces[1]->gameObject()->activeSelf());

  // Asking for the slot already in hand means putting it away, after which there is no weapon and
  // the index is -1.
  holder->EquipWeapon(1);  // the same hand slot again puts it away
  Frames(35);
  EXPECT_EQ(holder->Weapon(), nullptr);
  EXPECT_EQ(holder->currentWeaponIndex(), -1);
  EXPECT_FALSE(useShown);
}

TEST_F(Holding, TheSlotKeysTakeOutOnlyPiecesThatWerePickedUp) {
  KT::KT_CharacterWeapon* holder = MakeHolder(3);
  // MakeHolder picked everything up. Loading from this test's empty preferences folder clears that
  // again, which the first tap depends on.
  holder->Load();  // nothing picked up in a fresh game
  Tap("Weapon1");
  Frames(35);
  EXPECT_EQ(holder->Weapon(), nullptr);
  holder->PickUpWeapon(1);
  Tap("Weapon1");
  Frames(35);
  EXPECT_EQ(holder->Weapon(), m_pieces[1]);
}

TEST_F(Holding, ReleasingUseEndsTheUseEvenWhenThePressCameBeforeThePiece) {
  KT::KT_CharacterWeapon* holder = MakeHolder(1);
  // Replaces the plain piece in slot 0 with one that counts the calls, so starts and ends can be
  // compared separately.
  struct Watch : KT::KT_Weapon {
    int starts = 0, ends = 0;
    void UseStart() override { ++starts; }
    void UseEnd() override { ++ends; }
  };
  auto* w = m_pieces[0]->gameObject()->AddComponent<Watch>();
  holder->AddWeapon(0, w);
  // The button goes down with empty hands, and that frame is over before the piece is asked for.
  // Holding it later is not a new press, so no start is expected.
  bg::Input::PressButton("Use");
  Frame();
  holder->EquipWeapon(0);
  Frames(35);
  bg::Input::ReleaseButton("Use");
  Frame();
  EXPECT_EQ(w->starts, 0);
  // The release is passed on without a matching start, so UseEnd in a piece has to cope with a use
  // that never began.
  EXPECT_EQ(w->ends, 1);
}

TEST_F(Holding, TheAnalyzerWithNobodyUnderTheRayKeepsItsCharge) {
  KT::KT_CharacterWeapon* holder = MakeHolder(5);
  // Loading sets the analyzer's charge, which is one without a saved record, but it also forgets
  // the pieces picked up. Slot 4 is therefore picked up again below.
  holder->Load();
  auto* analyzer = dynamic_cast<KT::KT_RegistryAnalyzer*>(holder->WeaponAt(4));
  ASSERT_NE(analyzer, nullptr);
  EXPECT_EQ(analyzer->Count(), 1) << "a game without a record starts with one charge";
  holder->PickUpWeapon(4);
  holder->EquipWeapon(4);
  Frames(35);
  // The ray finds no survivor here, so the press must neither spend the charge nor leave the
  // analyzer marked as in use.
  Tap("Use");
  EXPECT_EQ(analyzer->Count(), 1);
  EXPECT_FALSE(analyzer->IsUsing);
  analyzer->SetCount(0);
  EXPECT_FALSE(analyzer->CanUse()) << "no charge left, no test";
}

// ---- the flashlight ------------------------------------------------------------------------------------

TEST_F(Interaction, TheLightButtonCyclesTheFlashlightOnceItIsHeld) {
  MakeAim();
  bg::GameObject* go = bg::GameObject::Create("Flashlight");
  auto* light = go->AddComponent<bg::Light>();
  auto* uv = go->AddComponent<KT::UVLightController>();
  auto* flashlight = bg::GameObject::Create("Holder")->AddComponent<KT::KT_CharacterFlashlight>();
  ASSERT_TRUE(player_test::SetField(flashlight, "m_Light", bg::Ref<bg::Light>(light)));
  ASSERT_TRUE(player_test::SetField(flashlight, "m_LightController", bg::Ref<KT::UVLightController>(uv)));
  // The references are set first and Awake is called by hand, so the light starts from its off
  // state before the first frame.
  flashlight->Awake();
  Frame();
  Tap("Light");
  EXPECT_EQ(flashlight->Mode(), KT::FlashlightMode::Off) << "not picked up yet";
  EXPECT_FALSE(light->enabled());

  // Showing the flashlight's button is what tells the component that it is now held; before this
  // event the same tap did nothing.
  KT::GameEvents::Get().ButtonShown.Invoke(KT::ETCButtonType::FlashLight, true, "");
  const KT::FlashlightMode cycle[] = {KT::FlashlightMode::On, KT::FlashlightMode::Purple, KT::FlashlightMode::Off};
  // Three taps go through the whole cycle and end at Off. The light is lit in two of the modes,
  // the violet controller in one.
  for (KT::FlashlightMode want : cycle) {
    Tap("Light");
    EXPECT_EQ(flashlight->Mode(), want);
    EXPECT_EQ(light->enabled(), want != KT::FlashlightMode::Off);
    EXPECT_EQ(uv->enabled(), want == KT::FlashlightMode::Purple) << "the violet reveal runs in violet light only";
  }
}

}  // namespace
