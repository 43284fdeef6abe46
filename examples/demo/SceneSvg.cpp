#include "SceneSvg.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ostrel_demo {
namespace {

constexpr double kCanvas = 800.0;       // square drawing area, in pixels
constexpr double kLegendHeight = 96.0;  // below the drawing
constexpr double kWorldHalfWidth = kGroundHalfWidth + 60.0;
constexpr std::size_t kMaxDrawnBoxes = 4000;  // beyond it a regular sample is drawn

double ToX(double x) { return (x + kWorldHalfWidth) / (2.0 * kWorldHalfWidth) * kCanvas; }
double ToY(double y) { return (kWorldHalfWidth - y) / (2.0 * kWorldHalfWidth) * kCanvas; }
double ToLength(double length) { return length / (2.0 * kWorldHalfWidth) * kCanvas; }

const char* Colour(Visibility v) {
  switch (v) {
    case Visibility::kVisible:
      return "#2e9d4a";
    case Visibility::kIntersecting:
      return "#f09a1a";
    case Visibility::kCulled:
      break;
  }
  return "#b8bcc4";
}

void Boxes(std::FILE* file, const PipelineOutput& run, std::size_t stride, Visibility which) {
  for (std::size_t i = 0; i < run.worldBox.size(); i += stride) {
    if (run.boxVisibility[i] != which) continue;
    const QTR::vTPoint3<float> c = run.worldBox[i].getCenter(), h = run.worldBox[i].getDimensions();
    std::fprintf(file, "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\"/>\n", ToX(c.x - h.x), ToY(c.y + h.y),
                 ToLength(2.0 * h.x), ToLength(2.0 * h.y));
  }
}

void Legend(std::FILE* file, std::size_t drawn, std::size_t total, std::size_t stride) {
  const double top = kCanvas + 14.0;
  const char* names[] = {"visible", "intersecting the frustum's boundary", "culled"};
  const Visibility kinds[] = {Visibility::kVisible, Visibility::kIntersecting, Visibility::kCulled};
  for (int k = 0; k < 3; ++k) {
    const double x = 16.0 + 250.0 * k;
    std::fprintf(file, "<rect x=\"%.0f\" y=\"%.0f\" width=\"14\" height=\"14\" fill=\"%s\"/>\n", x, top,
                 Colour(kinds[k]));
    std::fprintf(file, "<text x=\"%.0f\" y=\"%.0f\">%s</text>\n", x + 20.0, top + 12.0, names[k]);
  }
  if (stride > 1) {
    std::fprintf(file, "<text x=\"16\" y=\"%.0f\">Sample: every %zu%s box is drawn, %zu of %zu.</text>\n", top + 36.0,
                 stride,
                 stride == 2   ? "nd"
                 : stride == 3 ? "rd"
                               : "th",
                 drawn, total);
  } else {
    std::fprintf(file, "<text x=\"16\" y=\"%.0f\">All %zu boxes are drawn.</text>\n", top + 36.0, total);
  }
  std::fprintf(file,
               "<text x=\"16\" y=\"%.0f\">Seen from above; the blue outline is the view frustum, the dot the eye. "
               "Culled boxes inside it lie above or below the view.</text>\n",
               top + 58.0);
}

}  // namespace

bool WriteSceneSvg(const std::string& path, const Frustum& frustum, const PipelineOutput& run, std::string& problem) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) {
    problem = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  const std::size_t total = run.worldBox.size();
  const std::size_t stride = total > kMaxDrawnBoxes ? (total + kMaxDrawnBoxes - 1) / kMaxDrawnBoxes : 1;
  const std::size_t drawn = (total + stride - 1) / stride;

  std::fprintf(file,
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\" "
               "font-family=\"sans-serif\" font-size=\"13\">\n",
               kCanvas, kCanvas + kLegendHeight, kCanvas, kCanvas + kLegendHeight);
  std::fprintf(file, "<title>OstrelMath demo scene from above</title>\n");
  std::fprintf(file, "<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n");
  std::fprintf(file, "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" fill=\"#f4f5f7\"/>\n",
               ToX(-kGroundHalfWidth), ToY(kGroundHalfWidth), ToLength(2.0 * kGroundHalfWidth),
               ToLength(2.0 * kGroundHalfWidth));
  // Culled first, visible last, so that the boxes that count stay on top.
  const Visibility order[] = {Visibility::kCulled, Visibility::kIntersecting, Visibility::kVisible};
  for (Visibility v : order) {
    std::fprintf(file, "<g fill=\"%s\" fill-opacity=\"0.85\">\n", Colour(v));
    Boxes(file, run, stride, v);
    std::fprintf(file, "</g>\n");
  }
  // From above the frustum is the hull of its near and far bottom edges.
  const QTR::vTPoint3<double>* c = frustum.corners.data();
  std::fprintf(file,
               "<polygon points=\"%.2f,%.2f %.2f,%.2f %.2f,%.2f %.2f,%.2f\" fill=\"none\" stroke=\"#2360c4\" "
               "stroke-width=\"2\"/>\n",
               ToX(c[0].x), ToY(c[0].y), ToX(c[1].x), ToY(c[1].y), ToX(c[5].x), ToY(c[5].y), ToX(c[4].x), ToY(c[4].y));
  std::fprintf(file, "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"4\" fill=\"#2360c4\"/>\n", ToX(frustum.eye.x),
               ToY(frustum.eye.y));
  Legend(file, drawn, total, stride);
  std::fprintf(file, "</svg>\n");
  const bool ok = std::ferror(file) == 0;
  if (std::fclose(file) != 0 || !ok) {
    problem = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace ostrel_demo
