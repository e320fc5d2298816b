// Reading atlas text and skeleton JSON: what is read, what is refused and how, and the hand-worked
// cases behind rules the pose model and the runtime share.

#include "platform/spine/SpineTestSupport.h"

#include <functional>

#include "platform/WorldFixture.h"
#include "platform/graphics/Shader.h"
#include "platform/spine/SpineError.h"
#include "platform/spine/SpineShader.h"

namespace {

using namespace spinetest;
using platform::FilterMode;
using platform::TextureWrapMode;

// Exercises the path from text to pose: atlas text and named textures make an Atlas, SkeletonJson
// resolves attachments against it, and some tests go on to pose a Skeleton through an
// AnimationState. Accepted input is checked value by value. Refused input must throw a SpineError
// whose text contains a given phrase. Most skeleton tests share one small valid document: they
// take a fresh copy, change it as JSON and read it back. The captured log is part of the result,
// so tests that count its lines in a loop clear it before each read.
class SpineData : public WorldTest {};

// The name is what ties a texture to an atlas page: page "pages/one.png" looks for "one", without
// folder or extension. The size is that of a blank texture and need not agree with the page's
// "size" entry for the atlas to load.
std::shared_ptr<platform::Texture2D> Named(const std::string& name, int w = 16, int h = 16) {
    auto t = platform::Texture2D::Create(w, h);
    t->SetName(name);
    return t;
}

// The same two pages in the current layout and in the older one.
const char* kAtlas42 = R"(
pages/one.png
	size: 64, 32
	format: RGBA8888
	filter: MipMapLinearLinear, Linear
	repeat: x
	pma: true
tile
	bounds: 2, 4, 10, 6
	offsets: 1, 2, 13, 9
	rotate: 90
	index: 3

two.png
	size: 16, 16
	filter: Nearest, Nearest
blob
	bounds: 0, 0, 8, 8
)";

// Besides the older keys this text has CRLF line ends and a blank first line. "bounds" becomes
// "xy" plus "size", "offsets" becomes "offset" plus "orig", and the turn is written as true
// instead of 90. The size stays 10 by 6, as measured before the turn, so both texts must give
// equal regions.
const char* kAtlasOld = "\r\npages/one.png\r\nsize: 64,32\r\nformat: RGBA8888\r\nfilter: MipMapLinearLinear,Linear\r\n"
                        "repeat: x\r\npma: true\r\ntile\r\n  rotate: true\r\n  xy: 2, 4\r\n  size: 10, 6\r\n  orig: 13, 9\r\n"
                        "  offset: 1, 2\r\n  index: 3\r\n\r\ntwo.png\r\nsize: 16,16\r\nformat: RGBA8888\r\n"
                        "filter: Nearest,Nearest\r\nrepeat: none\r\nblob\r\n  rotate: false\r\n  xy: 0, 0\r\n  size: 8, 8\r\n"
                        "  orig: 8, 8\r\n  offset: 0, 0\r\n  index: -1\r\n";

TEST_F(SpineData, AtlasReadsPagesAndRegionsInBothLayouts) {
    for (const char* text : {kAtlas42, kAtlasOld}) {
        // New textures are made for each text because loading an atlas sets filter and wrap modes
        // on the textures themselves. With shared ones, the second pass could succeed on settings
        // left by the first.
        auto one = Named("one", 64, 32), two = Named("two");
        sp::Atlas atlas(text, {two, one}, nullptr);
        ASSERT_EQ(atlas.pages().size(), 2u);
        const sp::AtlasPage& p = *atlas.pages()[0];
        EXPECT_EQ(p.name, "pages/one.png");
        EXPECT_EQ(p.textureName, "one");
        EXPECT_EQ(p.texture, one) << "textures are matched by name, in any order";
        EXPECT_EQ(p.width, 64);
        EXPECT_EQ(p.height, 32);
        EXPECT_EQ(p.format, "RGBA8888");
        EXPECT_TRUE(p.pma);
        EXPECT_EQ(one->filterMode(), FilterMode::Trilinear);
        // "repeat: x" tiles the horizontal direction only, so the two wrap modes have to differ
        // here.
        EXPECT_EQ(one->wrapModeU(), TextureWrapMode::Repeat);
        EXPECT_EQ(one->wrapModeV(), TextureWrapMode::Clamp);
        EXPECT_EQ(two->filterMode(), FilterMode::Point);
        // The second page has no "pma" line in either text, and a missing one counts as false.
        EXPECT_FALSE(atlas.pages()[1]->pma);

        const sp::AtlasRegion* r = atlas.FindRegion("tile");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->page, &p);
        // Width and height are those of the unturned image, 10 by 6, although the part covers 6 by
        // 10 on the page. The older "rotate: true" has to arrive here as 90 degrees.
        EXPECT_EQ(std::make_tuple(r->x, r->y, r->width, r->height, r->degrees, r->index), std::make_tuple(2, 4, 10, 6, 90, 3));
        EXPECT_EQ(std::make_tuple(r->offsetX, r->offsetY, r->originalWidth, r->originalHeight), std::make_tuple(1.f, 2.f, 13.f, 9.f));
        const sp::AtlasRegion* b = atlas.FindRegion("blob");
        ASSERT_TRUE(b);
        EXPECT_EQ(b->page, atlas.pages()[1].get());
        // The newer text gives "blob" no "offsets", so its original size falls back to the packed
        // 8; the older text states 8 outright.
        EXPECT_EQ(b->originalWidth, 8);
        EXPECT_FALSE(atlas.FindRegion("missing"));
    }
}

// Corners of a packed part turned a quarter counter-clockwise on the page: the image's bottom left sits
// at the stored rectangle's bottom right, and so on round (v counts down from the page's top).
TEST_F(SpineData, TurnedRegionsMapTheirCornersHandWorked) {
    sp::Atlas atlas(kAtlas42, {Named("one", 64, 32), Named("two")}, nullptr);
    sp::UvMap m = atlas.FindRegion("tile")->PackedUvs();
    // qu and qv are a position within the unturned image, from 0 to 1 with qv counting downwards;
    // u and v are where that position must land on the page.
    struct Corner { float qu, qv, u, v; };
    // Stored footprint: 6 wide, 10 tall at (2, 4) on a 64 × 32 page.
    const Corner corners[] = {{0, 1, 8 / 64.f, 14 / 32.f}, {0, 0, 2 / 64.f, 14 / 32.f}, {1, 0, 2 / 64.f, 4 / 32.f}, {1, 1, 8 / 64.f, 4 / 32.f}};
    // The footprint spans x from 2 to 2 + 6 = 8 and y from 4 to 4 + 10 = 14. All four corners are
    // needed: a map turned the wrong way, or mirrored, would still stay inside this rectangle but
    // would mix its corners up.
    for (const Corner& c : corners) {
        float u, v;
        m.Map(c.qu, c.qv, u, v);
        EXPECT_NEAR(u, c.u, 1e-6);
        EXPECT_NEAR(v, c.v, 1e-6);
    }
    // The whole original image (13 × 9, with 1 cut from its left, 2 from its bottom, so 1 from its top and 2
    // from its right) turned the same way: its top edge becomes the left one, 1 left of the stored part, and
    // its right edge the top one, 2 above it; its top-left corner then lies at the bottom of that, 13 down.
    sp::UvMap whole = atlas.FindRegion("tile")->OriginalUvs();
    float u, v;
    whole.Map(0, 0, u, v);
    // Scaled back to pixels, the original image covers 9 by 13 from (1, 2), so its top-left corner
    // must come out at (1, 15). That is outside the packed part, which begins at x = 2 and ends at
    // y = 14.
    EXPECT_NEAR(u * 64, 2 - 1, 1e-4);
    EXPECT_NEAR(v * 32, 4 - 2 + 13, 1e-4);
}

TEST_F(SpineData, EachPageMaterialIsACopyOfTheTemplate) {
    auto shader = sp::RegisterSpineShader();
    auto templ = platform::Material::Create(shader);
    // A keyword set only on the template shows below whether the copies take over its state and
    // not just its shader.
    templ->EnableKeyword("SATURATION");
    auto one = Named("one", 64, 32);
    // The second page is deliberately given no texture. It still gets a material, with a null main
    // texture and one more line in the log, so materials stay in step with pages.
    sp::Atlas atlas(kAtlas42, {one}, templ);
    auto materials = atlas.materials();
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_NE(materials[0], templ);
    EXPECT_EQ(materials[0]->shader(), shader);
    EXPECT_TRUE(materials[0]->IsKeywordEnabled("SATURATION"));
    EXPECT_EQ(materials[0]->mainTexture(), one);
    // The property is the reverse of the page's "pma": page one declares true and gets 0, page two
    // declares nothing and gets 1.
    EXPECT_EQ(materials[0]->GetFloat(sp::Atlas::kStraightAlphaProperty), 0.0f);
    EXPECT_EQ(materials[1]->GetFloat(sp::Atlas::kStraightAlphaProperty), 1.0f);
    EXPECT_EQ(materials[1]->mainTexture(), nullptr) << "no texture named two";
    EXPECT_TRUE(log.Contains("two.png has no texture"));
}

TEST_F(SpineData, BadAtlasTextIsRefused) {
    // Each text is broken at one point, and the message is only the part of the error that must
    // appear. The last case shows that a page without a "size" line is refused once it holds a
    // region, not given a default.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"size: 4, 4\n", "an entry before any page"},
        {"p.png\nsize: 4\n", "\"size\" needs 2 values"},
        {"p.png\nsize: 4, x\n", "not a whole number: x"},
        {"p.png\nsize: 0, 4\n", "page size must be positive"},
        {"p.png\nsize: 4, 4\nfilter: Fancy, Linear\n", "unknown filter Fancy"},
        {"p.png\nsize: 4, 4\nr\nbounds: 0, 0, 2\n", "\"bounds\" needs 4 values"},
        {"p.png\nsize: 4, 4\nr\nrotate: 45\n", "quarter turns"},
        {"p.png\nr\nbounds: 0, 0, 2, 2\n", "has no size"},
    };
    for (const auto& c : cases) {
        try {
            // Parsing happens in the constructor, so the fault has to surface here, with neither
            // textures nor a template supplied.
            sp::Atlas atlas(c.text, {}, nullptr);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const sp::SpineError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// A small skeleton that each bad-input case spoils in one place.
Json BaseSkeleton() {
    // Mesh "m" has three vertices but 19 vertex numbers instead of 6, which marks it as weighted:
    // each vertex gives a bone count, then bone, x, y and weight for each. The third is split in
    // halves between bones 0 and 1. That makes four weights, hence eight deform values, of which
    // the key at offset 2 fills two. In the draw order, slot "b" moves from place 1 to place 0.
    // Edits in the tests rely on these positions and counts.
    return Json::parse(R"({
      "skeleton": {"spine": "4.2.11"},
      "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 5}],
      "slots": [{"name": "a", "bone": "arm", "attachment": "m"}, {"name": "b", "bone": "root", "attachment": "blob"}],
      "skins": [{"name": "default", "attachments": {
        "a": {"m": {"type": "mesh", "path": "blob", "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 2],
                    "vertices": [1, 0, 0, 0, 1, 1, 1, 10, 0, 1, 2, 0, 5, 5, 0.5, 1, 0, 0, 0.5]}},
        "b": {"blob": {"width": 8, "height": 8}}}}],
      "animations": {"go": {
        "bones": {"arm": {"rotate": [{"value": 0, "curve": [0.1, 0, 0.2, 5]}, {"time": 0.5, "value": 10}]}},
        "attachments": {"default": {"a": {"m": {"deform": [{"offset": 2, "vertices": [1, 1]}, {"time": 1}]}}}},
        "drawOrder": [{"offsets": [{"slot": "b", "offset": -1}]}]}}
    })");
}

std::shared_ptr<sp::SkeletonData> Read(const std::string& json) {
    // The atlas offers the regions "tile" and "blob". Mesh "m" reaches "blob" through its "path",
    // while the region attachment of slot "b" finds it by its own name.
    auto atlas = std::make_shared<sp::Atlas>(kAtlas42, std::vector<std::shared_ptr<platform::Texture2D>>{Named("one"), Named("two")},
                                             nullptr);
    return sp::SkeletonJson({atlas}).ReadSkeletonData(json, "test.json");
}

TEST_F(SpineData, TheBaseSkeletonReads) {
    auto data = Read(BaseSkeleton().dump());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->version, "4.2.11");
    ASSERT_TRUE(data->FindAnimation("go"));
    // The duration is the latest key of any timeline: the rotation ends at 0.5 s, but the deform
    // has a key at 1 s.
    EXPECT_FLOAT_EQ(data->FindAnimation("go")->duration(), 1.0f);
    // The unedited skeleton must be silent, or the tests that count warnings after an edit could
    // not put them down to that edit.
    EXPECT_TRUE(log.Lines(platform::LogLevel::Warning).empty());
}

// Every skeleton we ship or test with reads cleanly, the demo's too.
TEST_F(SpineData, OurSkeletonsReadWithoutWarnings) {
    // The animations listed must be found by name; an empty list means the file only has to load
    // without logging.
    const struct {
        std::filesystem::path skeleton, atlas;
        std::vector<std::string> animations;
    } files[] = {
        {Fixture("hero.json"), Fixture("hero.atlas"), {"idle", "walk", "wave", "turn", "blink", "bend", "shuffle"}},
        {Fixture("inherit.json"), Fixture("shapes.atlas"), {"sway", "flip"}},
        {testsupport::SourceDir() / "tools/sample-story/spine/dancer.json",
         testsupport::SourceDir() / "tools/sample-story/spine/dancer.atlas", {"sway", "wave"}},
        {testsupport::SourceDir() / "tools/sample-story/spine/piper.json",
         testsupport::SourceDir() / "tools/sample-story/spine/piper.atlas", {"idle"}},
        {Fixture("ik.json"), Fixture("shapes.atlas"), {"lift"}},
        {Fixture("transform.json"), Fixture("shapes.atlas"), {"fade"}},
        {Fixture("path.json"), Fixture("shapes.atlas"), {"slide"}},
        {Fixture("physics.json"), Fixture("shapes.atlas"), {"jump", "gusts"}},
        {Fixture("clipping.json"), Fixture("clipping.atlas"), {}},
        {Fixture("sequence.json"), Fixture("sequence.atlas"), {"spin", "late", "glint", "walk"}},
        {Fixture("tint.json"), Fixture("tint.atlas"), {}},
    };
    for (const auto& f : files) {
        const std::string atlasText = testsupport::ReadFile(f.atlas);
        auto pages = BlankPages(atlasText);
        // Cleared after the pages are made, so what remains covers loading this atlas and this
        // skeleton, and nothing from the file before.
        log.Clear();
        auto atlas = std::make_shared<sp::Atlas>(atlasText, pages, nullptr);
        auto data = sp::SkeletonJson({atlas}).ReadSkeletonData(testsupport::ReadFile(f.skeleton), f.skeleton.string());
        // Lines are taken at every level here, so even an informational message fails the file.
        EXPECT_TRUE(log.Lines().empty()) << f.skeleton;
        for (const auto& name : f.animations) EXPECT_TRUE(data->FindAnimation(name)) << f.skeleton << " " << name;
    }
}

TEST_F(SpineData, BadSkeletonsAreRefusedWithTheirFault) {
    using Edit = std::function<void(Json&)>;
    // The draw order cases work on two slots. Moving "a" by 1 from place 0 and "b" by 0 from place
    // 1 puts both at place 1, which is a clash. Moving "b" by 4 asks for place 5 of a list of two.
    // The deform case starts at 7 and brings two values, reaching 9 where the mesh has 8.
    const struct {
        const char* name;
        // Edits work on parsed JSON, so the text that is read stays well formed and the refusal
        // comes from the reader's own checks. In the weighted list, entry 0 is the first vertex's
        // bone count and entry 1 its first bone, which is why those two entries are overwritten.
        Edit edit;
        // The four hull cases separate two checks. 2147483648 does not fit an int and must be
        // caught before conversion. 2147483647 and -2147483648 both fit, so they get past that and
        // are refused as vertex counts, as is 4 for a mesh of three vertices.
        const char* message;
    } cases[] = {
        {"parent after child", [](Json& j) { std::swap(j["bones"][0], j["bones"][1]); }, "parent root is not a bone listed before it"},
        {"second root", [](Json& j) { j["bones"][1].erase("parent"); }, "only the first bone may be without a parent"},
        {"slot on no bone", [](Json& j) { j["slots"][0]["bone"] = "leg"; }, "no bone leg"},
        {"skin on no slot", [](Json& j) { j["skins"][0]["attachments"]["c"] = Json::object(); }, "no slot c"},
        {"odd uvs", [](Json& j) { j["skins"][0]["attachments"]["a"]["m"]["uvs"].push_back(0); }, "odd number of texture coordinates"},
        {"triangle past the vertices", [](Json& j) { j["skins"][0]["attachments"]["a"]["m"]["triangles"][2] = 3; }, "triangle index 3 has no vertex"},
        {"triangles not in threes", [](Json& j) { j["skins"][0]["attachments"]["a"]["m"]["triangles"].push_back(0); }, "do not come in threes"},
        {"weight on a missing bone", [](Json& j) { j["skins"][0]["attachments"]["a"]["m"]["vertices"][1] = 7; }, "weight on missing bone 7"},
        {"weights past the list", [](Json& j) { j["skins"][0]["attachments"]["a"]["m"]["vertices"][0] = 9; }, "weights run past the list"},
        {"extra weight values", [](Json& j) { j["skins"][0]["attachments"]["a"]["m"]["vertices"].push_back(1); j["skins"][0]["attachments"]["a"]["m"]["vertices"].push_back(1); }, "more weighted vertex values"},
        {"region not in the atlas", [](Json& j) { j["skins"][0]["attachments"]["b"]["blob"]["path"] = "gone"; }, "Region not found in atlas: gone"},
        {"curve too short", [](Json& j) { j["animations"]["go"]["bones"]["arm"]["rotate"][0]["curve"] = {0.1, 0, 0.2}; }, "a curve needs 4 numbers per value"},
        {"unknown curve", [](Json& j) { j["animations"]["go"]["bones"]["arm"]["rotate"][0]["curve"] = "smooth"; }, "unknown curve smooth"},
        {"keys out of order", [](Json& j) { j["animations"]["go"]["bones"]["arm"]["rotate"][0]["time"] = 0.7; }, "keys out of time order"},
        {"deform past the mesh", [](Json& j) { j["animations"]["go"]["attachments"]["default"]["a"]["m"]["deform"][0]["offset"] = 7; }, "deform values run past the mesh"},
        {"deform of a region", [](Json& j) { j["animations"]["go"]["attachments"]["default"]["b"] = {{"blob", {{"deform", Json::array({Json::object()})}}}}; }, "not a mesh of slot b"},
        {"draw order onto another slot", [](Json& j) { j["animations"]["go"]["drawOrder"][0]["offsets"] = Json::parse(R"([{"slot":"a","offset":1},{"slot":"b","offset":0}])"); }, "onto another"},
        {"draw order out of the list", [](Json& j) { j["animations"]["go"]["drawOrder"][0]["offsets"][0]["offset"] = 4; }, "out of the draw order"},
        {"linked mesh without parent", [](Json& j) { j["skins"][0]["attachments"]["a"]["l"] = {{"type", "linkedmesh"}, {"path", "blob"}, {"parent", "x"}}; }, "no parent mesh x"},
        {"unknown inherit", [](Json& j) { j["bones"][1]["inherit"] = "sideways"; }, "unknown inherit mode sideways"},
        {"number as text", [](Json& j) { j["bones"][1]["x"] = "5"; }, "\"x\" must be a number"},
        {"unknown timeline", [](Json& j) { j["animations"]["go"]["bones"]["arm"]["wobble"] = Json::array({Json::object()}); }, "unknown bone timeline"},
        {"hull past the int range", [](Json& j) { j["skins"][0]["attachments"]["a"]["m"]["hull"] = 2147483648.0; }, "hull must be a whole number"},
        {"hull at the int limit", [](Json& j) { j["skins"][0]["attachments"]["a"]["m"]["hull"] = 2147483647; }, "a hull of 2147483647 vertices"},
        {"negative hull", [](Json& j) { j["skins"][0]["attachments"]["a"]["m"]["hull"] = -2147483648.0; }, "a hull of -2147483648 vertices"},
        {"hull of more than the vertices", [](Json& j) { j["skins"][0]["attachments"]["a"]["m"]["hull"] = 4; }, "a hull of 4 vertices"},
    };
    for (const auto& c : cases) {
        // A new copy for each case keeps one edit from hiding the fault of the next.
        Json j = BaseSkeleton();
        c.edit(j);
        try {
            Read(j.dump());
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const sp::SpineError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

TEST_F(SpineData, TextThatIsNotUsableJsonIsRefused) {
    // A hundred nested arrays are well-formed JSON but no skeleton, as is "[1, 2]"; the others are
    // cut short or empty. All must come out as SpineError, so a caller has one type to catch and
    // sees none of the JSON library's own.
    const std::string deep = std::string(100, '[') + std::string(100, ']');
    for (const std::string& text : {std::string("{\"skeleton\": "), std::string("[1, 2]"), deep, std::string("")}) {
        EXPECT_THROW(Read(text), sp::SpineError) << text.substr(0, 20);
    }
}

TEST_F(SpineData, MeshesOverTheSixteenBitLimitAreRefused) {
    Json j = BaseSkeleton();
    // A reference into j, so filling it changes the document that is read below.
    Json& m = j["skins"][0]["attachments"]["a"]["m"];
    m["uvs"] = Json::array();
    m["vertices"] = Json::array();
    // This makes 65536 vertices, one more than the limit. Both lists end up with 131072 numbers,
    // and equal lengths mean plain x, y pairs with no weights.
    for (int i = 0; i < 65536; ++i) m["uvs"].push_back(0), m["uvs"].push_back(0), m["vertices"].push_back(0), m["vertices"].push_back(0);
    // With the animations gone, no timeline that refers to the replaced mesh can be the reason for
    // the refusal.
    j["animations"] = Json::object();
    // The inner catch checks the wording and throws again, because EXPECT_THROW has to see the
    // exception itself to check its type.
    EXPECT_THROW(
        try { Read(j.dump()); } catch (const sp::SpineError& e) {
            EXPECT_NE(std::string(e.what()).find("more than 65535 vertices"), std::string::npos) << e.what();
            throw;
        },
        sp::SpineError);
}

TEST_F(SpineData, OtherVersionsAreRefusedNamingThem) {
    // "4.20.1" starts with the same characters as "4.2", so the version must be compared number by
    // number and not as a text prefix. An empty version is refused too, and reported as "(none
    // given)".
    for (const char* version : {"3.8.99", "4.1.24", "4.3.01", "4.20.1", ""}) {
        Json j = BaseSkeleton();
        j["skeleton"]["spine"] = version;
        log.Clear();
        try {
            Read(j.dump());
            ADD_FAILURE() << version << " accepted";
        } catch (const sp::SpineError& e) {
            const std::string named = *version ? version : "(none given)";
            EXPECT_NE(std::string(e.what()).find("version " + named), std::string::npos) << e.what();
        }
        // A refusal is both thrown and logged, as exactly one warning; the log was cleared for
        // this version, so the count is its own.
        EXPECT_EQ(log.Lines(platform::LogLevel::Warning).size(), 1u) << version;
    }
    // The third part of the version does not matter: it may be missing or have several digits.
    for (const char* version : {"4.2", "4.2.119"}) {
        Json j = BaseSkeleton();
        j["skeleton"]["spine"] = version;
        EXPECT_NO_THROW(Read(j.dump())) << version;
    }
}

// Everything a 4.2 export holds reads without a warning: constraints of the four kinds, two-colour slots,
// the four blends, every attachment kind, sequences, events and the timelines of all of them.
TEST_F(SpineData, EveryKindOfDataReadsWithoutAWarning) {
    Json j = BaseSkeleton();
    // "hand" is a child of "arm", which the two-bone IK constraint below needs: its second bone
    // must be a child of its first.
    j["bones"].push_back({{"name", "hand"}, {"parent", "arm"}, {"x", 4}, {"length", 3}});
    j["ik"] = Json::parse(R"([{"name": "reach", "bones": ["arm", "hand"], "target": "root", "softness": 2, "bendPositive": false}])");
    j["transform"] = Json::parse(R"([{"name": "follow", "order": 2, "bones": ["hand"], "target": "root", "mixX": 0.5, "local": true}])");
    // Unlike the other constraints, a path constraint's target is a slot, here "b", whose skin
    // entries include the path "way".
    j["path"] = Json::parse(R"([{"name": "along", "order": 3, "bones": ["hand"], "target": "b", "spacingMode": "proportional"}])");
    j["physics"] = Json::parse(R"([{"name": "sway", "order": 4, "bone": "arm", "rotate": 1, "fps": 30, "mass": 2}])");
    j["events"] = Json::parse(R"({"step": {"int": 3, "string": "left"}})");
    j["slots"][1]["blend"] = "multiply";
    j["slots"][1]["dark"] = "102030";
    // Appended last, so "a" and "b" keep the indices 0 and 1 that the lookups below use.
    j["slots"].push_back({{"name", "c"}, {"bone", "root"}, {"blend", "screen"}});
    auto& att = j["skins"][0]["attachments"];
    att["b"]["box"] = {{"type", "boundingbox"}, {"vertexCount", 3}, {"vertices", {0, 0, 1, 0, 0, 1}}};
    att["b"]["clip"] = {{"type", "clipping"}, {"end", "a"}, {"vertexCount", 3}, {"vertices", {0, 0, 4, 0, 0, 4}}};
    att["b"]["pt"] = {{"type", "point"}, {"x", 1}, {"rotation", 30}};
    att["b"]["way"] = {{"type", "path"}, {"vertexCount", 6}, {"lengths", {10, 20}},
                       {"vertices", {-1, 0, 0, 0, 3, 0, 7, 0, 10, 0, 11, 0}}};
    auto& go = j["animations"]["go"];
    go["bones"]["arm"]["inherit"] = Json::parse(R"([{"inherit": "noScale"}, {"time": 0.5}])");
    go["slots"] = Json::parse(R"({"b": {"rgba2": [{"light": "ffffffff", "dark": "000000"}], "rgb2": [{"light": "ffffff", "dark": "ff0000"}]}})");
    // IK keys animate two values, mix and softness, so their curve needs 2 × 4 = 8 numbers where a
    // rotation needs 4.
    go["ik"]["reach"] = Json::parse(R"([{"mix": 0.5, "curve": [0.1, 0.5, 0.2, 1, 0.1, 0, 0.2, 1]}, {"time": 1, "bendPositive": true}])");
    go["transform"]["follow"] = Json::parse(R"([{"mixRotate": 0.3}])");
    go["path"]["along"] = Json::parse(R"({"position": [{"value": 0.2}], "spacing": [{"value": 0.5}], "mix": [{"mixX": 0.1}]})");
    go["physics"]["sway"] = Json::parse(R"({"wind": [{"value": 2}], "mass": [{"value": 3}], "reset": [{"time": 0.2}]})");
    go["physics"][""] = Json::parse(R"({"gravity": [{"value": 1}]})");
    go["attachments"]["default"]["b"]["way"]["deform"] = Json::parse(R"([{"vertices": [1, 1]}])");
    // The clip has three vertices, so six numbers. Offset 4 with two values moves exactly the last
    // vertex and ends at the limit, 4 + 2 = 6.
    go["attachments"]["default"]["b"]["clip"]["deform"] = Json::parse(R"([{"offset": 4, "vertices": [1, 1]}])");
    go["events"] = Json::parse(R"([{"time": 0.25, "name": "step", "float": 1.5}])");
    auto data = Read(j.dump());
    ASSERT_TRUE(data);
    EXPECT_TRUE(log.Lines(platform::LogLevel::Warning).empty()) << testing::PrintToString(log.Lines());
    EXPECT_EQ(data->slots[1]->blend, sp::BlendMode::Multiply);
    EXPECT_EQ(data->slots[2]->blend, sp::BlendMode::Screen);
    ASSERT_TRUE(data->slots[1]->darkColor);
    // The dark colour is read as two hex digits per channel, so "102030" has 20 hex, or 32 of 255,
    // as its green.
    EXPECT_NEAR(data->slots[1]->darkColor->g, 0x20 / 255.0f, 1e-6);
    ASSERT_EQ(data->ikConstraints.size(), 1u);
    EXPECT_EQ(data->ikConstraints[0]->bendDirection, -1);
    EXPECT_EQ(data->ikConstraints[0]->bones.size(), 2u);
    EXPECT_FLOAT_EQ(data->transformConstraints[0]->mixY, 0.5f) << "mixY defaults to mixX";
    EXPECT_EQ(data->pathConstraints[0]->spacingMode, sp::SpacingMode::Proportional);
    // Rates are stored as what the simulation multiplies by: 30 frames a second become a step of
    // 1/30 s, and a mass of 2 becomes an inverse of 0.5.
    EXPECT_FLOAT_EQ(data->physicsConstraints[0]->step, 1.0f / 30);
    EXPECT_FLOAT_EQ(data->physicsConstraints[0]->massInverse, 0.5f);
    const auto* clip = dynamic_cast<const sp::ClippingAttachment*>(data->defaultSkin->GetAttachment(1, "clip"));
    ASSERT_TRUE(clip);
    // The name of the end slot is resolved to an index; "a" is the first slot.
    EXPECT_EQ(clip->endSlot, 0);
    const auto* way = dynamic_cast<const sp::PathAttachment*>(data->defaultSkin->GetAttachment(1, "way"));
    ASSERT_TRUE(way);
    // The path does not mention constant speed, so this is the default.
    EXPECT_TRUE(way->constantSpeed);
    EXPECT_EQ(way->lengths, (std::vector<float>{10, 20}));
    ASSERT_TRUE(data->FindEvent("step"));
    EXPECT_EQ(data->FindEvent("step")->intValue, 3);
}

// What a well-formed file holds but no picture can show is left out, and one warning names each piece and
// where it is; the rest of the skeleton reads.
TEST_F(SpineData, WhatIsLeftOutIsNamedInOneWarning) {
    Json j = BaseSkeleton();
    j["bones"].push_back({{"name", "hand"}, {"parent", "arm"}});
    j["bones"].push_back({{"name", "finger"}, {"parent", "hand"}});
    // "three" has one bone too many. "apart" has an allowed number, but the parent of "hand" is
    // "arm" and not "root".
    j["ik"] = Json::parse(R"([{"name": "three", "bones": ["arm", "hand", "finger"], "target": "root"},
                              {"name": "apart", "bones": ["root", "hand"], "target": "arm"}])");
    auto& att = j["skins"][0]["attachments"];
    // Two vertices enclose no area, so there is nothing to clip to and the whole attachment is
    // dropped.
    att["b"]["line"] = {{"type", "clipping"}, {"vertexCount", 2}, {"vertices", {0, 0, 1, 1}}};
    att["b"]["empty"] = {{"path", "blob"}, {"sequence", {{"count", 0}}}};
    // These keys are sound in themselves, but "blob" has no sequence for them to step through.
    j["animations"]["go"]["attachments"]["default"]["b"]["blob"]["sequence"] = Json::parse(R"([{"mode": "loop", "delay": 0.1}])");
    auto data = Read(j.dump());
    ASSERT_TRUE(data);
    auto warnings = log.Lines(platform::LogLevel::Warning);
    // The five pieces share a single warning. The assertion stops the test when there is none,
    // before the first one is indexed.
    ASSERT_EQ(warnings.size(), 1u);
    for (const char* named : {"IK constraint three (3 bones; it turns one or two)",
                              "IK constraint apart (its second bone is not a child of its first)",
                              "clipping polygon line of 2 vertices (slot b)", "a sequence of 0 frames (region attachment empty in slot b)",
                              "sequence keys of blob in slot b, which has no sequence"})
        EXPECT_NE(warnings[0].find(named), std::string::npos) << named << " in " << warnings[0];
    EXPECT_FALSE(data->defaultSkin->GetAttachment(1, "line"));
    // Only the empty sequence is dropped here; the attachment itself stays, unlike the clipping
    // polygon above.
    ASSERT_TRUE(data->defaultSkin->GetAttachment(1, "empty"));
    EXPECT_FALSE(data->defaultSkin->GetAttachment(1, "empty")->sequence) << "drawn as its one region";
    sp::Skeleton skeleton(data);
    // The constraint keeps its place in the skeleton's list and is merely inactive, so it can be
    // looked up without taking part in the pose.
    EXPECT_FALSE(skeleton.ikConstraints()[0].active);
}

// A region or mesh with a sequence shows the numbered regions of its path, found by name ("coin01") or by
// index under the path's name; deform keys move paths and clipping polygons as they move meshes.
TEST_F(SpineData, SequenceFramesAndDeformedPathsAndClipsRead) {
    // The two ways of finding frames are both present: three regions with numbered names, and two
    // that share the name "spark" and differ only in their index.
    const std::string atlasText = "coins.png\nsize: 64, 16\ncoin01\nbounds: 0, 0, 8, 8\ncoin02\nbounds: 8, 0, 8, 8\n"
                                  "coin03\nbounds: 16, 0, 8, 8\nspark\nbounds: 24, 0, 4, 4\nindex: 5\nspark\n"
                                  "bounds: 28, 0, 4, 4\nindex: 6\n";
    auto atlas = std::make_shared<sp::Atlas>(atlasText, std::vector<std::shared_ptr<platform::Texture2D>>{Named("coins", 64, 16)}, nullptr);
    // "coin" gives no start, so its frames begin at 1 and two digits make them "coin01" to
    // "coin03"; setup 1 counts from zero and picks the second. "spark" starts at 5 for two frames,
    // which only the indices 5 and 6 can satisfy.
    Json j = Json::parse(R"({"skeleton": {"spine": "4.2.22"}, "bones": [{"name": "root"}],
      "slots": [{"name": "coin", "bone": "root", "attachment": "coin"}, {"name": "spark", "bone": "root", "attachment": "spark"},
                {"name": "way", "bone": "root", "attachment": "way"}, {"name": "clip", "bone": "root", "attachment": "clip"}],
      "skins": [{"name": "default", "attachments": {
        "coin": {"coin": {"width": 8, "height": 8, "sequence": {"count": 3, "digits": 2, "setup": 1}}},
        "spark": {"spark": {"type": "mesh", "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2], "vertices": [0, 0, 4, 0, 0, 4],
                            "sequence": {"count": 2, "start": 5}}},
        "way": {"way": {"type": "path", "vertexCount": 6, "lengths": [10, 20], "vertices": [-1, 0, 0, 0, 3, 0, 7, 0, 10, 0, 11, 0]}},
        "clip": {"clip": {"type": "clipping", "vertexCount": 3, "vertices": [0, 0, 4, 0, 0, 4]}}}}],
      "animations": {"spin": {"attachments": {"default": {
        "way": {"way": {"deform": [{"vertices": [0, 1]}, {"time": 1}]}},
        "clip": {"clip": {"deform": [{"offset": 2, "vertices": [2, 0]}]}}}}}}})");
    auto data = sp::SkeletonJson({atlas}).ReadSkeletonData(j.dump(), "coins.json");
    ASSERT_TRUE(data);
    const sp::Attachment* coin = data->defaultSkin->GetAttachment(0, "coin");
    ASSERT_TRUE(coin && coin->sequence);
    ASSERT_EQ(coin->sequence->count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(coin->sequence->regions[static_cast<size_t>(i)]->name, "coin0" + std::to_string(i + 1));
    EXPECT_EQ(coin->region->name, "coin02") << "the setup frame";
    const sp::Attachment* spark = data->defaultSkin->GetAttachment(1, "spark");
    ASSERT_TRUE(spark && spark->sequence);
    EXPECT_EQ(spark->sequence->regions[0]->x, 24);
    EXPECT_EQ(spark->sequence->regions[1]->x, 28);

    sp::Skeleton skeleton(data);
    sp::AnimationState state(data);
    state.SetAnimation(0, "spin", false);
    state.Update(0.5f);
    // Update only moves the track's time on; Apply writes the pose for that time into the
    // skeleton's slots, so the deforms can be read only after both.
    state.Apply(skeleton);
    skeleton.UpdateWorldTransform();
    const sp::Slot& way = *skeleton.FindSlot("way");
    // The deform holds every vertex of the path, 6 × 2 numbers, although its key lists just two.
    ASSERT_EQ(way.deform.size(), 12u);
    EXPECT_NEAR(way.deform[1], 0.5f, 1e-6) << "halfway between the keys' offsets 1 and 0";
    const sp::Slot& clip = *skeleton.FindSlot("clip");
    ASSERT_EQ(clip.deform.size(), 6u);
    // A deform stores final positions for an unweighted shape, not offsets: 4 from the setup plus
    // 2 from the key. The timeline's only key is at time 0 and still holds at 0.5 s.
    EXPECT_FLOAT_EQ(clip.deform[2], 6) << "its vertex at (4, 0) moved by 2";
}

TEST_F(SpineData, UnknownSkinsAndBadTrackIndicesAreArgumentErrors) {
    auto data = Read(BaseSkeleton().dump());
    sp::Skeleton skeleton(data);
    try {
        skeleton.SetSkin("gold");
        ADD_FAILURE();
    } catch (const sp::SpineArgumentError& e) {
        EXPECT_STREQ(e.what(), "Skin not found: gold");
    }
    sp::AnimationState state(data);
    // Track indices run from 0 to 255. The limit must be checked before the list grows, or the
    // largest index here would ask for about a billion tracks.
    for (int track : {-1, 256, 1 << 30}) EXPECT_THROW(state.SetAnimation(track, "go", true), sp::SpineArgumentError) << track;
    EXPECT_TRUE(state.tracks().empty()) << "a refused index grows nothing";
    EXPECT_NO_THROW(state.SetAnimation(255, "go", true));
    // Using track 255 fills the list up to it, so the lower tracks exist as well, without an
    // animation.
    EXPECT_EQ(state.tracks().size(), 256u);
    EXPECT_THROW(state.SetAnimation(0, "fly", true), sp::SpineArgumentError);
}

// A Bezier is followed as ten straight pieces at equal steps of its parameter (the way the curve is
// stored at run time), not solved exactly. Keys (0 s, 0) and (1 s, 10), handles (0.5, 0) and (0.5, 10):
// the first inner point, at parameter 0.1, is (0.136 s, 0.28); halfway to it the value is 0.14 (an exact
// solve would give about 0.146). At parameter 0.5 the curve passes (0.5 s, 5).
TEST_F(SpineData, BezierCurvesAreFollowedAsTenStraightPiecesHandWorked) {
    Json j = BaseSkeleton();
    // Replacing the whole animation leaves this rotation as its only timeline, so its duration is
    // 1 s.
    j["animations"]["go"] = Json::parse(R"({"bones": {"arm": {"rotate": [
        {"value": 0, "curve": [0.5, 0, 0.5, 10]}, {"time": 1, "value": 10}]}}})");
    auto data = Read(j.dump());
    sp::Skeleton skeleton(data);
    sp::AnimationState state(data);
    // Not looped, because the last check falls on the very end of the animation, where a loop
    // would start again from 0.
    state.SetAnimation(0, "go", false);
    const struct { float time, rotation; } expected[] = {{0.068f, 0.14f}, {0.136f, 0.28f}, {0.5f, 5.0f}, {1.0f, 10.0f}};
    float last = 0;
    for (const auto& e : expected) {
        // Update takes elapsed time, not a position, so the expected times must rise and each step
        // is the difference: 0.068, 0.068, 0.364 and 0.5.
        state.Update(e.time - last);
        last = e.time;
        state.Apply(skeleton);
        // Bone 1 is "arm", whose setup rotation is 0, so the key's value is the rotation itself.
        EXPECT_NEAR(skeleton.bones()[1].rotation, e.rotation, 1e-4) << "at " << e.time;
    }
}

}  // namespace
