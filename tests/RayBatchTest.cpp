// The batch ray queries of every kernel set against the single queries, bit
// for bit over operands with infinities, NaN, -0 and subnormals: every tail,
// heads at every offset, n = 0, ties, no write past the end; and the
// watertightness of closed meshes, ray by ray from inside.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "Bits.h"
#include "OstrelMath/Ray.h"
#include "reference/RandomOperands.h"
#include "support/KernelSetTest.h"

namespace ostrel_test {
namespace {

using QTR::vBoxVolume;
using QTR::vPoint3f;
using QTR::vRayf;
using QTR::vTRayHit;
using QTR::vVector3f;

// Serves both as the open far limit of a query and as the distance the batch box query stores for
// a miss.
constexpr float kInf = std::numeric_limits<float>::infinity();
// The counts lie on both sides of 4, 8, 16 and 32, where a loop over groups passes from full
// groups to leftovers. Zero covers the empty batch.
const std::size_t kCounts[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 100, 257};
// Offsets into the box array, so that batches also start away from its first element. The largest
// head and count reach 5 + 257 = 262, which must stay within the 300 boxes the tests build.
const std::size_t kHeads[] = {0, 1, 3, 5};

// Boxes around the origin (about a third hit a ray through the scene), with
// specials in some coordinates, and exact duplicates so that ties occur.
std::vector<vBoxVolume> Boxes(std::size_t n, std::uint32_t seed) {
  RandomOperands<float> random(seed);
  std::mt19937 engine(seed);
  std::uniform_real_distribution<float> position(-20, 20), size(0.1f, 4);
  std::vector<vBoxVolume> boxes;
  for (std::size_t i = 0; i < n; ++i) {
    // About one box in eight is an exact copy of an earlier one. The test i > 0 has to come first,
    // because engine() % i would divide by zero for the first box.
    if (i > 0 && engine() % 8 == 0) {
      boxes.push_back(boxes[engine() % i]);
      continue;
    }
    vPoint3f c(position(engine), position(engine), position(engine)), h(size(engine), size(engine), size(engine));
    // Centre and half size each get a special value in one coordinate about one time in six,
    // independently, so a box can have both.
    if (engine() % 6 == 0) c[engine() % 3] = random.Special();
    if (engine() % 6 == 0) h[engine() % 3] = random.Special();
    boxes.emplace_back(c, h);
  }
  return boxes;
}

std::vector<vRayf> Rays(std::uint32_t seed) {
  RandomOperands<float> random(seed);
  std::mt19937 engine(seed);
  std::uniform_real_distribution<float> position(-30, 30), direction(-1, 1);
  std::vector<vRayf> rays;
  for (int i = 0; i < 40; ++i) {
    vRayf r{{position(engine), position(engine), position(engine)}, {direction(engine), direction(engine), 0}};
    // Chosen so that the ray crosses the plane z = 0 at t = 30: from z = 15 the direction is -0.5,
    // and 15 - 0.5 * 30 = 0. A later special value may replace it.
    r.direction.z = -r.origin.z / 30;                                           // through the scene
    // A zero component makes the ray parallel to one pair of box faces. Both signs are used
    // because dividing by 0 and by -0 gives infinities of opposite sign.
    if (i % 4 == 1) r.direction[engine() % 3] = (engine() & 1) ? 0.0f : -0.0f;  // in slab planes
    if (i % 4 == 2) r.direction[engine() % 3] = random.Special();
    // Of the 40 rays, 10 get a zero component, 10 a special direction, 5 a special origin, and the
    // other 15 stay ordinary.
    if (i % 8 == 3) r.origin[engine() % 3] = random.Special();
    rays.push_back(r);
  }
  return rays;
}

// Each test below runs once per kernel set, and Set() is the set under test. The expected values
// come from the single queries.
class RayBatch : public KernelSetTest {};

TEST_P(RayBatch, IntersectBoxesGivesTheSingleQuerysBits) {
  const std::vector<vBoxVolume> boxes = Boxes(300, 5);
  // The pairs are the near and far limits: forward only, the whole line including what lies behind
  // the origin, a bounded stretch, and a NaN far limit. For NaN the test asks only that batch and
  // single query agree.
  const float limits[][2] = {{0, kInf}, {-kInf, kInf}, {2, 25}, {0, std::numeric_limits<float>::quiet_NaN()}};
  for (const vRayf& ray : Rays(6))
    for (const auto& limit : limits)
      for (std::size_t head : kHeads)
        for (std::size_t n : kCounts) {
          // Nine spare elements follow the n results. All start at -1, so a kernel that stores a
          // whole group for a short tail is caught by the last loop.
          std::vector<float> t(n + 9, -1.0f);
          Set().intersectBoxes(ray, boxes.data() + head, n, limit[0], limit[1], t.data());
          for (std::size_t i = 0; i < n; ++i) {
            float expected;
            // The single query reports a miss by returning false, while the batch has only the
            // distance to report it with and stores infinity.
            if (!QTR::Intersect(ray, boxes[head + i], limit[0], limit[1], expected)) expected = kInf;
            ASSERT_EQ(QTR::bits::Bits(t[i]), QTR::bits::Bits(expected))
                << "head " << head << " n " << n << " box " << i;
          }
          for (std::size_t i = n; i < t.size(); ++i) ASSERT_EQ(t[i], -1.0f) << "written past n = " << n;
        }
}

TEST_P(RayBatch, ClosestBoxIsTheNearestSingleHitLowestIndexOnTies) {
  const std::vector<vBoxVolume> boxes = Boxes(300, 7);
  int ties = 0;
  for (const vRayf& ray : Rays(8))
    for (std::size_t head : kHeads)
      for (std::size_t n : kCounts) {
        // Plain reference search over the single query, restarted for each ray, head and count.
        // Indices count from the head, as the kernel must report them.
        bool expectedFound = false;
        vTRayHit<float> expected{0, 0, 0, 0};
        for (std::size_t i = 0; i < n; ++i) {
          float t;
          if (!QTR::Intersect(ray, boxes[head + i], 0.0f, kInf, t)) continue;
          // Counts hits equal to the best so far, to prove at the end that the data exercised the
          // tie rule.
          ties += expectedFound && t == expected.t;
          // The strict comparison keeps the first of equal hits. Distances 5, 3, 3 at indices 0,
          // 1, 2 give index 1, and the kernel must pick the same one however it groups the boxes.
          if (!expectedFound || t < expected.t) expected = {i, t, 0, 0};
          expectedFound = true;
        }
        // The value 99 marks the hit as untouched, so that a miss can be shown to leave the index
        // as it was.
        vTRayHit<float> hit{99, 99, 99, 99};
        ASSERT_EQ(Set().closestBox(ray, boxes.data() + head, n, 0.0f, kInf, hit), expectedFound) << "n " << n;
        if (!expectedFound) {
          ASSERT_EQ(hit.index, 99u) << "written on a miss";
          continue;
        }
        ASSERT_EQ(hit.index, expected.index) << "head " << head << " n " << n;
        ASSERT_EQ(QTR::bits::Bits(hit.t), QTR::bits::Bits(expected.t));
      }
  EXPECT_GT(ties, 0) << "the boxes should include equal hits";
}

// A small mesh with shared vertices and both windings, plus a copy of one
// triangle (a tie).
struct Mesh {
  std::vector<vPoint3f> vertices;
  std::vector<std::uint32_t> indices;
  // Writes the vertices out triangle by triangle, so triangle i takes elements 3i to 3i + 2. The
  // order is that of the indices, which gives a triangle the same number in both forms.
  std::vector<vPoint3f> Soup() const {
    std::vector<vPoint3f> soup;
    for (std::uint32_t i : indices) soup.push_back(vertices[i]);
    return soup;
  }
};

// Builds a 12 by 12 grid of squares with random heights: 169 vertices and 288 triangles, plus one
// copy.
Mesh Terrain(std::uint32_t seed) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<float> height(-1, 1);
  Mesh mesh;
  const int side = 12;
  for (int y = 0; y <= side; ++y)
    for (int x = 0; x <= side; ++x) mesh.vertices.emplace_back(float(x) - 6, float(y) - 6, height(engine));
  for (std::uint32_t y = 0; y < side; ++y)
    for (std::uint32_t x = 0; x < side; ++x) {
      // The corners of one square: a, its neighbour b in x, its neighbour c in y, and d opposite
      // a. A row holds 13 vertices, so for x = 2, y = 1 they are 15, 16, 28 and 29.
      const std::uint32_t a = y * (side + 1) + x, b = a + 1, c = a + side + 1, d = c + 1;
      // In a third of the squares the first triangle runs a, c, b instead of a, b, c. It covers
      // the same area but faces the other way, so culling has both windings to deal with.
      const bool flip = (x + y) % 3 == 0;
      mesh.indices.insert(mesh.indices.end(), {a, flip ? c : b, flip ? b : c, b, d, c});
    }
  // Triangle 10 is repeated as triangle 288, so a ray through it has two equal hits and index 10
  // must win. The list copies the three values before the vector grows.
  mesh.indices.insert(mesh.indices.end(), {mesh.indices[30], mesh.indices[31], mesh.indices[32]});
  return mesh;
}

TEST_P(RayBatch, ClosestTriangleIsTheNearestSingleHitIndexedAndSoup) {
  const Mesh mesh = Terrain(9);
  const std::vector<vPoint3f> soup = mesh.Soup();
  const std::size_t triangles = mesh.indices.size() / 3;
  std::mt19937 engine(10);
  std::uniform_real_distribution<float> position(-7, 7), tilt(-0.5f, 0.5f);
  for (int r = 0; r < 2000; ++r) {
    // Rays start at z = 5, well above heights of at most 1. Their x and y reach 7 while the mesh
    // ends at 6, so some rays miss.
    vRayf ray{{position(engine), position(engine), 5}, {tilt(engine), tilt(engine), -1}};
    // Odd rays start below the mesh and go up, so they meet the other side of each triangle and
    // culling treats them the opposite way.
    if (r % 2) ray = {{ray.origin.x, ray.origin.y, -5}, {ray.direction.x, ray.direction.y, 1}};
    // Vertex 40 sits at x = 1, y = 3 of the grid, an inner vertex that belongs to six triangles.
    // Several can report a hit at nearly the same distance, which tests the choice among them.
    if (r == 7) ray = {{mesh.vertices[40].x, mesh.vertices[40].y, 5}, {0, 0, -1}};  // a shared vertex
    for (bool cull : {false, true}) {
      bool expectedFound = false;
      vTRayHit<float> expected{0, 0, 0, 0};
      for (std::size_t i = 0; i < triangles; ++i) {
        vTRayHit<float> one;
        // The single query runs first, so one is read only after a hit. The strict comparison
        // again leaves the lowest index on a tie.
        if (QTR::IntersectTriangle(ray, soup[3 * i], soup[3 * i + 1], soup[3 * i + 2], 0.0f, kInf, one, cull) &&
            (!expectedFound || one.t < expected.t)) {
          expected = {i, one.t, one.u, one.v};
          expectedFound = true;
        }
      }
      vTRayHit<float> indexed{}, plain{};
      ASSERT_EQ(
          Set().closestTriangle(ray, mesh.vertices.data(), mesh.indices.data(), triangles, 0.0f, kInf, indexed, cull),
          expectedFound)
          << "ray " << r;
      // With a null index pointer the vertices are taken three at a time. The same expected hit
      // serves both calls because the soup keeps the triangle order.
      ASSERT_EQ(Set().closestTriangle(ray, soup.data(), nullptr, triangles, 0.0f, kInf, plain, cull), expectedFound);
      if (!expectedFound) continue;
      for (const vTRayHit<float>& hit : {indexed, plain}) {
        ASSERT_EQ(hit.index, expected.index) << "ray " << r;
        ASSERT_EQ(QTR::bits::Bits(hit.t), QTR::bits::Bits(expected.t));
        ASSERT_EQ(QTR::bits::Bits(hit.u), QTR::bits::Bits(expected.u));
        ASSERT_EQ(QTR::bits::Bits(hit.v), QTR::bits::Bits(expected.v));
      }
    }
  }
}

// ---- watertightness of closed meshes ---------------------------------------------

// An icosahedron subdivided `levels` times and pushed onto the sphere of
// radius `radius` around `centre`: every edge shared by two triangles, the
// vertices shared by index.
Mesh Sphere(int levels, vPoint3f centre, float radius) {
  // The golden ratio: the twelve points with coordinates 0, 1 and t, in the sign patterns below,
  // are the corners of a regular icosahedron.
  const double t = (1 + std::sqrt(5.0)) / 2;
  std::vector<std::array<double, 3>> points = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                                               {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                                               {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  std::vector<std::uint32_t> faces = {0, 11, 5,  0, 5,  1, 0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
                                      4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3,  9,  4, 3,  4,  2, 3, 2, 6, 3,
                                      6, 8,  3,  8, 9,  4, 9, 5, 2, 4, 11, 6,  2, 10, 8,  6, 7, 9, 8, 1};
  // Each level splits a triangle into four, so three levels turn 20 faces into 1280. The points
  // stay unprojected until the end.
  for (int level = 0; level < levels; ++level) {
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> middles;
    auto middle = [&](std::uint32_t a, std::uint32_t b) {
      // The two triangles at an edge run along it in opposite directions. Sorting the ends gives
      // both the same key, so they share one midpoint; two separate midpoints would leave the mesh
      // joined by position only.
      const auto key = std::minmax(a, b);
      auto found = middles.find(key);
      if (found != middles.end()) return found->second;
      points.push_back(
          {(points[a][0] + points[b][0]) / 2, (points[a][1] + points[b][1]) / 2, (points[a][2] + points[b][2]) / 2});
      return middles[key] = static_cast<std::uint32_t>(points.size() - 1);
    };
    std::vector<std::uint32_t> finer;
    for (std::size_t f = 0; f < faces.size(); f += 3) {
      const std::uint32_t a = faces[f], b = faces[f + 1], c = faces[f + 2];
      const std::uint32_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
      // Three corner triangles and the middle one, each listed in the same turning direction as
      // the triangle it came from.
      finer.insert(finer.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
    }
    faces = finer;
  }
  Mesh mesh;
  for (const auto& p : points) {
    // The projection is computed in double and rounded to float once per vertex. Triangles that
    // share an index therefore share exact coordinates, and the mesh has no cracks of its own for
    // a ray to slip through.
    const double length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    mesh.vertices.emplace_back(float(centre.x + radius * p[0] / length), float(centre.y + radius * p[1] / length),
                               float(centre.z + radius * p[2] / length));
  }
  mesh.indices = faces;
  return mesh;
}

// A cube of 8 shared vertices, each face split along a diagonal, 12
// triangles, far from the origin so that the edge functions round.
Mesh Cube(vPoint3f centre, float half) {
  Mesh mesh;
  // The bits of i choose the corner: 4 for x, 2 for y, 1 for z. Corner 5 is at +x, -y, +z. The
  // index list relies on this numbering.
  for (int i = 0; i < 8; ++i)
    mesh.vertices.emplace_back(centre.x + ((i & 4) ? half : -half), centre.y + ((i & 2) ? half : -half),
                               centre.z + ((i & 1) ? half : -half));
  // Six indices per face, in two triangles that share a diagonal. The first face, at -x, uses
  // corners 0 to 3 and is split along 0 to 3.
  mesh.indices = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                  2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
  return mesh;
}

// Rays from random points inside, in random directions (some along the
// axes and the diagonals, where the edges are): every one hits the mesh.
void ExpectEveryRayFromInsideHits(const Mesh& mesh, vPoint3f centre, float inner, int rays, std::uint32_t seed) {
  // inner is half the side of a cube of starting points, not a radius, so the corners of that cube
  // must also lie inside the mesh or a miss would prove nothing.
  std::mt19937 engine(seed);
  std::uniform_real_distribution<float> offset(-inner, inner), direction(-1, 1);
  const float axes[][3] = {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {1, 1, 1}, {-1, 1, -1}, {1, -1, 0}};
  const std::size_t triangles = mesh.indices.size() / 3;
  for (int r = 0; r < rays; ++r) {
    vRayf ray{{centre.x + offset(engine), centre.y + offset(engine), centre.z + offset(engine)},
              {direction(engine), direction(engine), direction(engine)}};
    // Every sixteenth ray starts exactly at the centre and takes the next of the six fixed
    // directions, which random draws would practically never hit.
    if (r % 16 == 0) {
      ray.origin = centre;
      const float* a = axes[(r / 16) % 6];
      ray.direction = {a[0], a[1], a[2]};
    }
    vTRayHit<float> hit;
    // No culling is asked for, so the winding of the mesh does not matter. A failed assertion
    // leaves only this helper, and the caller still goes on to its next mesh.
    ASSERT_TRUE(QTR::ClosestTriangle(ray, mesh.vertices.data(), mesh.indices.data(), triangles, 0.0f, kInf, hit))
        << "ray " << r << " from (" << ray.origin.x << ", " << ray.origin.y << ", " << ray.origin.z
        << ") escaped the closed mesh";
  }
}

TEST_P(RayBatch, ClosedMeshesLetNoRayOut) {
  // ClosestTriangle takes no kernel set as an argument, so the set under test is selected through
  // this object, which must outlive both calls below.
  const ScopedKernelSet scoped(Set());
  // Near 1000 neighbouring floats are about 6e-5 apart, so vertices and ray origins are rounded
  // far more coarsely than they would be around zero.
  const vPoint3f centre(1000.25f, -333.5f, 77.125f);
  // Starting points lie at most 5 from the centre along each axis, so at most about 8.66 away,
  // inside the sphere of radius 10.
  ExpectEveryRayFromInsideHits(Sphere(3, centre, 10), centre, 5, 20000, 1);
  // With 2.9 against a half side of 3, rays can start close to faces, edges and corners and meet
  // them at steep angles.
  ExpectEveryRayFromInsideHits(Cube(centre, 3), centre, 2.9f, 100000, 2);
}

OSTREL_INSTANTIATE_FOR_EVERY_KERNEL_SET(RayBatch);

}  // namespace
}  // namespace ostrel_test
