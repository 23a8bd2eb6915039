#include "engine/ui/LineBreaker.h"

#include <algorithm>

#include "engine/ui/Utf8.h"

namespace engine {
namespace {

constexpr std::u32string_view kNoStart =
    U"、。，．,.:;!?！？：；・…‥）」』】〕〉》｝］〙〗｠)]}"
    U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿ"
    U"ーゝゞヽヾ々〻゛゜ｧｨｩｪｫｯｬｭｮｰ";
constexpr std::u32string_view kNoEnd = U"（「『【〔〈《｛［〘〖｟([{";

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\u3000'; }

// One character with where it starts in the text.
struct Glyph {
  size_t offset;
  size_t length;
  char32_t c;
};

std::vector<Glyph> Decode(std::string_view text) {
  std::vector<Glyph> out;
  for (size_t at = 0; at < text.size();) {
    const size_t length = Utf8::SequenceLength(text, at);
    out.push_back({at, length, Utf8::Decode(text, at)});
    at += length;
  }
  return out;
}

// May a line end between a and b?
bool BreakBetween(char32_t a, char32_t b) {
  if (LineBreaker::NeverStartsALine(b) || LineBreaker::NeverEndsALine(a)) return false;
  if (IsSpace(a)) return !IsSpace(b);
  return LineBreaker::BreaksAnywhere(a) || LineBreaker::BreaksAnywhere(b);
}

std::string TrimEnd(std::string line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
  while (line.size() >= 3 && line.compare(line.size() - 3, 3, "\u3000") == 0) line.resize(line.size() - 3);
  return line;
}

// Greedy filling of one paragraph (no "\n" inside).
void WrapParagraph(std::string_view text, float maxWidth, const LineBreaker::Measure& measure,
                   std::vector<std::string>& lines) {
  const std::vector<Glyph> glyphs = Decode(text);
  size_t start = 0;  // glyph index where the current line starts
  while (start < glyphs.size()) {
    // Skip the spaces a break left at the start of a following line.
    while (start < glyphs.size() && IsSpace(glyphs[start].c) && !lines.empty()) ++start;
    if (start >= glyphs.size()) break;
    size_t lastBreak = start;  // the line may end before this glyph
    size_t end = start;        // first glyph not yet on the line
    const auto piece = [&](size_t from, size_t to) {
      const size_t a = glyphs[from].offset;
      const size_t b = to < glyphs.size() ? glyphs[to].offset : text.size();
      return std::string(text.substr(a, b - a));
    };
    while (end < glyphs.size()) {
      const std::string candidate = TrimEnd(piece(start, end + 1));
      if (end > start && measure(candidate) > maxWidth) break;
      ++end;
      if (end < glyphs.size() && BreakBetween(glyphs[end - 1].c, glyphs[end].c)) lastBreak = end;
    }
    if (end >= glyphs.size()) {
      lines.push_back(TrimEnd(piece(start, end)));
      break;
    }
    // A word too long for the line is cut where the line is full.
    const size_t cut = lastBreak > start ? lastBreak : end;
    lines.push_back(TrimEnd(piece(start, cut)));
    start = cut;
  }
}

}  // namespace

bool LineBreaker::NeverStartsALine(char32_t c) { return kNoStart.find(c) != std::u32string_view::npos; }

bool LineBreaker::NeverEndsALine(char32_t c) { return kNoEnd.find(c) != std::u32string_view::npos; }

bool LineBreaker::BreaksAnywhere(char32_t c) {
  return (c >= 0x3000 && c <= 0x30FF) ||  // CJK punctuation, hiragana, katakana
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) ||  // full- and half-width forms
         (c >= 0x31F0 && c <= 0x31FF);
}

std::vector<std::string> LineBreaker::Wrap(std::string_view text, float maxWidth, const Measure& measure) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (;;) {
    const size_t newline = text.find('\n', from);
    const std::string_view paragraph = text.substr(from, newline == std::string_view::npos ? text.npos : newline - from);
    // Each paragraph starts on a fresh line, so its leading spaces stay.
    std::vector<std::string> wrapped;
    WrapParagraph(paragraph, maxWidth, measure, wrapped);
    if (wrapped.empty()) wrapped.emplace_back();
    lines.insert(lines.end(), wrapped.begin(), wrapped.end());
    if (newline == std::string_view::npos) break;
    from = newline + 1;
  }
  return lines;
}

}  // namespace engine
