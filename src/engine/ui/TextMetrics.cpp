/*
 * Supplies the text measurements that layout uses. Current returns the metrics installed in the
 * current runtime, or a built-in estimate when none are; SetCurrent with nullptr goes back to the
 * estimate.
 */
#include "engine/ui/TextMetrics.h"

#include "engine/core/Runtime.h"
#include "engine/ui/LineBreaker.h"
#include "engine/ui/Utf8.h"

namespace engine {
namespace {

// Average advances of the house fonts (Noto Sans CJK), as fractions of the font size.
class EstimatedTextMetrics final : public TextMetrics {
 public:
  // "Hi you" adds up to 0.66 + 0.55 + 0.23 + 3 * 0.55 = 3.09 em, or 61.8 at size 20; bold widens
  // that by 4 percent.
  float LineWidth(std::string_view line, float fontSize, bool bold) override {
    float em = 0;
    for (size_t at = 0; at < line.size(); at += Utf8::SequenceLength(line, at)) {
      const char32_t c = Utf8::Decode(line, at);
      if (c == U' ') em += 0.23f;
      else if (LineBreaker::BreaksAnywhere(c)) em += 1.0f;
      else if (c >= U'A' && c <= U'Z') em += 0.66f;
      else em += 0.55f;
    }
    return em * fontSize * (bold ? 1.04f : 1.0f);
  }
  float LineSpacing(float fontSize, bool) override { return 1.45f * fontSize; }
  float LineHeight(float fontSize, bool) override { return 1.45f * fontSize; }
};

// The estimate is held by value beside the pointer, so Current has an object to return even before
// anything is installed.
struct InstalledMetrics {
  TextMetrics* metrics = nullptr;
  EstimatedTextMetrics estimate;
};

}  // namespace

TextMetrics& TextMetrics::Current() {
  InstalledMetrics& installed = Runtime::Current().Part<InstalledMetrics>();
  return installed.metrics ? *installed.metrics : installed.estimate;
}

void TextMetrics::SetCurrent(TextMetrics* metrics) { Runtime::Current().Part<InstalledMetrics>().metrics = metrics; }

}  // namespace engine
