// Time to draw one frame at 1080 × 2340 with SDL's software renderer: 100 animals plus a
// screenful of UI (30 rounded rects, 20 text labels) over a sky gradient. Textures are cached
// after the first frame, as in play; the rotated case makes SDL rotate every animal each frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/draw/DrawList.h"
#include "platform/headless/HeadlessRenderer.h"

using namespace engine;

namespace {

// Builds one fixed list of draw commands and times the headless renderer on it. The list is built
// once per benchmark, outside the timed loop, so asset lookup and string building cost nothing in
// the result. The warm benchmark keeps one renderer alive across iterations, while the cold one
// makes a new renderer each time. Both depend on the SVG files found in the asset folder: with
// none, the list holds no pictures and the timing covers just the gradient, rectangles and text.
std::vector<std::string> AnimalAssets() {
  std::vector<std::string> out;
  const auto dir = std::filesystem::path(engine::InstallPaths::AssetDir()) / "animals";
  if (std::filesystem::exists(dir)) {
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
      if (e.path().extension() == ".svg") out.push_back("animals/" + e.path().filename().string());
    }
  }
  // Directory iteration order is unspecified; sorting gives the same animal the same place in the
  // frame on each machine.
  std::sort(out.begin(), out.end());
  return out;
}

DrawList Frame(bool rotated) {
  DrawList list;
  list.width = 1080;
  list.height = 2340;
  DrawCommand sky;
  sky.kind = DrawCommand::Kind::Gradient;
  sky.centre = {540, 1170};
  sky.size = {1080, 2340};
  sky.color = {0.75f, 0.9f, 1, 1};
  sky.color2 = {0.4f, 0.7f, 0.95f, 1};
  list.commands.push_back(sky);

  const auto animals = AnimalAssets();
  // An empty asset list skips the pictures, which also keeps the modulo below from dividing by
  // zero.
  for (int i = 0; i < 100 && !animals.empty(); ++i) {
    DrawCommand a;
    a.kind = DrawCommand::Kind::Picture;
    a.asset = animals[i % animals.size()];
    a.centre = {140.0f + (i % 8) * 115.0f, 200.0f + (i / 8) * 160.0f};
    a.size = {190, 170};
    // 37 shares no factor with 360, so the 100 animals get 100 different angles; i = 10 gives 370
    // % 360 = 10 degrees.
    a.rotation = rotated ? static_cast<float>((i * 37) % 360) : 0;
    a.flipX = i % 2 == 1;
    list.commands.push_back(a);
  }
  for (int i = 0; i < 30; ++i) {
    DrawCommand r;
    r.kind = DrawCommand::Kind::Rect;
    r.centre = {180.0f + (i % 3) * 360.0f, 150.0f + (i / 3) * 220.0f};
    r.size = {320, 120};
    r.cornerRadius = 40;
    r.color = {1, 0.6f, 0.25f, 0.85f};
    list.commands.push_back(r);
  }
  for (int i = 0; i < 20; ++i) {
    DrawCommand t;
    t.kind = DrawCommand::Kind::Text;
    t.text = i % 2 ? "スコア " + std::to_string(i * 7) : "Height " + std::to_string(i) + ".25 m";
    t.centre = {270.0f + (i % 2) * 540.0f, 150.0f + (i / 2) * 220.0f};
    t.size = {500, 100};
    t.fontSize = 56;
    t.color = Color::White();
    t.outlineColor = {0.3f, 0.2f, 0.1f, 1};
    // Outlines fall on i = 0, 4, 8, 12 and 16, all of them Latin labels.
    t.outlineWidth = i % 4 == 0 ? 3 : 0;
    list.commands.push_back(t);
  }
  return list;
}

void BM_RenderFrame(benchmark::State& state) {
  const bool rotated = state.range(0) != 0;
  platform::HeadlessRenderer renderer(1);
  const DrawList list = Frame(rotated);
  renderer.Draw(list);  // first frame fills the caches
  for (auto _ : state) {
    renderer.Draw(list);
    benchmark::ClobberMemory();
  }
  state.SetLabel(rotated ? "100 rotated animals + UI" : "100 upright animals + UI");
  // With pictures present this is 1 + 100 + 30 + 20 = 151; a value of 51 shows that no assets were
  // found.
  state.counters["commands"] = static_cast<double>(list.commands.size());
}
BENCHMARK(BM_RenderFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FirstFrame(benchmark::State& state) {
  // A cold frame: every picture and label rasterised.
  const DrawList list = Frame(false);
  for (auto _ : state) {
    // Constructed inside the loop so that no cache survives from the previous iteration; its
    // construction and destruction are therefore timed too.
    platform::HeadlessRenderer renderer(1);
    renderer.Draw(list);
  }
}
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
