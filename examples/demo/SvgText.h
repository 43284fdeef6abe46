// Small pieces of SVG shared by the picture's panels. Every piece of text is
// one <g class="label"> on a line of its own, so that the picture test can
// render each alone and find the pixels it covers.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

namespace ostrel_demo {

/// The picture's font size, in pixels.
constexpr double kSvgFontSize = 13.0;

/// Text at (x, y) (the baseline), anchored "start", "middle" or "end", with a
/// white halo so that it stays readable over what is drawn under it. `text`
/// holds no markup characters.
inline void SvgLabel(std::FILE* file, double x, double y, const std::string& text, const char* anchor = "start",
                     const char* style = "") {
  std::fprintf(file,
               "<g class=\"label\"><text x=\"%.1f\" y=\"%.1f\" text-anchor=\"%s\" stroke=\"white\" stroke-width=\"3\" "
               "paint-order=\"stroke\" %s>%s</text></g>\n",
               x, y, anchor, style, text.c_str());
}

/// An arrow from (x0, y0) to (x1, y1) with its head at the end.
inline void SvgArrow(std::FILE* file, double x0, double y0, double x1, double y1, const char* colour,
                     double width = 2.5) {
  const double dx = x1 - x0, dy = y1 - y0, length = std::sqrt(dx * dx + dy * dy);
  const double ux = dx / length, uy = dy / length, head = 10.0, half = 4.5;
  const double bx = x1 - head * ux, by = y1 - head * uy;
  std::fprintf(file, "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"%s\" stroke-width=\"%.1f\"/>\n",
               x0, y0, bx, by, colour, width);
  std::fprintf(file, "<polygon points=\"%.1f,%.1f %.1f,%.1f %.1f,%.1f\" fill=\"%s\"/>\n", x1, y1, bx - half * uy,
               by + half * ux, bx + half * uy, by - half * ux, colour);
}

}  // namespace ostrel_demo
