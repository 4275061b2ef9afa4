/*
 * Checks how component fields travel between JSON and C++ values: the text is parsed, read into an
 * object through a read context, and in the round trip written out through a write context. A
 * context carries the file, object and component names that go into messages, and holds the error
 * and warnings afterwards, so the reads here each get a fresh one. The fixture supplies a
 * registered mesh, which lets asset fields be resolved by name. The remaining tests cover the name
 * tables of enums, optional fields and the registered type name.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "platform/scene/transform.h"
#include "platform/text/json_internal.h"
#include "scene_test_support.h"

namespace scene_test {
namespace {

using bg::Json;

// Keeps its own pointer to the mesh registered as "Crate", so a test can check that reading the
// name yields that very object and not an equal copy.
class SceneFields : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    mesh = std::make_shared<TestMesh>(TestMesh{"crate"});
    bg::Assets::Register<TestMesh>("Crate", mesh);
  }
  // Undoes SetUp in reverse: the mesh registration goes before the base fixture is torn down, so
  // "Crate" does not stay registered for later tests.
  void TearDown() override {
    bg::Assets::Clear<TestMesh>();
    SceneTest::TearDown();
  }
  std::shared_ptr<TestMesh> mesh;
};

// Compares rotations, not components: q and -q turn an object the same way, hence the absolute
// value. Both must be unit length. The dot product is the cosine of half the angle between them,
// so 0.9999 allows a difference of about 1.6 degrees.
bool Near(const glm::quat& a, const glm::quat& b) { return std::abs(glm::dot(a, b)) > 0.9999f; }

// Mixes the accepted spellings on purpose: enums by name and by number, rotations as three angles
// in degrees or as four quaternion numbers, colours with and without alpha. m_Big does not fit in
// 32 bits, so a narrowing read would show.
const char* kAllKinds = R"({
  "m_Flag": true, "m_Count": -7, "m_Big": 9000000000, "m_Small": 200, "m_Speed": 2.5, "m_Precise": 0.125,
  "m_Label": "Gate", "m_V2": [1, 2], "m_V3": [1, 2, 3], "m_V4": "#FF000080", "m_Rot": [0, 90, 0],
  "m_Tint": "#336699", "m_Mood": "Scared", "m_Sign": 4,
  "m_Numbers": [3, 1, 2], "m_Switches": [true, false, true], "m_Moods": ["Angry", 0], "m_Names": ["a", "b"],
  "m_Spots": [{"position": [1, 0, 0], "rotation": [0, 0, 0, 1]}, {"position": [2, 0, 0], "rotation": [0, 180, 0]}],
  "m_Mesh": "Crate", "m_Spawn": null
})";

TEST_F(SceneFields, ReadsEveryKindOfField) {
  FieldBag bag;
  bg::FieldReadContext ctx;
  ctx.file = "test.json";
  ASSERT_TRUE(bg::ReadFields(bag, bg::View(Json::parse(kAllKinds)), ctx)) << ctx.error();
  // An unknown name only warns, so this catches a key in the JSON that matches no field.
  EXPECT_TRUE(ctx.warnings().empty());
  EXPECT_TRUE(bag.m_Flag);
  EXPECT_EQ(bag.m_Count, -7);
  EXPECT_EQ(bag.m_Big, 9000000000LL);
  EXPECT_EQ(bag.m_Small, 200);
  EXPECT_FLOAT_EQ(bag.m_Speed, 2.5f);
  EXPECT_DOUBLE_EQ(bag.m_Precise, 0.125);
  EXPECT_EQ(bag.m_Label, "Gate");
  EXPECT_EQ(bag.m_V2, glm::vec2(1, 2));
  EXPECT_EQ(bag.m_V3, glm::vec3(1, 2, 3));
  EXPECT_FLOAT_EQ(bag.m_V4.x, 1.0f);
  // The last hex pair is alpha: 0x80 is 128, giving 128 / 255, about 0.502.
  EXPECT_NEAR(bag.m_V4.w, 128 / 255.0f, 1e-6);
  EXPECT_TRUE(Near(bag.m_Rot, bg::EulerDegrees({0, 90, 0})));
  EXPECT_NEAR(bag.m_Tint.g, 0x66 / 255.0f, 1e-6);
  EXPECT_FLOAT_EQ(bag.m_Tint.a, 1.0f);
  EXPECT_EQ(bag.m_Mood, Mood::Scared);
  EXPECT_EQ(bag.m_Sign, Sign::Cough);
  EXPECT_EQ(bag.m_Numbers, (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(bag.m_Switches, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(bag.m_Moods, (std::vector<Mood>{Mood::Angry, Mood::Calm}));
  ASSERT_EQ(bag.m_Spots.size(), 2u);
  EXPECT_EQ(bag.m_Spots[1].position, glm::vec3(2, 0, 0));
  // JSON lists a quaternion as x, y, z, w, while the glm constructor takes w first; [0, 0, 0, 1]
  // is therefore the identity.
  EXPECT_TRUE(Near(bag.m_Spots[0].rotation, glm::quat(1, 0, 0, 0)));
  EXPECT_TRUE(Near(bag.m_Spots[1].rotation, bg::EulerDegrees({0, 180, 0})));
  EXPECT_EQ(bag.m_Mesh, mesh);
}

// Each bad value fails with a message naming the file, the field (with its index) and the problem.
TEST_F(SceneFields, WrongValuesAreErrorsNamingTheField) {
  struct Case {
    const char* values;
    const char* expect;
  } cases[] = {
      {R"({"m_Flag": 1})", "FieldBag.m_Flag: expected true or false, got a number 1"},
      {R"({"m_Count": 2.5})", "m_Count: expected a whole number"},
      {R"({"m_Count": "three"})", "m_Count: expected a whole number, got a string \"three\""},
      {R"({"m_Small": 256})", "m_Small: 256 is out of range (0 to 255)"},
      {R"({"m_Speed": "fast"})", "m_Speed: expected a number"},
      {R"({"m_Label": 5})", "m_Label: expected a string"},
      {R"({"m_V3": [1, 2]})", "m_V3: expected an array of 3 numbers"},
      {R"({"m_Rot": [0, 0, 0, 0]})", "m_Rot: a rotation quaternion cannot be all zeros"},
      {R"({"m_Tint": "#12345"})", "m_Tint: expected a colour"},
      {R"({"m_Mood": "Happy"})", "m_Mood: unknown value \"Happy\" (expected one of Calm, Angry, Scared)"},
      {R"({"m_Numbers": [1, "x"]})", "m_Numbers[1]: expected a whole number"},
      {R"({"m_Spots": [{}, {"position": [1]}]})", "m_Spots[1].position: expected an array of 3 numbers"},
      {R"({"m_Mesh": "Barrel"})", "m_Mesh: unknown TestMesh asset \"Barrel\""},
      {R"({"m_Target": "gate"})", "m_Target: expected a reference {\"ref\": \"id\"} or null"},
      {R"({"m_Target": {"ref": "gate"}})", "m_Target: references to other objects can only be read in a scene"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values);
    FieldBag bag;
    bg::FieldReadContext ctx;
    ctx.file = "bad.json";
    ctx.object = "Gate";
    ctx.component = "FieldBag";
    // Needed by the last case: a well-formed reference is refused only because references are
    // switched off here.
    ctx.allowRefs = false;
    EXPECT_FALSE(bg::ReadFields(bag, bg::View(Json::parse(c.values)), ctx));
    EXPECT_NE(ctx.error().find("bad.json: object 'Gate', "), std::string::npos) << ctx.error();
    // A substring match, so a case may give just the start of the problem text.
    EXPECT_NE(ctx.error().find(c.expect), std::string::npos) << ctx.error();
  }
}

TEST_F(SceneFields, UnknownNamesWarnAndRequiredFieldsMustBeThere) {
  SceneProbe probe;
  bg::FieldReadContext ctx;
  ctx.file = "probe.json";
  ctx.component = "SceneProbe";
  // m_Id is supplied because it is required; the misspelt name must then be the sole complaint,
  // and the read still succeeds.
  EXPECT_TRUE(bg::ReadFields(probe, bg::View(Json::parse(R"({"m_Id": "a", "m_Targte": null})")), ctx));
  ASSERT_EQ(ctx.warnings().size(), 1u);
  EXPECT_NE(ctx.warnings()[0].find("unknown field \"m_Targte\""), std::string::npos);

  bg::FieldReadContext missing;
  missing.component = "SceneProbe";
  EXPECT_FALSE(bg::ReadFields(probe, bg::View(Json::parse("{}")), missing));
  EXPECT_NE(missing.error().find("SceneProbe.m_Id: required field is missing"), std::string::npos);
  bg::FieldReadContext partial;
  EXPECT_TRUE(bg::ReadFields(probe, bg::View(Json::parse("{}")), partial, /*partial=*/true)) << "overrides name only what changes";
}

TEST_F(SceneFields, WrittenFieldsReadBackTheSame) {
  FieldBag a;
  bg::FieldReadContext ctx;
  ASSERT_TRUE(bg::ReadFields(a, bg::View(Json::parse(kAllKinds)), ctx)) << ctx.error();
  a.m_Tint = bg::Color(0.3f, 0.2f, 0.1f, 1.0f);  // not a whole 8-bit value: must not be rounded to hex
  bg::FieldWriteContext wctx;
  const Json written = bg::Unwrap(bg::WriteFields(a, wctx));
  EXPECT_TRUE(wctx.error.empty()) << wctx.error;
  EXPECT_EQ(written["m_Mood"], "Scared");
  EXPECT_EQ(written["m_Mesh"], "Crate");

  FieldBag b;
  bg::FieldReadContext back;
  ASSERT_TRUE(bg::ReadFields(b, bg::View(written), back)) << back.error();
  bg::FieldWriteContext again;
  // Writing the second object must give the same JSON again, which also covers the fields not
  // compared one by one below.
  EXPECT_EQ(bg::Unwrap(bg::WriteFields(b, again)), written);
  // Exact on purpose: 0.3 * 255 is 76.5, so a trip through hex would come back as 76 / 255 or 77 /
  // 255 and fail.
  EXPECT_EQ(b.m_Tint, a.m_Tint);
  EXPECT_TRUE(Near(b.m_Rot, a.m_Rot));
  EXPECT_EQ(b.m_Switches, a.m_Switches);
}

// Numbers follow the written list: chosen ones where given, counting on from the last otherwise.
BG_ENUM(Step, int,
        Back = -1,
        Stay,
        Forward   =   5,
        Further);

TEST(EnumNames, AnEnumsNamesComeFromItsOwnMemberList) {
  const struct {
    Step value;
    int number;
    const char* name;
  } members[] = {{Step::Back, -1, "Back"}, {Step::Stay, 0, "Stay"}, {Step::Forward, 5, "Forward"}, {Step::Further, 6, "Further"}};
  for (const auto& m : members) {
    SCOPED_TRACE(m.name);
    EXPECT_EQ(static_cast<int>(m.value), m.number);
    ASSERT_NE(bg::EnumToName(m.value), nullptr);
    EXPECT_STREQ(bg::EnumToName(m.value), m.name);
    EXPECT_EQ(bg::EnumFromName<Step>(m.name), m.value);
  }
  // 3 falls in the gap between Stay (0) and Forward (5), so it has no name.
  EXPECT_EQ(bg::EnumToName(static_cast<Step>(3)), nullptr);
  // The declaration pads Forward with spaces before its equals sign; they must not become part of
  // the name.
  EXPECT_EQ(bg::EnumFromName<Step>("Forward   "), std::nullopt);
  EXPECT_EQ(bg::EnumFromName<Step>(""), std::nullopt);
  EXPECT_STREQ(bg::EnumToName(Sign::Cough), "Cough");
  EXPECT_EQ(bg::EnumFromName<Mood>("Scared"), Mood::Scared);
}

TEST(OptionalFields, NullIsEmptyAndAValueReadsAsItsType) {
  struct Holder {
    std::optional<int> count;
    std::optional<Spot> spot;
    void VisitFields(bg::FieldVisitor& v) {
      v.Field("count", count);
      v.Field("spot", spot);
    }
  };
  Holder h;
  // Starts filled, so the null has to clear it; a reader that merely skipped null would leave 3.
  h.count = 3;
  bg::FieldReadContext ctx;
  ctx.allowRefs = false;
  ASSERT_TRUE(bg::FieldTraits<Holder>::Read(bg::View(Json::parse(R"({"count": null, "spot": {"position": [1, 2, 3]}})")), h, ctx))
      << ctx.error();
  EXPECT_FALSE(h.count.has_value());
  ASSERT_TRUE(h.spot.has_value());
  EXPECT_EQ(h.spot->position, glm::vec3(1, 2, 3));

  bg::FieldWriteContext wctx;
  // Compares the exact text: the empty count is written as null instead of being dropped, and the
  // marker and rotation missing from the input appear with their defaults.
  EXPECT_EQ(bg::Unwrap(bg::FieldTraits<Holder>::Write(h, wctx)).dump(),
            R"({"count":null,"spot":{"marker":null,"position":[1.0,2.0,3.0],"rotation":[0.0,0.0,0.0,1.0]}})");

  bg::FieldReadContext bad;
  bad.file = "test.json";
  EXPECT_FALSE(bg::FieldTraits<Holder>::Read(bg::View(Json::parse(R"({"count": "many"})")), h, bad));
  // With no object or component set, the message goes straight from the file to the field.
  EXPECT_EQ(bad.error(), "test.json, count: expected a whole number, got a string \"many\"");
}

TEST_F(SceneFields, TypeNamePrefersTheRegisteredName) {
  FieldBag bag;
  EXPECT_EQ(bag.TypeName(), "FieldBag");
  EXPECT_EQ(&bag.TypeName(), &bag.TypeName()) << "looked up, not rebuilt on every call";
  // Creation is looked up by C++ type here, not by the registered name.
  EXPECT_TRUE(bg::ComponentRegistry::Create(std::type_index(typeid(FieldBag))) != nullptr);
}

}  // namespace
}  // namespace scene_test
