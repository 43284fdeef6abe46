// The demo's picture as it is seen: rendered by rsvg-convert, then read back
// pixel by pixel. Nothing may be cut off at the edges, and no two labels of
// the legend and caption may overlap; each label is rendered on its own to
// find the pixels it really covers in the installed font.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Classification.h"
#include "Picking.h"
#include "Pipeline.h"
#include "Scene.h"
#include "SceneSvg.h"

namespace {

using namespace ostrel_demo;

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // three bytes a pixel, row by row
  // Anything drawn: a pixel visibly darker than the white background.
  bool Ink(int x, int y) const {
    const std::uint8_t* p = &rgb[3 * (static_cast<std::size_t>(y) * width + x)];
    return p[0] < 240 || p[1] < 240 || p[2] < 240;
  }
};

struct Bounds {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive; right < 0: nothing drawn
  bool Empty() const { return right < 0; }
};

std::uint32_t BigEndian(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

int Paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// An 8-bit RGB or RGBA PNG, not interlaced (what rsvg-convert writes),
// composed over white.
bool ReadPng(const std::string& path, Image& image, std::string& problem) {
  std::ifstream in(path, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
  if (file.size() < 8 || file.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return problem = path + " is no PNG", false;
  std::string compressed;
  int channels = 0;
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::uint32_t length = BigEndian(bytes + at);
    const std::string type = file.substr(at + 4, 4);
    const std::uint8_t* data = bytes + at + 8;
    if (at + 12 + length > file.size()) return problem = path + " is cut short", false;
    if (type == "IHDR") {
      image.width = static_cast<int>(BigEndian(data));
      image.height = static_cast<int>(BigEndian(data + 4));
      if (data[8] != 8 || (data[9] != 2 && data[9] != 6) || data[12] != 0)
        return problem = path + ": not 8-bit RGB(A) without interlacing", false;
      channels = data[9] == 6 ? 4 : 3;
    } else if (type == "IDAT") {
      compressed.append(reinterpret_cast<const char*>(data), length);
    }
    at += 12 + length;
  }
  const std::size_t stride = static_cast<std::size_t>(image.width) * channels;
  std::vector<std::uint8_t> raw((stride + 1) * image.height);
  uLongf rawSize = raw.size();
  if (channels == 0 ||
      uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()) != Z_OK ||
      rawSize != raw.size())
    return problem = path + ": cannot inflate the pixels", false;
  std::vector<std::uint8_t> pixels(stride * image.height);
  for (int y = 0; y < image.height; ++y) {
    const std::uint8_t filter = raw[y * (stride + 1)];
    const std::uint8_t* line = &raw[y * (stride + 1) + 1];
    std::uint8_t* out = &pixels[y * stride];
    const std::uint8_t* above = y > 0 ? &pixels[(y - 1) * stride] : nullptr;
    for (std::size_t i = 0; i < stride; ++i) {
      const int a = i >= std::size_t(channels) ? out[i - channels] : 0, b = above ? above[i] : 0,
                c = above && i >= std::size_t(channels) ? above[i - channels] : 0;
      const int predictor = filter == 1   ? a
                            : filter == 2 ? b
                            : filter == 3 ? (a + b) / 2
                            : filter == 4 ? Paeth(a, b, c)
                                          : 0;
      out[i] = static_cast<std::uint8_t>(line[i] + predictor);
    }
  }
  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  for (std::size_t p = 0; p < static_cast<std::size_t>(image.width) * image.height; ++p) {
    const int alpha = channels == 4 ? pixels[p * 4 + 3] : 255;
    for (int k = 0; k < 3; ++k)
      image.rgb[p * 3 + k] = static_cast<std::uint8_t>((pixels[p * channels + k] * alpha + 255 * (255 - alpha)) / 255);
  }
  return true;
}

Bounds InkBounds(const Image& image) {
  Bounds b;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.Ink(x, y)) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
      }
  return b;
}

bool HaveRsvgConvert() { return std::system("command -v rsvg-convert >/dev/null 2>&1") == 0; }

bool Render(const std::string& svg, const std::string& png) {
  return std::system(("rsvg-convert '" + svg + "' -o '" + png + "'").c_str()) == 0;
}

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class DemoPicture : public ::testing::TestWithParam<std::size_t> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ostrel-demo-picture-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    if (!directory_.empty()) std::filesystem::remove_all(directory_, ignored);
  }
  std::string directory_;
};

// The scene of the demo, drawn by its own code: a few boxes (every one
// drawn) and many (a sample, with the longer caption).
TEST_P(DemoPicture, NothingIsCutOffAndNoLabelsOverlap) {
  if (!HaveRsvgConvert()) GTEST_SKIP() << "rsvg-convert not found (Debian package librsvg2-bin)";
  const Scene scene = BuildScene(GetParam(), 20240601);
  const Frustum frustum = BuildFrustum();
  // What the demo draws: the batch path's boxes and classes.
  BatchOutput run;
  RunBatchPipeline(scene, frustum, 1, run);
  std::vector<FrustumClass> classes;
  for (std::uint8_t c : run.containment) classes.push_back(FromContainment(c));
  // With the pick of the default pixel, whose note sits on the map.
  const PickResult pick = Pick(frustum, run.worldBox, kDefaultPickX, kDefaultPickY, 1);
  const std::string svgPath = directory_ + "/scene.svg", pngPath = directory_ + "/scene.png";
  std::string problem;
  ASSERT_TRUE(WriteSceneSvg(svgPath, frustum, run.worldBox, classes, problem, &pick)) << problem;
  ASSERT_TRUE(Render(svgPath, pngPath));
  Image whole;
  ASSERT_TRUE(ReadPng(pngPath, whole, problem)) << problem;

  // Nothing drawn within 4 pixels of an edge: what runs past the edge is cut.
  const int edge = 4;
  for (int y = 0; y < whole.height; ++y)
    for (int x = 0; x < whole.width; ++x)
      if (x < edge || y < edge || x >= whole.width - edge || y >= whole.height - edge) {
        ASSERT_FALSE(whole.Ink(x, y)) << "drawn at the edge: (" << x << ", " << y << ") of " << whole.width << " x "
                                      << whole.height;
      }

  // Each label alone, over the same background, then their pixels compared.
  const std::string svg = Read(svgPath);
  const std::size_t head = svg.find('\n', svg.find("<rect width=\"100%\"")) + 1;
  std::vector<std::string> labels;
  std::istringstream lines(svg);
  for (std::string line; std::getline(lines, line);)
    if (line.find("<g class=\"label\">") != std::string::npos) labels.push_back(line);
  ASSERT_GE(labels.size(), 4u) << "three legend entries and a caption";
  std::vector<Bounds> covered;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const std::string alone = directory_ + "/label" + std::to_string(i);
    std::ofstream(alone + ".svg") << svg.substr(0, head) << labels[i] << "\n</svg>\n";
    ASSERT_TRUE(Render(alone + ".svg", alone + ".png"));
    Image image;
    ASSERT_TRUE(ReadPng(alone + ".png", image, problem)) << problem;
    covered.push_back(InkBounds(image));
    ASSERT_FALSE(covered.back().Empty()) << "nothing drawn for " << labels[i];
  }
  for (std::size_t i = 0; i < covered.size(); ++i)
    for (std::size_t j = i + 1; j < covered.size(); ++j) {
      const Bounds &a = covered[i], &b = covered[j];
      const bool apart =
          a.right + 2 <= b.left || b.right + 2 <= a.left || a.bottom + 1 <= b.top || b.bottom + 1 <= a.top;
      EXPECT_TRUE(apart) << labels[i] << "\noverlaps\n" << labels[j];
    }
}

INSTANTIATE_TEST_SUITE_P(BoxCounts, DemoPicture, ::testing::Values(std::size_t(100), std::size_t(100000)));

// The layout's own rule, which holds in any font no wider than the estimate.
TEST(DemoPictureLayout, WrappedLinesFitAndKeepEveryWord) {
  const std::string text =
      "Sample: every 25th box is drawn, 4000 of 100000. Seen from above; the blue outline is the view frustum, the dot "
      "the eye. Culled boxes inside the outline lie above or below the view.";
  for (double width : {120.0, 300.0, 768.0}) {
    const std::vector<std::string> lines = WrapText(text, 13, width);
    std::string joined;
    for (const std::string& line : lines) {
      EXPECT_LE(EstimatedTextWidth(line, 13), width) << line;
      joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, text);
  }
  // A word longer than the line gets a line of its own rather than being lost.
  EXPECT_EQ(WrapText("a verylongword b", 13, 20).size(), 3u);
}

}  // namespace
