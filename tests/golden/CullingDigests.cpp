// Digest entries of the culling batch calls: normal cones from eyes, oriented
// boxes against frustums, the screen rectangles of boxes and the box of
// transformed points, built from the shared tuples and matrices: specials
// and ordinary values alike, over every depth range, from two starts.
#include <cstdint>
#include <vector>

#include "OstrelMath/Culling.h"
#include "OstrelMath/Frustum.h"
#include "golden/GoldenDigest.h"

namespace ostrel_golden {
namespace {

using QTR::vBoxVolume;
using QTR::vFrustum;
using QTR::vNormalCone;
using QTR::vOrientedBox;
using QTR::vPoint3f;

const QTR::EDepthRange kRanges[] = {QTR::eMinusOneToOne, QTR::eZeroToOne, QTR::eOneToZero};

// Element i of a family of objects takes its fields from tuples apart, so
// that specials meet ordinary values in every field.
const QTR::vTVec4<float, false>& Tuple(std::size_t i) {
  const auto& tuples = Tuples<float>();
  return tuples[i % tuples.size()];
}

std::vector<vNormalCone> Cones() {
  std::vector<vNormalCone> cones;
  for (std::size_t i = 0; i < Tuples<float>().size(); ++i)
    cones.push_back({PointOf(Tuple(i)), VectorOf(Tuple(i * 5 + 1)), Tuple(i * 3 + 2).w});
  return cones;
}

std::vector<vOrientedBox> OrientedBoxes() {
  std::vector<vOrientedBox> boxes;
  for (std::size_t i = 0; i < Tuples<float>().size(); ++i) {
    const auto& q = Tuple(i * 11 + 5);
    boxes.push_back({PointOf(Tuple(i)), VectorOf(Tuple(i * 7 + 3)), QTR::vQuatf(q.x, q.y, q.z, q.w)});
  }
  return boxes;
}

std::vector<vBoxVolume> Boxes() {
  std::vector<vBoxVolume> boxes;
  for (std::size_t i = 0; i < Tuples<float>().size(); ++i)
    boxes.emplace_back(PointOf(Tuple(i)), PointOf(Tuple(i * 7 + 3)));
  return boxes;
}

void ConeClassification(Digest& digest) {
  const std::vector<vNormalCone> cones = Cones();
  for (std::size_t e = 0; e < Tuples<float>().size(); e += 7) {
    for (std::size_t start : {0, 1}) {
      std::vector<std::uint8_t> backFacing(cones.size(), 0xA5);
      QTR::ClassifyCones(PointOf(Tuple(e)), cones.data() + start, cones.size() - 2 * start, backFacing.data() + start);
      for (std::uint8_t b : backFacing) digest.Add(std::uint64_t{b});
    }
  }
}

void OrientedBoxClassification(Digest& digest) {
  const std::vector<vOrientedBox> boxes = OrientedBoxes();
  const auto& matrices = Matrices<float>();
  for (std::size_t m = 0; m < matrices.size(); m += 3) {
    for (QTR::EDepthRange range : kRanges) {
      const vFrustum frustum = vFrustum::FromViewProjection(matrices[m], range);
      for (std::size_t start : {0, 1}) {
        std::vector<std::uint8_t> classes(boxes.size(), 0xA5);
        QTR::ClassifyOrientedBoxes(frustum, boxes.data() + start, boxes.size() - 2 * start, classes.data() + start);
        for (std::uint8_t c : classes) digest.Add(std::uint64_t{c});
      }
    }
  }
}

void BoxScreenBounds(Digest& digest) {
  const QTR::vViewport viewport{10, 20, 1920, 1080};
  const std::vector<vBoxVolume> boxes = Boxes();
  const auto& matrices = Matrices<float>();
  for (std::size_t m = 0; m < matrices.size(); m += 3) {
    for (QTR::EDepthRange range : kRanges) {
      for (std::size_t start : {0, 1}) {
        const std::size_t n = boxes.size() - 2 * start;
        std::vector<QTR::vScreenBounds> out(boxes.size(), QTR::vScreenBounds{-1, -1, -1, -1, -1});
        std::vector<std::uint8_t> reachesEye(boxes.size(), 0xA5);
        QTR::ProjectBounds(boxes.data() + start, n, matrices[m], viewport, range, out.data() + start,
                           reachesEye.data() + start);
        for (const QTR::vScreenBounds& b : out) digest.Add(b.x0), digest.Add(b.y0), digest.Add(b.x1), digest.Add(b.y1);
        for (const QTR::vScreenBounds& b : out) digest.Add(b.depth);
        for (std::uint8_t r : reachesEye) digest.Add(std::uint64_t{r});
      }
    }
  }
}

void BoxOfTransformedPoints(Digest& digest) {
  std::vector<vPoint3f> points;
  for (std::size_t i = 0; i < Tuples<float>().size(); ++i) points.push_back(PointOf(Tuple(i)));
  for (const auto& M : Matrices<float>()) {
    // Every count up to 17 from the start (heads and tails of every width),
    // then the whole array.
    for (std::size_t n = 0; n <= 17 && n <= points.size(); ++n) {
      vBoxVolume box;
      vBoxVolume::FromPoints(box, M, points.data(), n);
      digest.Add(box.center), digest.Add(box.dimensions);
    }
    vBoxVolume box;
    vBoxVolume::FromPoints(box, M, points.data() + 1, points.size() - 1);
    digest.Add(box.center), digest.Add(box.dimensions);
  }
}

const DigestEntry kCullingDigests[] = {
    {"Culling.ClassifyCones", ConeClassification},
    {"Culling.ClassifyOrientedBoxes", OrientedBoxClassification},
    {"Culling.ProjectBoundsBoxes", BoxScreenBounds},
    {"Culling.BoxOfTransformedPoints", BoxOfTransformedPoints},
};
OSTREL_GOLDEN_DIGESTS(kCullingDigests);

}  // namespace
}  // namespace ostrel_golden
