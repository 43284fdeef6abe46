/*
 * Casts one ray through a pixel into the world boxes, then into a mesh built for the box it hits,
 * and reports the result as text and as SVG. Pick fills a PickResult in stages, ray, box, then
 * triangle, and returns early when there is no ray or no box, so haveRay, hitBox and hitTriangle
 * say which other fields mean something. SamePick, PrintPick and DrawPickOnMap go by those flags.
 * The batch answers are compared bit for bit with loops over the single queries, which therefore
 * have to break ties in the same way.
 */
#include "Picking.h"

#include <chrono>
#include <cstring>
#include <limits>
#include <string>

#include "SvgText.h"

namespace ostrel_demo {
namespace {

// The upper limit of t in the queries here: a hit counts however far along the ray it lies, even
// past kFarDistance.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr const char* kPickColour = "#c4233a";

// Seconds per call of `query`, the fastest of `repetitions` runs of `calls`
// calls each: one call of the cheap queries is below the clock's grain.
template <typename Query>
double BestSecondsPerCall(int repetitions, int calls, Query query) {
  // Zero stands for "no run yet", so the first run always replaces it; with no repetitions the
  // result stays 0. `calls` divides the time and must be above zero: 1000 calls in 50 us give 50
  // ns a call.
  double best = 0;
  for (int r = 0; r < repetitions; ++r) {
    const auto start = std::chrono::steady_clock::now();
    for (int c = 0; c < calls; ++c) query();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / calls;
    if (best == 0.0 || seconds < best) best = seconds;
  }
  return best;
}

// Stricter than ==, which holds 0.0 and -0.0 equal, yet a NaN matches a NaN of the same bits,
// which == would deny.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameHit(const QTR::vTRayHit<float>& a, const QTR::vTRayHit<float>& b) {
  return a.index == b.index && SameBits(a.t, b.t) && SameBits(a.u, b.u) && SameBits(a.v, b.v);
}

// The nearest box by the single query, one box at a time; the lowest index
// among equal t, as ClosestBox promises.
bool OneBoxAtATime(const QTR::vRayf& ray, const std::vector<QTR::vBoxVolume>& boxes, QTR::vTRayHit<float>& hit) {
  bool found = false;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    float t;
    // `found` is tested first because hit.t means nothing until a box was hit. The strict < keeps
    // the earlier box on a tie: with t = 5, 3, 3 the answer is index 1.
    if (QTR::Intersect(ray, boxes[i], 0.0f, kInfinity, t) && (!found || t < hit.t)) {
      // u and v have no use for a box, but SameHit compares them too, so they must be the same
      // zeros that the batch query gives.
      hit = {i, t, 0.0f, 0.0f};
      found = true;
    }
  }
  return found;
}

// The triangle counterpart of OneBoxAtATime. A ray through an edge shared by two triangles can
// meet both at the same t; the strict < then keeps the lower index.
bool OneTriangleAtATime(const QTR::vRayf& ray, const PickResult& pick, QTR::vTRayHit<float>& hit) {
  bool found = false;
  for (std::size_t i = 0; i < pick.indices.size() / 3; ++i) {
    QTR::vTRayHit<float> one;
    const std::uint32_t* v = &pick.indices[3 * i];
    if (QTR::IntersectTriangle(ray, pick.vertices[v[0]], pick.vertices[v[1]], pick.vertices[v[2]], 0.0f, kInfinity,
                               one) &&
        (!found || one.t < hit.t)) {
      hit = one;
      // The single query sees three vertices and not their place in the mesh, so the triangle's
      // number is filled in here.
      hit.index = i;
      found = true;
    }
  }
  return found;
}

// Every argument travels as a double, so `format` may hold only floating-point conversions, at
// most three; callers cast an index and print it with %.0f. Text beyond 159 characters is cut off.
std::string Format(const char* format, double a, double b = 0, double c = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// The hit box is a few pixels across on the map: the same from above,
// magnified, in a square below the note, with a leader to the ring.
void CloseUp(std::FILE* file, const PickResult& pick, double left, double top) {
  constexpr double kSide = 190.0;
  const QTR::vRayf& r = pick.ray;
  const QTR::vTPoint3<float> c = pick.hitBoxVolume.getCenter(), h = pick.hitBoxVolume.getDimensions();
  // Three times the larger half size makes the box's longer side two thirds of the square. Half
  // sizes 4 and 2 give a span of 12, so 190 / 12 = 15.8 pixels a unit and a box about 127 pixels
  // wide. The floor of 8 units stops a tiny box from being blown up to that size, and keeps the
  // division below away from zero.
  const double span = std::fmax(3.0 * std::fmax(h.x, h.y), 8.0);  // world units across the square
  const double scale = kSide / span, midX = left + kSide / 2.0, midY = top + kSide / 2.0;
  auto x = [&](double wx) { return midX + (wx - c.x) * scale; };
  // World y grows upwards and SVG y downwards, hence the minus; the box's centre lands in the
  // middle of the square.
  auto y = [&](double wy) { return midY - (wy - c.y) * scale; };
  std::fprintf(
      file, "<clipPath id=\"pick-close-up\"><rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\"/></clipPath>\n",
      left, top, kSide, kSide);
  std::fprintf(file, "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"white\" stroke=\"%s\"/>\n",
               left, top, kSide, kSide, kPickColour);
  // The ray's ends can lie outside the square; the clip cuts them at its border. The group is
  // closed before the label, which is not clipped.
  std::fprintf(file, "<g clip-path=\"url(#pick-close-up)\">\n");
  std::fprintf(file,
               "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" fill=\"#2e9d4a\" fill-opacity=\"0.35\" "
               "stroke=\"#111\" stroke-width=\"1.5\"/>\n",
               x(c.x - h.x), y(c.y + h.y), 2.0 * h.x * scale, 2.0 * h.y * scale);
  // The direction has unit length, so these are points one span before and one span after the box
  // hit. The solid line ends and the dashed one starts at p, the mesh hit if there is one.
  const QTR::vTPoint3<float> o = r.At(pick.box.t - static_cast<float>(span)),
                             p = r.At(pick.hitTriangle ? pick.triangle.t : pick.box.t),
                             beyond = r.At(pick.box.t + static_cast<float>(span));
  std::fprintf(file, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"%s\" stroke-width=\"2.5\"/>\n",
               x(o.x), y(o.y), x(p.x), y(p.y), kPickColour);
  std::fprintf(file,
               "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"%s\" stroke-width=\"1.5\" "
               "stroke-dasharray=\"5 4\" stroke-opacity=\"0.7\"/>\n",
               x(p.x), y(p.y), x(beyond.x), y(beyond.y), kPickColour);
  std::fprintf(file, "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"4\" fill=\"#111\" stroke=\"white\"/>\n", x(p.x), y(p.y));
  std::fprintf(file, "</g>\n");
  SvgLabel(file, left + 6.0, top + kSide - 8.0, Format("close-up, %.0f units across", span), "start",
           "fill=\"#c4233a\"");
}

}  // namespace

// Makes 6 faces of 5 x 5 vertices and 4 x 4 x 2 triangles: 150 vertices, 192 triangles, 576
// indices. Faces come in the order -x, +x, -y, +y, -z, +z with 32 triangles each, so triangle 170
// lies on +z (160 to 191). What the two vectors held before is dropped.
void BuildBoxMesh(const QTR::vBoxVolume& box, std::vector<QTR::vTPoint3<float>>& vertices,
                  std::vector<std::uint32_t>& indices) {
  const QTR::vTPoint3<float> c = box.getCenter(), h = box.getDimensions();
  vertices.clear();
  indices.clear();
  // Each face has normal sign * axis a; its grid's i and j run along axes b
  // and d with b x d = that normal, so that the squares below are
  // counter-clockwise seen from outside.
  for (int a = 0; a < 3; ++a)
    for (int sign = -1; sign <= 1; sign += 2) {
      // Swapping b and d turns the normal round. For a = 2, sign = 1 they are x and y, and x cross
      // y is +z; for sign = -1 they are y and x, giving -z.
      const int b = sign > 0 ? (a + 1) % 3 : (a + 2) % 3, d = sign > 0 ? (a + 2) % 3 : (a + 1) % 3;
      // Each face adds its own vertices, also along shared edges, so its indices start from the
      // count so far.
      const auto first = static_cast<std::uint32_t>(vertices.size());
      for (int j = 0; j <= kMeshGrid; ++j)
        for (int i = 0; i <= kMeshGrid; ++i) {
          // Grid steps of 2 / kMeshGrid are exact, so every face computes a
          // shared edge's vertices to the same bits.
          float p[3];
          p[a] = static_cast<float>(sign);
          p[b] = -1.0f + 2.0f * static_cast<float>(i) / kMeshGrid;
          p[d] = -1.0f + 2.0f * static_cast<float>(j) / kMeshGrid;
          vertices.emplace_back(c.x + h.x * p[0], c.y + h.y * p[1], c.z + h.z * p[2]);
        }
      for (int j = 0; j < kMeshGrid; ++j)
        for (int i = 0; i < kMeshGrid; ++i) {
          // Rows are kMeshGrid + 1 = 5 vertices long. In the second face (first = 25), j = 1 and i
          // = 2 give v00 = 32, v10 = 33, v01 = 37 and v11 = 38.
          const std::uint32_t v00 = first + static_cast<std::uint32_t>(j * (kMeshGrid + 1) + i);
          const std::uint32_t v10 = v00 + 1, v01 = v00 + kMeshGrid + 1, v11 = v01 + 1;
          // Both triangles share the diagonal v00 to v11 and run the same way round; reversing one
          // would make it face inwards.
          indices.insert(indices.end(), {v00, v10, v11, v00, v11, v01});
        }
    }
}

// Without a ray, everything after haveRay keeps its default, `agrees` included, which then stays
// false.
PickResult Pick(const Frustum& frustum, const std::vector<QTR::vBoxVolume>& worldBoxes, float x, float y,
                int repetitions) {
  PickResult pick;
  pick.x = x;
  pick.y = y;
  pick.boxCount = worldBoxes.size();
  const QTR::vViewport viewport{0.0f, 0.0f, kViewWidth, kViewHeight};
  // In double, from the double view-projection the frustum came from, then
  // rounded once to the float ray the batch queries take.
  QTR::vRayd ray;
  pick.haveRay = QTR::PickRay(ray, static_cast<double>(x), static_cast<double>(y), frustum.viewProjection, viewport,
                              QTR::eMinusOneToOne);
  if (!pick.haveRay) return pick;
  pick.ray.origin = QTR::vTPoint3<float>(ray.origin);
  pick.ray.direction = QTR::vTVector3<float>(static_cast<float>(ray.direction.x), static_cast<float>(ray.direction.y),
                                             static_cast<float>(ray.direction.z));
  // The timed calls write to a local, so the ray used below stays the one computed above.
  pick.pickRaySeconds = BestSecondsPerCall(repetitions, 1000, [&] {
    QTR::vRayd again;
    QTR::PickRay(again, static_cast<double>(x), static_cast<double>(y), frustum.viewProjection, viewport,
                 QTR::eMinusOneToOne);
  });

  const QTR::vRayf& r = pick.ray;
  pick.hitBox = QTR::ClosestBox(r, worldBoxes.data(), worldBoxes.size(), 0.0f, kInfinity, pick.box);
  // Ten calls a run instead of 1000, since each goes over all the boxes.
  pick.closestBoxSeconds = BestSecondsPerCall(repetitions, 10, [&] {
    QTR::vTRayHit<float> again;
    QTR::ClosestBox(r, worldBoxes.data(), worldBoxes.size(), 0.0f, kInfinity, again);
  });
  QTR::vTRayHit<float> single{};
  const bool singleBox = OneBoxAtATime(r, worldBoxes, single);
  // Both ways missing counts as agreement too; the hits are compared only when there are hits.
  pick.agrees = singleBox == pick.hitBox && (!singleBox || SameHit(single, pick.box));
  if (!pick.hitBox) return pick;

  pick.hitBoxVolume = worldBoxes[pick.box.index];
  BuildBoxMesh(pick.hitBoxVolume, pick.vertices, pick.indices);
  const std::size_t triangles = pick.indices.size() / 3;
  // Asked over the whole mesh from t = 0, not from the box's t: the two values come from different
  // computations and may differ by rounding, so a start at the box hit could lose the entry face.
  pick.hitTriangle =
      QTR::ClosestTriangle(r, pick.vertices.data(), pick.indices.data(), triangles, 0.0f, kInfinity, pick.triangle);
  pick.closestTriangleSeconds = BestSecondsPerCall(repetitions, 1000, [&] {
    QTR::vTRayHit<float> again;
    QTR::ClosestTriangle(r, pick.vertices.data(), pick.indices.data(), triangles, 0.0f, kInfinity, again);
  });
  const bool singleTriangle = OneTriangleAtATime(r, pick, single);
  // Keeps the box verdict: one disagreement at either stage leaves `agrees` false.
  pick.agrees =
      pick.agrees && singleTriangle == pick.hitTriangle && (!singleTriangle || SameHit(single, pick.triangle));
  return pick;
}

// The flags must match first; a hit is then compared only if it was found, as its fields mean
// nothing otherwise. Timings, `agrees`, the pixel and the box count play no part.
bool SamePick(const PickResult& a, const PickResult& b) {
  const auto sameRay = [](const QTR::vRayf& p, const QTR::vRayf& q) {
    return SameBits(p.origin.x, q.origin.x) && SameBits(p.origin.y, q.origin.y) && SameBits(p.origin.z, q.origin.z) &&
           SameBits(p.direction.x, q.direction.x) && SameBits(p.direction.y, q.direction.y) &&
           SameBits(p.direction.z, q.direction.z);
  };
  return a.haveRay == b.haveRay && a.hitBox == b.hitBox && a.hitTriangle == b.hitTriangle &&
         (!a.haveRay || sameRay(a.ray, b.ray)) && (!a.hitBox || SameHit(a.box, b.box)) &&
         (!a.hitTriangle || SameHit(a.triangle, b.triangle));
}

void PrintPick(const PickResult& pick, const char* kernelsInUse) {
  std::printf("\nPicking: what is under pixel (%g, %g) of the %gx%g view\n", pick.x, pick.y, kViewWidth, kViewHeight);
  if (!pick.haveRay) {
    std::printf("  PickRay refused the view-projection (singular or not finite): nothing to pick.\n");
    return;
  }
  const QTR::vRayf& r = pick.ray;
  std::printf(
      "  PickRay turns the pixel into a ray from the near plane through it: origin (%.3f, %.3f, %.3f),\n"
      "  unit direction (%.4f, %.4f, %.4f), so t is the distance from the near plane in world units.\n",
      r.origin.x, r.origin.y, r.origin.z, r.direction.x, r.direction.y, r.direction.z);
  if (!pick.hitBox) {
    std::printf("  ClosestBox over the %zu world boxes: the ray meets none of them (try another --pick).\n",
                pick.boxCount);
  } else {
    const QTR::vTPoint3<float> c = pick.hitBoxVolume.getCenter();
    std::printf(
        "  ClosestBox over the %zu world boxes: the nearest hit is box %zu at t = %.4f (centre (%.1f, %.1f, %.1f)).\n",
        pick.boxCount, pick.box.index, pick.box.t, c.x, c.y, c.z);
    // Without a triangle hit this point has no meaning; only the first branch prints it.
    const QTR::vTPoint3<float> p = r.At(pick.triangle.t);
    if (pick.hitTriangle)
      std::printf(
          "  Inside it, a cube mesh filling the box (%zu triangles): ClosestTriangle finds triangle %zu at t = %.4f,\n"
          "  barycentrics u = %.4f, v = %.4f (weights of its vertices 1 and 2), the point (%.3f, %.3f, %.3f).\n",
          pick.indices.size() / 3, pick.triangle.index, pick.triangle.t, pick.triangle.u, pick.triangle.v, p.x, p.y,
          p.z);
    else
      std::printf(
          "  Inside it, ClosestTriangle finds no triangle of the cube mesh filling the box: a closed mesh\n"
          "  should never let a ray through.\n");
  }
  // Seconds times 1e9 are nanoseconds, times 1e6 microseconds: 0.00025 s over 100000 boxes prints
  // as 250.0 us and 2.50 ns a box. An empty scene divides by 1 instead of 0.
  std::printf(
      "  Time per call (%s kernels, fastest of the repetitions): PickRay %.0f ns, ClosestBox over all\n"
      "  %zu boxes %.1f us (%.2f ns a box)",
      kernelsInUse, pick.pickRaySeconds * 1e9, pick.boxCount, pick.closestBoxSeconds * 1e6,
      pick.closestBoxSeconds * 1e9 / static_cast<double>(pick.boxCount ? pick.boxCount : 1));
  if (pick.hitBox)
    std::printf(", ClosestTriangle over the mesh %.0f ns.\n", pick.closestTriangleSeconds * 1e9);
  else
    std::printf(".\n");
  // After a miss only the box queries were compared, so the sentence names Intersect alone.
  const char* what = pick.hitBox ? "nearest box and triangle" : "miss";
  const char* verdict = pick.agrees ? (pick.hitBox ? "agree with" : "agrees with") : "DISAGREE(S) with";
  std::printf("  Check: the %s %s the one-at-a-time queries (Intersect%s).\n", what, verdict,
              pick.hitBox ? ", IntersectTriangle" : "");
}

// Later SVG elements cover earlier ones, so the order of the calls below is the stacking order.
void DrawPickOnMap(std::FILE* file, const PickResult& pick, double (*toX)(double), double (*toY)(double), double noteX,
                   double noteY, double noteWidth) {
  if (!pick.haveRay) return;
  const QTR::vRayf& r = pick.ray;
  // With no hit the solid line runs all the way to kFarDistance and no dashed part is drawn.
  const float end = pick.hitBox ? pick.box.t : static_cast<float>(kFarDistance);
  const QTR::vTPoint3<float> o = r.origin, hit = r.At(end), far = r.At(static_cast<float>(kFarDistance));
  if (pick.hitBox)  // beyond the hit, dashed: where the ray would have gone on
    std::fprintf(file,
                 "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"%s\" stroke-width=\"1.5\" "
                 "stroke-dasharray=\"5 4\" stroke-opacity=\"0.7\"/>\n",
                 toX(hit.x), toY(hit.y), toX(far.x), toY(far.y), kPickColour);
  std::fprintf(file, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"%s\" stroke-width=\"2.5\"/>\n",
               toX(o.x), toY(o.y), toX(hit.x), toY(hit.y), kPickColour);
  std::string note[2];
  if (pick.hitBox) {
    // A box is a few pixels across here: outlined, ringed, its hit point dotted.
    const QTR::vTPoint3<float> c = pick.hitBoxVolume.getCenter(), h = pick.hitBoxVolume.getDimensions();
    // SVG wants the top left corner and sizes that aren't negative, so toX must grow with world x
    // and toY must fall as world y grows.
    std::fprintf(file,
                 "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" fill=\"none\" stroke=\"#111\" "
                 "stroke-width=\"1.5\"/>\n",
                 toX(c.x - h.x), toY(c.y + h.y), toX(c.x + h.x) - toX(c.x - h.x), toY(c.y - h.y) - toY(c.y + h.y));
    std::fprintf(file, "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"11\" fill=\"none\" stroke=\"%s\" stroke-width=\"2\"/>\n",
                 toX(c.x), toY(c.y), kPickColour);
    // Falls back to the point where the ray enters the box if the mesh gave no hit.
    const QTR::vTPoint3<float> p = pick.hitTriangle ? r.At(pick.triangle.t) : hit;
    std::fprintf(file, "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"3\" fill=\"#111\" stroke=\"white\"/>\n", toX(p.x),
                 toY(p.y));
    note[0] = Format("Pick of pixel (%g, %g): the red ray hits box %.0f,", pick.x, pick.y,
                     static_cast<double>(pick.box.index));
    note[1] = pick.hitTriangle ? Format("ringed, at t = %.1f; triangle %.0f of its mesh at the dot.", pick.box.t,
                                        static_cast<double>(pick.triangle.index))
                               : Format("ringed, at t = %.1f.", pick.box.t);
  } else {
    note[0] = Format("Pick of pixel (%g, %g): the red ray", pick.x, pick.y);
    note[1] = "meets no box before the far plane.";
  }
  // The ground comes before the labels, or it would veil them.
  std::fprintf(file, "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"42\" fill=\"white\" fill-opacity=\"0.9\"/>\n",
               noteX, noteY, noteWidth);
  // Needs a box hit, as it reads hitBoxVolume and box.t. The ground is 42 high, so 50 leaves a gap
  // of 8 under it.
  if (pick.hitBox) CloseUp(file, pick, noteX, noteY + 50.0);
  SvgLabel(file, noteX + 8.0, noteY + 16.0, note[0], "start", "fill=\"#c4233a\"");
  SvgLabel(file, noteX + 8.0, noteY + 34.0, note[1], "start", "fill=\"#c4233a\"");
}

}  // namespace ostrel_demo
