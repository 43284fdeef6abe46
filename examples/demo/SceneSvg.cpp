/*
 * Draws the classified boxes, seen from above, with the camera's frustum, a column of normals and
 * a legend into one SVG file. WriteSceneSvg drives it: it picks a sampling stride, lays out the
 * legend to learn the picture's height, then writes the elements from back to front, since later
 * SVG elements cover earlier ones. The map parts share one world-to-picture mapping, ToX, ToY and
 * ToLength. CanWriteSvg is a separate check that a caller can make beforehand without touching the
 * target.
 */
#include "SceneSvg.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "NormalFigure.h"
#include "SvgText.h"

namespace ostrel_demo {
namespace {

// The picture: the culling map on the left, the normals and the near plane
// on the right, the legend and the caption below both.
constexpr double kWidth = 1240.0;
constexpr double kMargin = 16.0;                                 // around everything
constexpr double kMapLeft = 64.0, kMapTop = 44.0, kMap = 720.0;  // room for the axes' labels
constexpr double kMapBottom = kMapTop + kMap, kMapRight = kMapLeft + kMap;
// With the map ending at x = 784, the column starts at 832 and is 392 wide.
constexpr double kColumnLeft = kMapRight + 48.0, kColumnWidth = kWidth - kMargin - kColumnLeft;
// The 60 units beyond the ground make room for the eye, which stands at y = -450, and for the far
// plane's corners at about x = -404 and 404.
constexpr double kWorldHalfWidth = kGroundHalfWidth + 60.0;
constexpr std::size_t kMaxDrawnBoxes = 4000;  // beyond it a regular sample is drawn

// The legend and caption below the drawing.
constexpr double kFontSize = kSvgFontSize;
constexpr double kSwatch = 14.0;    // side of a colour square
constexpr double kSwatchGap = 6.0;  // square to its text
constexpr double kItemGap = 28.0;   // one legend entry to the next
constexpr double kLegendRowHeight = 24.0;
constexpr double kCaptionLineHeight = 18.0;
constexpr const char* kFrustumColour = "#2360c4";

// World 0 lands at 64 + 360 = 424, the middle of the map.
double ToX(double x) { return kMapLeft + (x + kWorldHalfWidth) / (2.0 * kWorldHalfWidth) * kMap; }
// Flipped, because y grows downwards in SVG: world y = 400 lands near 91, close to the map's top
// at 44.
double ToY(double y) { return kMapTop + (kWorldHalfWidth - y) / (2.0 * kWorldHalfWidth) * kMap; }
// For extents only, as it adds no offset: 100 units become about 78.3.
double ToLength(double length) { return length / (2.0 * kWorldHalfWidth) * kMap; }

// The culled colour is also the answer for a value outside the enumeration. Without a default
// label, compilers can warn when a new enumerator is not handled.
const char* Colour(FrustumClass v) {
  switch (v) {
    case FrustumClass::kInside:
      return "#2e9d4a";
    case FrustumClass::kIntersecting:
      return "#f09a1a";
    case FrustumClass::kCulled:
      break;
  }
  return "#b8bcc4";
}

// These strings go into the SVG unescaped and are measured for the legend's layout, so they must
// stay free of & and <.
const char* Name(FrustumClass v) {
  switch (v) {
    case FrustumClass::kInside:
      return "inside the frustum";
    case FrustumClass::kIntersecting:
      return "intersecting the frustum's boundary";
    case FrustumClass::kCulled:
      break;
  }
  return "culled";
}

// Writes the rectangles of one class; the caller's group supplies the colour. The stride counts
// box indices before the class is tested, so the calls for the three classes together draw one and
// the same sample. It must be at least 1 or the loop does not end, and classes needs an entry for
// each box.
void Boxes(std::FILE* file, const std::vector<QTR::vBoxVolume>& boxes, const std::vector<FrustumClass>& classes,
           std::size_t stride, FrustumClass which) {
  for (std::size_t i = 0; i < boxes.size(); i += stride) {
    if (classes[i] != which) continue;
    // h holds half extents, hence the doubled lengths below. The rectangle's top left corner is at
    // c.y + h.y because world y points up.
    const QTR::vTPoint3<float> c = boxes[i].getCenter(), h = boxes[i].getDimensions();
    std::fprintf(file, "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\"/>\n", ToX(c.x - h.x), ToY(c.y + h.y),
                 ToLength(2.0 * h.x), ToLength(2.0 * h.y));
  }
}

// %g drops trailing zeros, so 700.0 prints as 700; it keeps six significant digits, which fits the
// buffer with room to spare.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The map's frame, its axes with a tick every 200 units, a scale bar, and the
// frustum with its eye and far plane named.
void MapFrame(std::FILE* file, const Frustum& frustum) {
  SvgLabel(file, kMapLeft, kMapTop - 16.0, "Frustum culling: the scene seen from above (z is up, towards you)", "start",
           "font-weight=\"bold\"");
  std::fprintf(file, "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"none\" stroke=\"#c4c8cf\"/>\n",
               kMapLeft, kMapTop, kMap, kMap);
  // Ticks fall at -400, -200, 0, 200 and 400. These steps are exact in a double, so the comparison
  // does include the last one.
  for (double t = -kGroundHalfWidth; t <= kGroundHalfWidth; t += 200.0) {
    std::fprintf(file, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#4a4f57\"/>\n", ToX(t),
                 kMapBottom, ToX(t), kMapBottom + 5.0);
    SvgLabel(file, ToX(t), kMapBottom + 19.0, Number(t), "middle");
    std::fprintf(file, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#4a4f57\"/>\n", kMapLeft - 5.0,
                 ToY(t), kMapLeft, ToY(t));
    SvgLabel(file, kMapLeft - 8.0, ToY(t) + 4.5, Number(t), "end");
  }
  SvgLabel(file, kMapRight, kMapBottom + 36.0, "x, world units", "end");
  SvgLabel(file, kMapLeft - 8.0, kMapTop + 14.0, "y", "end");
  // A scale bar of 100 units in the top right corner, on a white ground.
  const double barRight = kMapRight - 14.0, barLeft = barRight - ToLength(100.0), barY = kMapTop + 30.0;
  std::fprintf(file, "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"34\" fill=\"white\" fill-opacity=\"0.9\"/>\n",
               barLeft - 8.0, kMapTop + 6.0, barRight - barLeft + 16.0);
  std::fprintf(file, "<path d=\"M%.1f,%.1f v6 h%.1f v-6\" fill=\"none\" stroke=\"#333\" stroke-width=\"2\"/>\n",
               barLeft, barY - 6.0, barRight - barLeft);
  SvgLabel(file, (barLeft + barRight) / 2.0, barY - 10.0, "100 units", "middle");
  // From above the frustum is the hull of its near and far bottom edges.
  const QTR::vTPoint3<double>* c = frustum.corners.data();
  // The corners run near left, near right, far right, far left; in the order 0, 1, 4, 5 the
  // outline would cross itself. The near edge is about 1.15 units wide, less than a pixel here, so
  // the shape looks like a triangle.
  std::fprintf(file,
               "<polygon points=\"%.2f,%.2f %.2f,%.2f %.2f,%.2f %.2f,%.2f\" fill=\"none\" stroke=\"%s\" "
               "stroke-width=\"2\"/>\n",
               ToX(c[0].x), ToY(c[0].y), ToX(c[1].x), ToY(c[1].y), ToX(c[5].x), ToY(c[5].y), ToX(c[4].x), ToY(c[4].y),
               kFrustumColour);
  std::fprintf(file, "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"4\" fill=\"%s\"/>\n", ToX(frustum.eye.x), ToY(frustum.eye.y),
               kFrustumColour);
  SvgLabel(file, ToX(frustum.eye.x) + 10.0, ToY(frustum.eye.y) + 4.5, "eye: near plane 1 unit ahead (right)");
  SvgLabel(file, (ToX(c[4].x) + ToX(c[5].x)) / 2.0, ToY(c[4].y) - 8.0,
           "far plane, " + Number(kFarDistance) + " units ahead", "middle", "fill=\"#2360c4\"");
}

// Where the legend's entries and the caption's lines go, worked out before
// anything is written, so that the picture's height fits them.
struct LegendEntry {
  FrustumClass kind;
  double x, y;  // the swatch's top left corner
};
struct CaptionLine {
  std::string text;
  // SVG places text by its baseline, not by its top.
  double baseline;
};
struct LegendLayout {
  std::vector<LegendEntry> entries;
  std::vector<CaptionLine> caption;
  double height = 0;  // of the picture, legend and caption included
};

// The last two digits are checked first because 11 to 13 take "th": 21 gives 21st, but 111 gives
// 111th.
std::string Ordinal(std::size_t n) {
  const std::size_t lastTwo = n % 100, last = n % 10;
  const char* suffix = lastTwo >= 11 && lastTwo <= 13 ? "th"
                       : last == 1                    ? "st"
                       : last == 2                    ? "nd"
                       : last == 3                    ? "rd"
                                                      : "th";
  return std::to_string(n) + suffix;
}

// Places the legend's entries from left to right and the wrapped caption under them. It writes
// nothing, since the height it returns is needed in the root element, ahead of everything else.
LegendLayout LayOutLegend(std::size_t drawn, std::size_t total, std::size_t stride) {
  LegendLayout layout;
  const double right = kWidth - kMargin;
  double x = kMargin, y = kMapBottom + 52.0;
  for (FrustumClass kind : {FrustumClass::kInside, FrustumClass::kIntersecting, FrustumClass::kCulled}) {
    const double width = kSwatch + kSwatchGap + EstimatedTextWidth(Name(kind), kFontSize);
    // The test on x keeps the first entry of a row in place even if it is too wide; otherwise an
    // empty row would be left above it.
    if (x > kMargin && x + width > right) {  // next row
      x = kMargin;
      y += kLegendRowHeight;
    }
    layout.entries.push_back({kind, x, y});
    x += width + kItemGap;
  }
  std::string caption = stride > 1 ? "Sample: every " + Ordinal(stride) + " box is drawn, " + std::to_string(drawn) +
                                         " of " + std::to_string(total) + "."
                                   : "All " + std::to_string(total) + " boxes are drawn.";
  // The direction, the 16:9 and the near distance are fixed text here, so a change to the camera
  // constants has to be repeated in this sentence.
  caption += " Camera: the eye at (" + Number(kEyeX) + ", " + Number(kEyeY) + ", " + Number(kEyeZ) +
             ") looks along +y, " + Number(kFieldAcrossDegrees) +
             " degrees across at 16:9, near plane 1 and far plane " + Number(kFarDistance) +
             " units ahead. The blue outline is the view frustum; culled boxes inside the outline lie above or below "
             "the view.";
  // The caption starts below the last legend row, wherever wrapping has put it.
  double baseline = y + kLegendRowHeight + kFontSize;
  for (std::string& line : WrapText(caption, kFontSize, right - kMargin)) {
    layout.caption.push_back({line, baseline});
    baseline += kCaptionLineHeight;
  }
  // The loop has already stepped one line past the last baseline, so that step is taken back
  // before the margin is added. Three lines from baseline b give b + 36 + 16.
  layout.height = baseline - kCaptionLineHeight + kMargin;
  return layout;
}

// Text is written without escaping, which holds as long as names and caption contain no markup
// characters.
void Legend(std::FILE* file, const LegendLayout& layout) {
  for (const LegendEntry& e : layout.entries) {
    std::fprintf(file,
                 "<g class=\"label\"><rect x=\"%.0f\" y=\"%.0f\" width=\"%.0f\" height=\"%.0f\" fill=\"%s\"/>"
                 "<text x=\"%.0f\" y=\"%.0f\">%s</text></g>\n",
                 e.x, e.y, kSwatch, kSwatch, Colour(e.kind), e.x + kSwatch + kSwatchGap, e.y + 12.0, Name(e.kind));
  }
  for (const CaptionLine& line : layout.caption)
    std::fprintf(file, "<g class=\"label\"><text x=\"%.0f\" y=\"%.0f\">%s</text></g>\n", kMargin, line.baseline,
                 line.text.c_str());
}

}  // namespace

// The narrow and wide letters are tested before the general ranges, which would otherwise claim
// them. "Map 1" counts 1.0 + 0.64 + 0.64 + 0.34 + 0.64 = 3.26 em, or 32.6 at size 10. A multi-byte
// UTF-8 character counts 1 em for each of its bytes.
double EstimatedTextWidth(const std::string& text, double size) {
  // Advance widths in em, each at least that of DejaVu Sans (wider than
  // Liberation Sans, Arial or Helvetica), by class of glyph.
  double em = 0;
  for (unsigned char c : text) {
    // strchr also finds the terminating zero of its string, so a zero byte has to be excluded by
    // hand.
    if (std::strchr(" .,:;'!|il", c) && c != '\0')
      em += 0.34;
    else if (std::strchr("fjrt()[]-/", c) && c != '\0')
      em += 0.45;
    else if (c == 'm' || c == 'w' || c == 'M' || c == 'W' || c == '%' || c == '@')
      em += 1.0;
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
      em += 0.64;
    else if (c >= 'A' && c <= 'Z')
      em += 0.8;
    else
      em += 1.0;  // anything else, counted as a wide glyph
  }
  return em * size;
}

// Fills each line with as many words as fit. At size 10 and width 40, "Map 1 2" would measure
// 42.4, so it becomes "Map 1" and "2". Runs of spaces collapse to one, and empty text gives no
// lines.
std::vector<std::string> WrapText(const std::string& text, double size, double width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    start = end + 1;
    if (word.empty()) continue;
    const std::string longer = line.empty() ? word : line + " " + word;
    // A word wider than the limit gets a line of its own, unbroken; the test for an empty line
    // avoids pushing a blank one before it.
    if (!line.empty() && EstimatedTextWidth(longer, size) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Looks only at the file system's state and creates or truncates nothing. The state can change
// afterwards, so WriteSceneSvg still reports its own errors. problem is set only when the result
// is false.
bool CanWriteSvg(const std::string& path, std::string& problem) {
  const std::size_t slash = path.find_last_of('/');
  // "out/a.svg" gives "out", "a.svg" gives "." and "/a.svg" gives "/", where cutting at the slash
  // would leave an empty name.
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat info;
  if (stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    problem = "cannot write the picture to " + path + ": no directory " + directory;
    return false;
  }
  // An existing file is overwritten in place, so its own permission counts; a new one needs write
  // and search permission on the directory.
  if (stat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      problem = "cannot write the picture to " + path + ": it is a directory";
      return false;
    }
    if (access(path.c_str(), W_OK) != 0) {
      problem = "cannot write the picture to " + path + ": " + std::strerror(errno);
      return false;
    }
  } else if (access(directory.c_str(), W_OK | X_OK) != 0) {
    problem = "cannot write the picture to " + path + ": directory " + directory + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// classes runs parallel to boxes, and pick may be null, which leaves the pick out. Opening
// truncates an existing file, so a failure later on can leave a partial picture behind.
bool WriteSceneSvg(const std::string& path, const Frustum& frustum, const std::vector<QTR::vBoxVolume>& boxes,
                   const std::vector<FrustumClass>& classes, std::string& problem, const PickResult* pick) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) {
    problem = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  const std::size_t total = boxes.size();
  // Rounded up so that no more than kMaxDrawnBoxes are drawn: 10000 boxes give stride 3, and
  // indices 0, 3, ... 9999 make 3334 drawn. No boxes give stride 1 and 0 drawn.
  const std::size_t stride = total > kMaxDrawnBoxes ? (total + kMaxDrawnBoxes - 1) / kMaxDrawnBoxes : 1;
  const std::size_t drawn = (total + stride - 1) / stride;
  const LegendLayout legend = LayOutLegend(drawn, total, stride);

  std::fprintf(file,
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\" "
               "font-family=\"sans-serif\" font-size=\"%.0f\">\n",
               kWidth, legend.height, kWidth, legend.height, kFontSize);
  std::fprintf(file,
               "<title>OstrelMath demo: frustum culling from above, and normals under a non-uniform scale</title>\n");
  std::fprintf(file, "<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n");
  std::fprintf(file, "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" fill=\"#f4f5f7\"/>\n",
               ToX(-kGroundHalfWidth), ToY(kGroundHalfWidth), ToLength(2.0 * kGroundHalfWidth),
               ToLength(2.0 * kGroundHalfWidth));
  // Culled first, inside last, so that the boxes that count stay on top.
  const FrustumClass order[] = {FrustumClass::kCulled, FrustumClass::kIntersecting, FrustumClass::kInside};
  for (FrustumClass v : order) {
    std::fprintf(file, "<g fill=\"%s\" fill-opacity=\"0.85\">\n", Colour(v));
    Boxes(file, boxes, classes, stride, v);
    std::fprintf(file, "</g>\n");
  }
  MapFrame(file, frustum);
  // Drawn after the frame so that it lies on top; passing ToX and ToY keeps it on the map's own
  // mapping.
  if (pick) DrawPickOnMap(file, *pick, ToX, ToY, kMapLeft + 8.0, kMapTop + 6.0, 400.0);
  DrawRightColumn(file, ComputeNormalFigure(), kColumnLeft, kMapTop - 16.0, kColumnWidth, kMapBottom);
  Legend(file, legend);
  std::fprintf(file, "</svg>\n");
  // The error flag has to be read while the stream is open. fclose stands first in the condition
  // so that it runs in either case; it flushes buffered output and so can be the first to report a
  // full disk.
  const bool ok = std::ferror(file) == 0;
  if (std::fclose(file) != 0 || !ok) {
    problem = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace ostrel_demo
