// Clipping by what it keeps: the area of a quad inside a triangle and inside a concave polygon, texture
// coordinates that stay where they were on the image at the cuts, and the slots the clip covers.

#include "platform/spine/SpineTestSupport.h"

#include <cmath>

#include "platform/WorldFixture.h"
#include "platform/spine/SkeletonAnimation.h"
#include "platform/spine/Triangulator.h"

namespace {

using namespace spinetest;

class SpineClipping : public WorldTest {};

double SignedArea(std::span<const float> xy) {
    double area = 0;
    const size_t n = xy.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        area += xy[2 * i] * xy[2 * j + 1] - xy[2 * j] * xy[2 * i + 1];
    }
    return area / 2;
}

// The triangles' area over the mesh's vertices.
double MeshArea(const platform::Mesh& mesh) {
    double area = 0;
    const auto& v = mesh.vertices();
    const auto& idx = mesh.indices();
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        const auto &a = v[idx[t]], &b = v[idx[t + 1]], &c = v[idx[t + 2]];
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
    }
    return area;
}

// Polygons cut into convex pieces that cover them: the pieces' areas add up to the polygon's, each piece
// turns one way only, whichever way the polygon is wound.
TEST_F(SpineClipping, PolygonsAreCutIntoConvexPiecesCoveringThem) {
    const std::vector<std::vector<float>> polygons = {
        {0, 0, 100, 0, 0, 100},
        {-20, -20, 120, -20, 120, 120, 50, 40, -20, 120},               // a notch from the top
        {0, 0, 40, 10, 80, 0, 70, 40, 80, 80, 40, 70, 0, 80, 10, 40},  // a four-pointed star
        {0, 0, 0, 50, 50, 50, 50, 100, 100, 100, 100, 0},               // an L, wound clockwise
        {0, 0, 10, 0, 20, 0, 20, 10, 0, 10},                            // a corner without a turn
    };
    for (const auto& polygon : polygons) {
        const auto pieces = sp::Triangulator::ConvexPieces(polygon);
        double total = 0;
        for (const auto& piece : pieces) {
            const double area = SignedArea(piece);
            EXPECT_GT(area, 0) << "counter-clockwise";
            total += area;
            const size_t n = piece.size() / 2;
            for (size_t i = 0; i < n; ++i) {
                const size_t j = (i + 1) % n, k = (i + 2) % n;
                const double turn = (piece[2 * j] - piece[2 * i]) * (piece[2 * k + 1] - piece[2 * i + 1]) -
                                    (piece[2 * j + 1] - piece[2 * i + 1]) * (piece[2 * k] - piece[2 * i]);
                EXPECT_GE(turn, -1e-6) << "convex";
            }
        }
        EXPECT_NEAR(total, std::fabs(SignedArea(polygon)), 1e-3);
        EXPECT_LE(pieces.size(), polygon.size() / 2 - 2) << "no more pieces than triangles";
    }
}

// The 100 × 100 quad at the origin under the triangle (0, 0), (100, 0), (0, 100) keeps half of itself;
// under the notched polygon it loses the part above the notch's two arms, which meet at (50, 40) and
// cross the quad's sides at y = 40 + 50·8/7: 10000 − (6000 − 2·(8/7)·1250).
TEST_F(SpineClipping, AQuadKeepsExactlyItsPartInsideThePolygon) {
    const struct {
        const char* clip;
        bool endsAtTheQuad;
        double kept;
        size_t afterVertices;
    } cases[] = {
        {"triangle", true, 5000, 4},
        {"notch", true, 10000 - (6000 - 2 * (8.0 / 7) * 1250), 4},
        {"triangle", false, 5000, 0},  // without an end the clip runs to the end of the draw order
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        Json j = Json::parse(testsupport::ReadFile(Fixture("clipping.json")));
        j["slots"][0]["attachment"] = c.clip;
        if (!c.endsAtTheQuad) j["skins"][0]["attachments"]["clip"][c.clip].erase("end");
        const std::string atlasText = testsupport::ReadFile(Fixture("clipping.atlas"));
        auto atlas = std::make_shared<sp::Atlas>(atlasText, BlankPages(atlasText), nullptr);
        auto data = sp::SkeletonJson({atlas}).ReadSkeletonData(j.dump(), "clipping.json");
        auto* animation = sp::SkeletonAnimation::NewSkeletonAnimationObject(data);
        const platform::Mesh& mesh = *animation->mesh();
        // The quad's vertices come first; the other slot's quad, 200 to the right, last.
        size_t quadVertices = mesh.vertices().size() - c.afterVertices;
        double area = MeshArea(mesh);
        if (c.afterVertices) area -= 10000;
        EXPECT_NEAR(area, c.kept, 1e-3);
        const platform::Color colour{1 * 1, 0xe0 / 255.0f, 0xc0 / 255.0f, 1};
        for (size_t i = 0; i < quadVertices; ++i) {
            const auto& p = mesh.vertices()[i];
            const auto& uv = mesh.uv()[i];
            // Where the point lies on the image: the region's 40 × 32 texels at (8, 4) of the 64 × 64 page
            // stretched over the quad (v counted from the page's bottom here).
            EXPECT_NEAR(uv.x, (8 + 0.4 * p.x) / 64, 1e-5) << "vertex " << i;
            EXPECT_NEAR(uv.y, 1 - (4 + 32 * (1 - p.y / 100)) / 64, 1e-5) << "vertex " << i;
            EXPECT_NEAR(mesh.colors()[i].g, colour.g, 1e-6) << "vertex " << i;
            EXPECT_NEAR(mesh.colors()[i].b, colour.b, 1e-6) << "vertex " << i;
        }
        for (size_t i = quadVertices; i < mesh.vertices().size(); ++i) EXPECT_GE(mesh.vertices()[i].x, 200);
        platform::Destroy(animation->object());
    }
}

}  // namespace
