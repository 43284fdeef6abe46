// Digest entries of the rays (At, TransformRay, Unproject and PickRay over
// every depth range) and of the intersection queries (boxes, spheres,
// planes and triangles one at a time, and the batch queries), rays built
// from the shared tuples: specials and ordinary values alike.
#include <cstdint>
#include <vector>

#include "OstrelMath/Ray.h"
#include "golden/GoldenDigest.h"

namespace ostrel_golden {
namespace {

using QTR::vBoxVolume;
using QTR::vPoint3f;
using QTR::vRayd;
using QTR::vRayf;
using QTR::vTRayHit;

// Builds rays, boxes, spheres, planes and triangles from the shared tuples and digests what the
// ray functions and intersection queries return and write. The tuple indices are mixed by small
// multipliers, so the parts of one object come from different tuples, and strides keep the number
// of combinations down. Results pass through the two Add helpers, one for a ray and one for a hit,
// or go straight to the digest. Outputs are set to zero before a call, so a query that writes
// nothing still gives a repeatable value. The float and double lists are walked with the same
// indices and therefore must have equal lengths.
const QTR::EDepthRange kRanges[] = {QTR::eMinusOneToOne, QTR::eZeroToOne, QTR::eOneToZero};

template <typename T>
std::vector<QTR::vTRay<T>> Rays() {
  const auto& tuples = Tuples<T>();
  std::vector<QTR::vTRay<T>> rays;
  // The direction is used as it comes, without normalising. With 20 tuples, ray 3 starts at tuple
  // 3 and points along tuple 22 % 20 = 2.
  for (std::size_t i = 0; i < tuples.size(); ++i)
    rays.push_back({PointOf(tuples[i]), VectorOf(tuples[(i * 7 + 1) % tuples.size()])});
  return rays;
}

template <typename T>
void Add(Digest& digest, const QTR::vTRay<T>& ray) {
  digest.Add(ray.origin);
  digest.Add(ray.direction);
}

// A miss adds only the flag, so whatever a query leaves in the hit record then has no effect. The
// record must stay a reference: callers pass the query and its output in one argument list, and a
// copy could be taken before the query has filled it.
template <typename T>
void Add(Digest& digest, bool hit, const vTRayHit<T>& h) {
  digest.Add(hit);
  if (!hit) return;
  digest.Add(std::uint64_t{h.index});
  digest.Add(h.t), digest.Add(h.u), digest.Add(h.v);
}

template <typename T>
void RayTransforms(Digest& digest) {
  const std::vector<QTR::vTRay<T>> rays = Rays<T>();
  const auto& tuples = Tuples<T>();
  for (std::size_t i = 0; i < rays.size(); ++i) digest.Add(rays[i].At(tuples[(i * 3 + 2) % tuples.size()].w));
  const auto& matrices = Matrices<T>();
  // Strides of 3 and 5 thin the product: 30 matrices and 50 rays give 10 * 10 = 100 transforms
  // instead of 1500.
  for (std::size_t m = 0; m < matrices.size(); m += 3)
    for (std::size_t r = 0; r < rays.size(); r += 5) Add(digest, QTR::TransformRay(matrices[m], rays[r]));
}

template <typename T>
void Unprojection(Digest& digest) {
  const QTR::vViewport viewport{10, 20, 1920, 1080};
  const auto& tuples = Tuples<T>();
  for (const auto& M : Matrices<T>())
    for (QTR::EDepthRange range : kRanges)
      for (std::size_t i = 0; i < tuples.size(); i += 7) {
        // Scaling brings small coordinates to the magnitude of the viewport, 0.5 becoming 500. The
        // depth z is passed unscaled.
        const T x = tuples[i].x * T(1000), y = tuples[i].y * T(1000);
        // Zeroed for every call, so a failed call that leaves p alone adds zeros and not an
        // earlier point.
        QTR::vTPoint3<T> p(0, 0, 0);
        digest.Add(QTR::Unproject(p, QTR::vTPoint3<T>(x, y, tuples[i].z), M, viewport, range));
        digest.Add(p);
        QTR::vTRay<T> ray{{0, 0, 0}, {0, 0, 0}};
        digest.Add(QTR::PickRay(ray, x, y, M, viewport, range));
        Add(digest, ray);
      }
}

std::vector<vBoxVolume> Boxes() {
  const auto& tuples = Tuples<float>();
  std::vector<vBoxVolume> boxes;
  for (std::size_t i = 0; i < tuples.size(); ++i) {
    // The second tuple gives the extents: with 20 tuples, box 4 takes them from tuple 23 % 20 = 3.
    // Signs and special values are not filtered.
    const auto& h = tuples[(i * 5 + 3) % tuples.size()];
    boxes.emplace_back(PointOf(tuples[i]), vPoint3f(h.x, h.y, h.z));
  }
  return boxes;
}

// The parameter limits of the queries: forward without end, the whole line in both directions, and
// a bounded stretch. The divisions by zero yield infinity in IEEE arithmetic.
const float kLimits[][2] = {{0.0f, 1.0f / 0.0f}, {-1.0f / 0.0f, 1.0f / 0.0f}, {0.5f, 40.0f}};

// Every ray against every box, sphere and plane built from the tuples, in
// float and double.
void SingleVolumes(Digest& digest) {
  const std::vector<vBoxVolume> boxes = Boxes();
  const std::vector<vRayf> rays = Rays<float>();
  const std::vector<vRayd> raysD = Rays<double>();
  const auto& tuples = Tuples<float>();
  const auto& tuplesD = Tuples<double>();
  for (std::size_t r = 0; r < rays.size(); r += 2)
    for (const auto& limit : kLimits)
      for (std::size_t i = 0; i < boxes.size(); i += 3) {
        float t = 0;
        // The comma operator completes the query before t is read. Passing both to one call would
        // lose that order.
        digest.Add(QTR::Intersect(rays[r], boxes[i], limit[0], limit[1], t)), digest.Add(t);
        double tD = 0;
        digest.Add(QTR::Intersect(raysD[r], boxes[i], double(limit[0]), double(limit[1]), tD)), digest.Add(tD);
        const QTR::vTSphere<float> sphere(PointOf(tuples[i]), tuples[(i + 1) % tuples.size()].w);
        // Reset so that a miss does not repeat the box's distance in the sphere's result.
        t = 0;
        digest.Add(QTR::Intersect(rays[r], sphere, limit[0], limit[1], t)), digest.Add(t);
        const QTR::vTSphere<double> sphereD(PointOf(tuplesD[i]), tuplesD[(i + 1) % tuplesD.size()].w);
        tD = 0;
        digest.Add(QTR::Intersect(raysD[r], sphereD, double(limit[0]), double(limit[1]), tD)), digest.Add(tD);
        const QTR::vPlanef plane(VectorOf(tuples[i]), tuples[i].w);
        t = 0;
        digest.Add(QTR::Intersect(rays[r], plane, limit[0], limit[1], t)), digest.Add(t);
      }
}

// Triangles from consecutive tuples, both windings, culled and not, float
// and double, and the batch queries over them and over the boxes.
void TrianglesAndBatches(Digest& digest) {
  const auto& tuples = Tuples<float>();
  const auto& tuplesD = Tuples<double>();
  std::vector<vPoint3f> vertices;
  for (const auto& t : tuples) vertices.push_back(PointOf(t));
  std::vector<std::uint32_t> indices;
  // Each triangle shares two vertices with the next: 0, 2, 1 and then 1, 3, 2, so n vertices give
  // n - 2 triangles. Writing the test as i + 2 < size avoids the unsigned wrap that size - 2 would
  // have on a short list.
  for (std::uint32_t i = 0; i + 2 < vertices.size(); ++i) indices.insert(indices.end(), {i, i + 2, i + 1});
  const std::size_t triangles = indices.size() / 3;
  const std::vector<vBoxVolume> boxes = Boxes();
  const std::vector<vRayf> rays = Rays<float>();
  const std::vector<vRayd> raysD = Rays<double>();
  for (std::size_t r = 0; r < rays.size(); ++r)
    for (bool cull : {false, true}) {
      // Single queries take every second triangle, whereas ClosestTriangle below searches the full
      // list.
      for (std::size_t i = 0; i < triangles; i += 2) {
        vTRayHit<float> hit{};
        const std::uint32_t* k = &indices[3 * i];
        Add(digest,
            QTR::IntersectTriangle(rays[r], vertices[k[0]], vertices[k[1]], vertices[k[2]], 0.0f, 1.0f / 0.0f, hit,
                                   cull),
            hit);
        vTRayHit<double> hitD{};
        // The same indices address the double tuples, whose points are built per call.
        Add(digest,
            QTR::IntersectTriangle(raysD[r], PointOf(tuplesD[k[0]]), PointOf(tuplesD[k[1]]), PointOf(tuplesD[k[2]]),
                                   0.0, 1.0 / 0.0, hitD, cull),
            hitD);
      }
      vTRayHit<float> hit{};
      Add(digest,
          QTR::ClosestTriangle(rays[r], vertices.data(), indices.data(), triangles, 0.0f, 1.0f / 0.0f, hit, cull), hit);
    }
  for (std::size_t r = 0; r < rays.size(); ++r)
    for (const auto& limit : kLimits) {
      vTRayHit<float> hit{};
      Add(digest, QTR::ClosestBox(rays[r], boxes.data(), boxes.size(), limit[0], limit[1], hit), hit);
      // No hit flag exists here, so the value written for a missed box is part of the digest too.
      // A fresh zeroed vector per call keeps old distances out.
      std::vector<float> t(boxes.size());
      QTR::IntersectBoxes(rays[r], boxes.data(), boxes.size(), limit[0], limit[1], t.data());
      for (float x : t) digest.Add(x);
    }
}

const DigestEntry kRayDigests[] = {
    {"vTRay.AtTransformRay(float)", RayTransforms<float>},
    {"vTRay.AtTransformRay(double)", RayTransforms<double>},
    {"Unproject.PickRay(float)", Unprojection<float>},
    {"Unproject.PickRay(double)", Unprojection<double>},
    {"Intersect.BoxSpherePlane", SingleVolumes},
    {"Intersect.TrianglesClosestBoxTriangle", TrianglesAndBatches},
};
OSTREL_GOLDEN_DIGESTS(kRayDigests);

}  // namespace
}  // namespace ostrel_golden
