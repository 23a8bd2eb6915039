// Checks every animal and platform picture the game ships: the collider parts must be usable by
// the physics engine and must match what is drawn, so that what the player sees is what collides.
#include "engine/draw/VectorArt.h"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using engine::ArtPoint;
using engine::ArtPolygon;
using engine::VectorArt;

namespace {

const fs::path kAssets = fs::path(CRITTER_SOURCE_DIR) / "assets";

// Every animal number the spawn pools can draw (main, exchange and rare pools together).
const std::set<int> kDrawableAnimals = {0,  3,  6,  9,  10, 11, 12, 13, 14, 17, 18, 24, 27, 28, 30, 33, 34, 35, 39, 41,
                                        42, 43, 48, 52, 53, 54, 55, 56, 76, 77, 78, 80, 81, 82, 83, 84, 85, 86, 87};

std::vector<fs::path> ArtFiles() {
  std::vector<fs::path> files;
  for (const char* folder : {"animals", "platforms"}) {
    const fs::path dir = kAssets / folder;
    if (!fs::is_directory(dir)) continue;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().extension() == ".svg") files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool IsPlatform(const fs::path& file) { return file.parent_path().filename() == "platforms"; }

bool Inside(const ArtPolygon& part, float x, float y) {
  // Parts are counter-clockwise and convex: inside means left of every edge.
  for (std::size_t i = 0; i < part.size(); ++i) {
    const ArtPoint a = part[i];
    const ArtPoint b = part[(i + 1) % part.size()];
    if ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x) < 0.0f) return false;
  }
  return true;
}

bool InsideAny(const VectorArt& art, float x, float y) {
  for (const ArtPolygon& part : art.ColliderParts()) {
    if (Inside(part, x, y)) return true;
  }
  return false;
}

// Alpha coverage of the picture as librsvg draws it, `scale` pixels per world unit.
std::vector<bool> RenderMask(const fs::path& file, const VectorArt& art, int scale, int& w, int& h) {
  w = static_cast<int>(std::lround(art.Width() * scale));
  h = static_cast<int>(std::lround(art.Height() * scale));
  GError* error = nullptr;
  RsvgHandle* handle = rsvg_handle_new_from_file(file.c_str(), &error);
  if (handle == nullptr) {
    ADD_FAILURE() << "librsvg cannot read " << file << ": " << (error ? error->message : "?");
    if (error) g_error_free(error);
    return {};
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  const RsvgRectangle viewport{0.0, 0.0, static_cast<double>(w), static_cast<double>(h)};
  const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
  if (!drawn) {
    ADD_FAILURE() << "librsvg cannot draw " << file << ": " << (error ? error->message : "?");
    if (error) g_error_free(error);
  }
  cairo_surface_flush(surface);
  std::vector<bool> mask(static_cast<std::size_t>(w) * h, false);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const unsigned char alpha = data[y * stride + x * 4 + 3];  // ARGB32 is little-endian BGRA
      mask[static_cast<std::size_t>(y) * w + x] = alpha >= 128;
    }
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  g_object_unref(handle);
  return mask;
}

class ArtFile : public ::testing::TestWithParam<fs::path> {};

TEST_P(ArtFile, ColliderIsUsableByThePhysicsEngine) {
  VectorArt art;
  ASSERT_NO_THROW(art = VectorArt::Load(GetParam().string()));
  ASSERT_TRUE(art.HasCollider());
  for (const ArtPolygon& part : art.ColliderParts()) {
    ASSERT_GE(part.size(), 3u);
    ASSERT_LE(part.size(), 8u);
    for (std::size_t i = 0; i < part.size(); ++i) {
      const ArtPoint a = part[i];
      const ArtPoint b = part[(i + 1) % part.size()];
      const ArtPoint c = part[(i + 2) % part.size()];
      EXPECT_GT((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x), 0.0f) << "not a left turn at vertex " << i + 1;
    }
  }
}

TEST_P(ArtFile, ColliderFillsTheViewBox) {
  const VectorArt art = VectorArt::Load(GetParam().string());
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (const ArtPolygon& part : art.ColliderParts()) {
    for (const ArtPoint p : part) {
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
  }
  const float halfW = art.Width() / 2, halfH = art.Height() / 2, slack = 0.001f;
  EXPECT_GE(minX, -halfW - slack);
  EXPECT_LE(maxX, halfW + slack);
  EXPECT_GE(minY, -halfH - slack);
  EXPECT_LE(maxY, halfH + slack);
  // The picture is framed tightly, so the collider reaches close to every side of the frame.
  EXPECT_GE((maxX - minX) / art.Width(), 0.8f);
  EXPECT_GE((maxY - minY) / art.Height(), 0.8f);
  const float fill = art.ColliderArea() / (art.Width() * art.Height());
  EXPECT_GE(fill, 0.2f);
  EXPECT_LE(fill, 1.05f);
}

TEST_P(ArtFile, ColliderMatchesTheDrawing) {
  const VectorArt art = VectorArt::Load(GetParam().string());
  constexpr int kScale = 50;
  int w = 0, h = 0;
  const std::vector<bool> drawn = RenderMask(GetParam(), art, kScale, w, h);
  ASSERT_FALSE(drawn.empty());
  long drawnCount = 0, solidCount = 0, both = 0;
  for (int py = 0; py < h; ++py) {
    for (int px = 0; px < w; ++px) {
      const float x = (px + 0.5f) / kScale - art.Width() / 2;
      const float y = art.Height() / 2 - (py + 0.5f) / kScale;
      const bool d = drawn[static_cast<std::size_t>(py) * w + px];
      const bool s = InsideAny(art, x, y);
      drawnCount += d;
      solidCount += s;
      both += d && s;
    }
  }
  ASSERT_GT(drawnCount, 0);
  ASSERT_GT(solidCount, 0);
  // Most of what is drawn collides (thin tails, whiskers and horn tips may be left out) ...
  EXPECT_GE(static_cast<double>(both) / drawnCount, 0.85) << "drawn area outside the collider";
  // ... and hardly anything collides where nothing is drawn (no invisible walls).
  EXPECT_GE(static_cast<double>(both) / solidCount, 0.95) << "collider area where nothing is drawn";
}

TEST_P(ArtFile, SizeSuitsThePlatform) {
  const VectorArt art = VectorArt::Load(GetParam().string());
  if (IsPlatform(GetParam())) {
    EXPECT_GE(art.Width(), 2.5f);
    EXPECT_LE(art.Width(), 6.0f);
    return;
  }
  const float longSide = std::max(art.Width(), art.Height());
  EXPECT_GE(longSide, 0.5f);
  EXPECT_LE(longSide, 2.8f);
  EXPECT_GE(art.ColliderArea(), 0.12f);
  EXPECT_LE(art.ColliderArea(), 3.5f);
}

TEST_P(ArtFile, StandsUprightWithoutTipping) {
  // Set down upright on flat ground, a body rests on its lowest points; its centre of mass (one
  // density, every part weighed as the physics engine weighs it) must lie well inside them, or the
  // animal topples the moment it lands.
  if (IsPlatform(GetParam())) return;
  const VectorArt art = VectorArt::Load(GetParam().string());
  double mass = 0, momentX = 0;
  float bottom = 1e9f;
  for (const ArtPolygon& part : art.ColliderParts()) {
    double a = 0, cx = 0;
    for (std::size_t i = 0; i < part.size(); ++i) {
      const ArtPoint p = part[i];
      const ArtPoint q = part[(i + 1) % part.size()];
      const double cross = static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
      a += cross / 2;
      cx += (p.x + q.x) * cross / 6;
      bottom = std::min(bottom, p.y);
    }
    mass += a;
    momentX += cx;
  }
  const double centreX = momentX / mass;
  float left = 1e9f, right = -1e9f;
  for (const ArtPolygon& part : art.ColliderParts()) {
    for (const ArtPoint p : part) {
      if (p.y <= bottom + 0.03f) left = std::min(left, p.x), right = std::max(right, p.x);
    }
  }
  EXPECT_GE(centreX, left + 0.05) << "centre of mass behind the feet";
  EXPECT_LE(centreX, right - 0.05) << "centre of mass ahead of the feet";
}

std::string FileStem(const ::testing::TestParamInfo<fs::path>& info) {
  std::string name = info.param.stem().string();
  std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Assets, ArtFile, ::testing::ValuesIn(ArtFiles()), FileStem);

TEST(ArtCatalogue, EveryDrawableAnimalHasAPictureAndAnEntry) {
  std::ifstream in(kAssets / "animals" / "catalogue.json");
  ASSERT_TRUE(in) << "catalogue.json missing";
  const nlohmann::json catalogue = nlohmann::json::parse(in);
  std::set<int> listed;
  for (const auto& [key, entry] : catalogue.at("animals").items()) {
    SCOPED_TRACE(key);
    const int number = std::stoi(key);
    EXPECT_EQ(key, std::to_string(number));
    listed.insert(number);
    EXPECT_FALSE(entry.at("english").get<std::string>().empty());
    EXPECT_FALSE(entry.at("japanese").get<std::string>().empty());
    EXPECT_FALSE(entry.at("species").get<std::string>().empty());
    const std::string file = entry.at("file").get<std::string>();
    EXPECT_EQ(file, "animal" + key + ".svg");
    EXPECT_TRUE(fs::exists(kAssets / "animals" / file));
  }
  EXPECT_EQ(listed, kDrawableAnimals);
  for (int number : kDrawableAnimals) {
    EXPECT_TRUE(fs::exists(kAssets / "animals" / ("animal" + std::to_string(number) + ".svg"))) << number;
  }
}

TEST(ArtCatalogue, TwoDrawingsOfOneSpeciesDiffer) {
  // Horses and alpacas come in two drawings each; they must not be copies of one file.
  const std::pair<int, int> pairs[] = {{35, 56}, {24, 84}};
  for (const auto& [a, b] : pairs) {
    const VectorArt first = VectorArt::Load((kAssets / "animals" / ("animal" + std::to_string(a) + ".svg")).string());
    const VectorArt second = VectorArt::Load((kAssets / "animals" / ("animal" + std::to_string(b) + ".svg")).string());
    EXPECT_NE(first.Source(), second.Source()) << a << " and " << b;
  }
}

TEST(ArtPlatforms, TopIsFlatAndTheCentreLineIsSolid) {
  // The tower is measured from the top of the platform picture, and the height probe starts on the
  // platform's centre line, so the collider must reach the top edge and cross the centre.
  for (const char* name : {"ground_normal.svg", "ground_small.svg"}) {
    SCOPED_TRACE(name);
    const VectorArt art = VectorArt::Load((kAssets / "platforms" / name).string());
    float top = -1e9f;
    for (const ArtPolygon& part : art.ColliderParts()) {
      for (const ArtPoint p : part) top = std::max(top, p.y);
    }
    EXPECT_NEAR(top, art.Height() / 2, 0.02f);
    for (float x : {-0.4f * art.Width(), 0.0f, 0.4f * art.Width()}) {
      EXPECT_TRUE(InsideAny(art, x, 0.0f)) << "centre line not solid at x = " << x;
      EXPECT_TRUE(InsideAny(art, x, art.Height() / 2 - 0.02f)) << "surface not solid at x = " << x;
    }
  }
  EXPECT_NEAR(VectorArt::Load((kAssets / "platforms" / "ground_normal.svg").string()).Width(), 5.0f, 0.3f);
  EXPECT_NEAR(VectorArt::Load((kAssets / "platforms" / "ground_small.svg").string()).Width(), 3.0f, 0.3f);
}

}  // namespace
