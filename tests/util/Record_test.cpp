/*
 * Declares a small family of records and checks their member metadata, the registry that creates
 * them by name, and their JSON form. Each struct lists its members in a PLAYER_DEFINE_RECORD
 * block, and the metadata built there is what Info(), the registry and the JSON functions are
 * tested through. MakeTree builds a tree of awkward values, which the round trip writes with type
 * markers, reads back and writes again. The last tests feed the reader missing keys, values of the
 * wrong kind and markers that do not fit.
 */
#include "util/Record.h"

#include <gtest/gtest.h>

#include "util/RecordJson.h"

namespace player::testing_records {

// The values skip 1, so Angry is the second entry but has the value 2; an index used in place of
// the value would show up.
enum class Mood : int32_t { Calm = 0, Angry = 2 };
// The parameter is unnamed because only its type matters: it picks this overload for Mood. The
// static keeps the returned reference valid after the call.
const EnumInfo& DescribeEnum(Mood) {
    static const EnumInfo info{"Mood", "Test.Mood", {{"Calm", 0}, {"Angry", 2}}};
    return info;
}

struct Shape : Record {
    std::string name = "shape";
    PLAYER_RECORD(Shape)
};
struct Circle : Shape {
    float radius = 1.5f;
    PLAYER_RECORD(Circle)
};
struct Square : Shape {
    int32_t side = 4;
    Mood mood = Mood::Calm;
    PLAYER_RECORD(Square)
};
struct Scene : Record {
    // An optional text has two empty states, absent (null in JSON) and "", and the round trip must
    // keep them apart.
    std::optional<std::string> title;
    std::optional<std::string> subtitle;
    std::vector<std::shared_ptr<Shape>> shapes;
    // This map keeps insertion order, while the std::map below sorts its integer keys, which have
    // to become text in JSON.
    OrderedMap<std::string, int32_t> order;
    std::map<int32_t, std::string> labels;
    std::shared_ptr<Scene> child;
    bool visible = true;
    std::optional<std::vector<std::string>> tags;
    PLAYER_RECORD(Scene)
};

PLAYER_DEFINE_RECORD(Shape, "Test.Shape", Record) { r.field("name", &Shape::name); }
PLAYER_DEFINE_RECORD(Circle, "Test.Circle", Shape) { r.field("radius", &Circle::radius); }
PLAYER_DEFINE_RECORD(Square, "Test.Square", Shape) {
    r.property("side", &Square::side).field("mood", &Square::mood);
}
PLAYER_DEFINE_RECORD(Scene, "Test.Scene", Record) {
    // The order of these calls is the order of the keys in the written JSON, so moving one changes
    // the text the writer test expects.
    r.field("title", &Scene::title)
        .field("subtitle", &Scene::subtitle)
        .field("shapes", &Scene::shapes)
        .field("order", &Scene::order)
        .field("labels", &Scene::labels)
        .field("child", &Scene::child)
        .property("visible", &Scene::visible)
        .field("tags", &Scene::tags);
}

TEST(Records, DeclarationOrderSortedOrderAndInheritance) {
    auto& info = Square::Info();
    ASSERT_EQ(info.members.size(), 3u);
    EXPECT_EQ(info.members[0]->name, "name");  // inherited first
    EXPECT_EQ(info.members[1]->name, "side");
    EXPECT_EQ(info.members[2]->name, "mood");
    // Fields sorted by name, then properties sorted by name.
    ASSERT_EQ(info.sortedMembers.size(), 3u);
    EXPECT_EQ(info.sortedMembers[0]->name, "mood");
    EXPECT_EQ(info.sortedMembers[1]->name, "name");
    EXPECT_EQ(info.sortedMembers[2]->name, "side");
    EXPECT_TRUE(info.IsA(Shape::Info()));
    EXPECT_FALSE(Shape::Info().IsA(Square::Info()));
    EXPECT_EQ(info.shortName, "Square");
}

TEST(Records, RegistryCreatesOnlyRegisteredRecords) {
    auto made = RecordRegistry::Create("Test.Circle");
    ASSERT_TRUE(made);
    // Comparing addresses works because a record type has a single info object, which its
    // instances also return.
    EXPECT_EQ(&made->recordInfo(), &Circle::Info());
    EXPECT_FALSE(RecordRegistry::Create("Test.Unknown"));
    EXPECT_FALSE(RecordRegistry::Create(""));
    RecordRegistry::RegisterAlias("Old.Circle", Circle::Info());
    EXPECT_EQ(RecordRegistry::Find("Old.Circle"), &Circle::Info());
}

TEST(Records, TypeNamesForMessages) {
    EXPECT_EQ(TypeFullName(TypeOf<std::vector<int32_t>>()), "System.Collections.Generic.List`1[[System.Int32]]");
    // The shared_ptr leaves no trace in the name: a pointer to a record is called by the record's
    // own name.
    EXPECT_EQ(TypeName(TypeOf<std::shared_ptr<Scene>>()), "Scene");
    EXPECT_EQ(TypeFullName(TypeOf<std::shared_ptr<Scene>>()), "Test.Scene");
    EXPECT_EQ(TypeName(TypeOf<Mood>()), "Mood");
}

std::shared_ptr<Scene> MakeTree() {
    auto s = std::make_shared<Scene>();
    s->subtitle = "";  // empty, not absent
    auto c = std::make_shared<Circle>();
    c->name = "c\xC3\xA9";
    // 0.1 has no exact binary form, so the float comes back equal only if enough digits are
    // written.
    c->radius = 0.1f;
    auto q = std::make_shared<Square>();
    q->side = -7;
    q->mood = Mood::Angry;
    // Two derived records, a plain base record and a null: the null must keep its place, giving
    // four elements on reading.
    s->shapes = {c, q, std::make_shared<Shape>(), nullptr};
    // Inserted against alphabetical order, so a reader or writer that sorted the keys would be
    // noticed.
    s->order.insert("zeta", 1);
    s->order.insert("alpha", 2);
    s->labels = {{3, "three"}, {-1, "minus"}};
    s->child = std::make_shared<Scene>();
    s->child->title = "inner";
    s->visible = false;
    s->tags = std::vector<std::string>{"a", "b"};
    return s;
}

TEST(RecordJson, RoundTripOfNestedPolymorphicTree) {
    auto tree = MakeTree();
    JsonWriteOptions o;
    // The list is declared as holding Shape, so the marker is what tells the reader to make a
    // Circle or a Square.
    o.typeMarker = true;
    std::string text = RecordToJsonText(tree.get(), o);
    auto back = FromJsonText<Scene>(text);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->title.has_value());
    ASSERT_TRUE(back->subtitle.has_value());
    EXPECT_EQ(*back->subtitle, "");
    ASSERT_EQ(back->shapes.size(), 4u);
    auto* c = dynamic_cast<Circle*>(back->shapes[0].get());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name, "c\xC3\xA9");
    EXPECT_EQ(c->radius, 0.1f);
    auto* q = dynamic_cast<Square*>(back->shapes[1].get());
    ASSERT_TRUE(q);
    EXPECT_EQ(q->side, -7);
    EXPECT_EQ(q->mood, Mood::Angry);
    EXPECT_EQ(&back->shapes[2]->recordInfo(), &Shape::Info());
    EXPECT_EQ(back->shapes[3], nullptr);
    std::vector<std::string> keys;
    for (auto& [k, v] : back->order) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "alpha"}));
    EXPECT_EQ(back->labels.at(-1), "minus");
    ASSERT_TRUE(back->child);
    EXPECT_EQ(*back->child->title, "inner");
    EXPECT_FALSE(back->visible);
    // Writing the copy again compares the whole tree at once, including members not checked singly
    // above, such as tags.
    EXPECT_EQ(RecordToJsonText(back.get(), o), text);
}

TEST(RecordJson, WriterFormMembersInOrderExplicitNullsNoMarkerByDefault) {
    Square q;
    // The byte 0xFF never occurs in UTF-8; the writer puts one replacement character in its place
    // and does not fail.
    q.name = "bad\xFF";
    EXPECT_EQ(RecordToJsonText(&q), R"({"name":"bad�","side":4,"mood":0})");
    JsonWriteOptions names;
    names.enumsAsNames = true;
    q.mood = Mood::Angry;
    EXPECT_EQ(RecordToJsonText(&q, names), R"({"name":"bad�","side":4,"mood":"Angry"})");
    Scene s;
    EXPECT_EQ(RecordToJsonText(&s),
              R"({"title":null,"subtitle":null,"shapes":[],"order":{},"labels":{},"child":null,"visible":true,"tags":null})");
}

TEST(RecordJson, ReaderKeepsDefaultsAndRejectsWrongKinds) {
    // The unknown key is skipped together with its array, "angry" matches Angry despite its case,
    // and the missing name keeps the constructor's "shape".
    auto q = FromJsonText<Square>(R"({"side":9,"unknown":[1,2],"mood":"angry"})");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->name, "shape");
    EXPECT_EQ(q->side, 9);
    EXPECT_EQ(q->mood, Mood::Angry);
    EXPECT_FALSE(FromJsonText<Square>("null"));
    // In turn: text for a number, a fraction, 2^32 (which would become 0 if cut to 32 bits), an
    // unclosed object, an array for a record, and an unknown enum name.
    struct Case {
        const char* text;
    } bad[] = {{R"({"side":"9"})"}, {R"({"side":1.5})"}, {R"({"side":4294967296})"}, {"{"},
               {R"([1])"},          {R"({"mood":"Sad"})"}};
    for (auto& c : bad) EXPECT_THROW(FromJsonText<Square>(c.text), Error) << c.text;
    // A marker naming an unrelated or unknown record is refused.
    EXPECT_THROW(FromJsonText<Scene>(R"({"shapes":[{"$type":"Test.Scene"}]})"), Error);
    EXPECT_THROW(FromJsonText<Scene>(R"({"shapes":[{"$type":"Nope"}]})"), Error);
}

}  // namespace player::testing_records
