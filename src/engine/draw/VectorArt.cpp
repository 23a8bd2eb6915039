/*
 * Turns SVG text into a size in world units and a list of convex collider polygons, throwing
 * VectorArtError on input it refuses. Load reads the file and hands its text to Parse, which pulls
 * tags one by one from a TagScanner and tracks nesting with a stack of open element names. The
 * root's viewBox is read first, because its centre becomes the origin of the collider points. Each
 * polygon in the collider group is converted to world units and must pass NormalisePart before it
 * is kept. Shapes outside that group are not interpreted; the whole text is stored as the source.
 */
#include "engine/draw/VectorArt.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <utility>

namespace engine {

namespace {

// Parts smaller than this (square world units) cannot carry mass sensibly.
constexpr float kMinPartArea = 0.001f;
// Neighbouring vertices closer than this (world units) would be welded by the physics engine.
constexpr float kMinEdgeLength = 0.005f;
// Sine of the smallest turn allowed at a vertex; flatter corners count as collinear.
constexpr float kMinTurnSine = 0.01f;

struct Attribute {
  std::string name;
  std::string value;
};

struct Tag {
  std::string name;
  std::vector<Attribute> attributes;
  bool closing = false;      // </name>
  bool selfClosing = false;  // <name ... />
  // Byte position of the tag's '<', which the scanner turns into a line number when it reports an
  // error.
  std::size_t offset = 0;

  // The pointer leads into this tag's own attributes, so it is valid only until the tag is
  // refilled by the next read.
  const std::string* Find(std::string_view key) const {
    for (const Attribute& a : attributes) {
      if (a.name == key) return &a.value;
    }
    return nullptr;
  }
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Bytes from 0x80 up are accepted so that UTF-8 names pass whole. The cast matters where char is
// signed, since such bytes would be negative there.
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == ':' || c == '.' || static_cast<unsigned char>(c) >= 0x80;
}

// Replaces the five predefined XML entities by their characters. An ampersand with no semicolon
// anywhere after it is kept as plain text.
std::string DecodeEntities(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '&') {
      out += raw[i];
      continue;
    }
    const std::size_t end = raw.find(';', i);
    if (end == std::string_view::npos) {
      out += raw[i];
      continue;
    }
    const std::string_view entity = raw.substr(i + 1, end - i - 1);
    if (entity == "amp") out += '&';
    else if (entity == "lt") out += '<';
    else if (entity == "gt") out += '>';
    else if (entity == "quot") out += '"';
    else if (entity == "apos") out += '\'';
    else {
      // Character references and unknown entities never occur in the attributes we read.
      out.append(raw.substr(i, end - i + 1));
    }
    // Continues after the semicolon, so a decoded ampersand cannot become the start of a second
    // entity.
    i = end;
  }
  return out;
}

// A deliberately small XML tag reader: enough for our own art files (elements, attributes,
// comments, processing instructions, a doctype without internal subset, CDATA), with clear errors.
class TagScanner {
 public:
  TagScanner(std::string_view text, std::string_view origin) : text_(text), origin_(origin) {}

  // Advances to the next tag; false at the end of the text.
  bool Next(Tag& tag) {
    while (true) {
      const std::size_t open = text_.find('<', pos_);
      if (open == std::string_view::npos) return false;
      pos_ = open;
      // Comments and CDATA must be tested before the general declaration case, whose shorter
      // prefix they also match. Skipping them whole keeps any tags written inside them from being
      // read.
      if (StartsWith("<!--")) {
        SkipPast("-->");
      } else if (StartsWith("<![CDATA[")) {
        SkipPast("]]>");
      } else if (StartsWith("<?")) {
        SkipPast("?>");
      } else if (StartsWith("<!")) {
        // A failed find gives the largest size_t, so a doctype without a bracket passes, and a
        // bracket later in the document does not count because it follows the '>'.
        if (text_.find('[', pos_) < text_.find('>', pos_)) Fail(pos_, "internal DTD subsets are not supported");
        SkipPast(">");
      } else {
        ReadTag(tag);
        return true;
      }
    }
  }

  int LineOf(std::size_t offset) const {
    return 1 + static_cast<int>(std::count(text_.begin(), text_.begin() + std::min(offset, text_.size()), '\n'));
  }

  [[noreturn]] void Fail(std::size_t offset, const std::string& what) const {
    std::ostringstream msg;
    msg << origin_ << ":" << LineOf(offset) << ": " << what;
    throw VectorArtError(msg.str());
  }

 private:
  bool StartsWith(std::string_view s) const { return text_.substr(pos_, s.size()) == s; }

  void SkipPast(std::string_view terminator) {
    const std::size_t end = text_.find(terminator, pos_);
    if (end == std::string_view::npos) Fail(pos_, "unterminated markup");
    pos_ = end + terminator.size();
  }

  void SkipSpace() {
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
  }

  std::string ReadName() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
    return std::string(text_.substr(start, pos_ - start));
  }

  void ReadTag(Tag& tag) {
    // Starts from an empty tag, since Parse reuses one object and old attributes or flags would
    // otherwise carry over.
    tag = Tag{};
    tag.offset = pos_;
    ++pos_;  // '<'
    if (pos_ < text_.size() && text_[pos_] == '/') {
      tag.closing = true;
      ++pos_;
    }
    tag.name = ReadName();
    if (tag.name.empty()) Fail(tag.offset, "malformed tag");
    while (true) {
      SkipSpace();
      if (pos_ >= text_.size()) Fail(tag.offset, "unterminated tag <" + tag.name + ">");
      const char c = text_[pos_];
      if (c == '>') {
        ++pos_;
        return;
      }
      if (c == '/' && !tag.closing && pos_ + 1 < text_.size() && text_[pos_ + 1] == '>') {
        tag.selfClosing = true;
        pos_ += 2;
        return;
      }
      // Only space may follow the name in an end tag; its '>' has been handled above.
      if (tag.closing) Fail(tag.offset, "unexpected text in end tag </" + tag.name + ">");
      Attribute attribute;
      attribute.name = ReadName();
      if (attribute.name.empty()) Fail(pos_, "malformed attribute in <" + tag.name + ">");
      SkipSpace();
      if (pos_ >= text_.size() || text_[pos_] != '=') {
        Fail(pos_, "attribute " + attribute.name + " has no value");
      }
      ++pos_;
      SkipSpace();
      if (pos_ >= text_.size() || (text_[pos_] != '"' && text_[pos_] != '\'')) {
        Fail(pos_, "attribute " + attribute.name + " is not quoted");
      }
      const char quote = text_[pos_++];
      // Only the quote character that opened the value ends it, so the other kind of quote and a
      // '>' may appear inside.
      const std::size_t end = text_.find(quote, pos_);
      if (end == std::string_view::npos) Fail(pos_, "unterminated value of " + attribute.name);
      attribute.value = DecodeEntities(text_.substr(pos_, end - pos_));
      pos_ = end + 1;
      if (tag.Find(attribute.name) != nullptr) Fail(tag.offset, "duplicate attribute " + attribute.name);
      tag.attributes.push_back(std::move(attribute));
    }
  }

  // A view, not a copy: the text must outlive the scanner. The origin is copied because it is
  // needed only as a prefix for messages.
  std::string_view text_;
  std::string origin_;
  std::size_t pos_ = 0;
};

// Reads an SVG number list ("1,2 3-4 .5e1"). Returns false on anything that is not a number.
bool ParseNumbers(std::string_view text, std::vector<float>& out) {
  std::size_t i = 0;
  while (true) {
    while (i < text.size() && (IsSpace(text[i]) || text[i] == ',')) ++i;
    if (i >= text.size()) return true;
    // from_chars accepts a leading minus but not a plus, so the plus is stepped over here.
    if (text[i] == '+') ++i;
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    // The finite check is needed because from_chars also reads words such as "inf" and "nan". On
    // failure, out keeps the numbers read before the bad one.
    if (ec != std::errc() || !std::isfinite(value)) return false;
    out.push_back(value);
    // Resumes exactly where the number ended, so "3-4" gives 3 and then -4 without a separator.
    i = static_cast<std::size_t>(end - text.data());
  }
}

bool IsHidden(const Tag& tag) {
  if (const std::string* display = tag.Find("display"); display && *display == "none") return true;
  if (const std::string* style = tag.Find("style")) {
    std::string compact;
    // Whitespace is dropped first so that "display : none" matches as well.
    for (char c : *style) {
      if (!IsSpace(c)) compact += c;
    }
    if (compact.find("display:none") != std::string::npos) return true;
  }
  return false;
}

// Twice the signed area of the triangle o, a, b. With y up it is positive when b lies left of the
// line from o to a, and zero when the three are in line.
float Cross(ArtPoint o, ArtPoint a, ArtPoint b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

float Distance(ArtPoint a, ArtPoint b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Checks one part (already in world units) and winds it counter-clockwise. Returns an error text,
// empty when the part is fine.
std::string NormalisePart(ArtPolygon& part) {
  // A repeated first vertex at the end would otherwise fail the duplicate check below.
  if (part.size() > 3 && Distance(part.front(), part.back()) == 0.0f) part.pop_back();  // closed by hand
  const int n = static_cast<int>(part.size());
  if (n < 3) return "has fewer than 3 vertices";
  if (n > VectorArt::MaxPartVertices) {
    return "has " + std::to_string(n) + " vertices, more than " + std::to_string(VectorArt::MaxPartVertices);
  }
  const float area = VectorArt::PolygonArea(part);
  if (std::fabs(area) < kMinPartArea) return "is degenerate (area too small)";
  // After this, left turns are positive for either drawing direction, which the tests below rely
  // on.
  if (area < 0.0f) std::reverse(part.begin(), part.end());
  for (int i = 0; i < n; ++i) {
    // Besides guarding the physics, this keeps the edge lengths divided by below away from zero.
    if (Distance(part[i], part[(i + 1) % n]) < kMinEdgeLength) return "has duplicate vertices";
  }
  for (int i = 0; i < n; ++i) {
    const ArtPoint a = part[i];
    const ArtPoint b = part[(i + 1) % n];
    const ArtPoint c = part[(i + 2) % n];
    // Dividing by both edge lengths leaves the sine of the turn, so the limit does not depend on
    // the part's size: 0.01 is about 0.57 degrees.
    const float turn = Cross(a, b, c) / (Distance(a, b) * Distance(b, c));
    if (std::fabs(turn) < kMinTurnSine) return "has collinear vertices";
    if (turn < 0.0f) return "is not convex";
  }
  // Every vertex must lie strictly left of every edge; this also rejects self-crossing outlines
  // whose corners all turn the same way (a pentagram).
  for (int i = 0; i < n; ++i) {
    const ArtPoint a = part[i];
    const ArtPoint b = part[(i + 1) % n];
    for (int j = 0; j < n; ++j) {
      // The edge's own two ends give a cross product of zero and would fail the strict test.
      if (j == i || j == (i + 1) % n) continue;
      if (Cross(a, b, part[j]) <= 0.0f) return "is not convex";
    }
  }
  return {};
}

}  // namespace

VectorArt VectorArt::Load(const std::string& path) {
  // Binary mode keeps the bytes unchanged. An empty file still gets through here and is refused by
  // Parse for having no root.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw VectorArtError(path + ": cannot open art file");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw VectorArtError(path + ": read error");
  return Parse(text.str(), path);
}

VectorArt VectorArt::Parse(std::string_view svgText, std::string_view origin) {
  TagScanner scanner(svgText, origin);
  VectorArt art;
  art.source_ = std::string(svgText);

  std::vector<std::string> open;   // element names from the root down
  std::size_t colliderDepth = 0;   // depth of the collider group while inside it, else 0
  bool sawCollider = false;
  bool sawRoot = false;
  float centreX = 0.0f;
  float centreY = 0.0f;

  Tag tag;
  while (scanner.Next(tag)) {
    if (tag.closing) {
      if (open.empty() || open.back() != tag.name) {
        scanner.Fail(tag.offset, "end tag </" + tag.name + "> does not match");
      }
      // Before the pop, the stack size is the depth of the element being closed. With the collider
      // group at depth 2, an inner group closes at 3 and leaves the state alone; only the
      // collider's own end tag resets it.
      if (colliderDepth == open.size()) colliderDepth = 0;
      open.pop_back();
      continue;
    }

    if (!sawRoot) {
      if (tag.name != "svg") scanner.Fail(tag.offset, "the root element is not <svg>");
      sawRoot = true;
      const std::string* viewBox = tag.Find("viewBox");
      if (viewBox == nullptr) scanner.Fail(tag.offset, "the <svg> element has no viewBox");
      std::vector<float> box;
      // The count is tested before the width and height are indexed, so a short list is reported
      // instead of read out of range.
      if (!ParseNumbers(*viewBox, box) || box.size() != 4 || box[2] <= 0.0f || box[3] <= 0.0f) {
        scanner.Fail(tag.offset, "malformed viewBox \"" + *viewBox + "\"");
      }
      art.width_ = box[2] / PixelsPerUnit;
      art.height_ = box[3] / PixelsPerUnit;
      // The centre stays in SVG units and includes the viewBox's own offset: "10 0 200 100" gives
      // 110 and 50.
      centreX = box[0] + box[2] * 0.5f;
      centreY = box[1] + box[3] * 0.5f;
    } else if (open.empty()) {
      // Once the root has been seen, an empty stack means that it has already ended.
      scanner.Fail(tag.offset, "content after the root element");
    }

    const std::string* id = tag.Find("id");
    const bool startsCollider = id != nullptr && *id == "collider";
    if (startsCollider) {
      if (tag.name != "g") scanner.Fail(tag.offset, "the collider must be a <g> group");
      if (sawCollider) scanner.Fail(tag.offset, "a second collider group");
      if (colliderDepth != 0) scanner.Fail(tag.offset, "nested collider group");
      if (!IsHidden(tag)) scanner.Fail(tag.offset, "the collider group must have display=\"none\"");
      sawCollider = true;
    }

    // The depth is not set until the group is pushed below, so startsCollider makes these rules
    // cover the group's own tag too.
    if (colliderDepth != 0 || startsCollider) {
      if (tag.Find("transform") != nullptr) {
        scanner.Fail(tag.offset, "transforms are not allowed inside the collider group");
      }
      if (tag.name == "polygon") {
        const int index = static_cast<int>(art.parts_.size()) + 1;
        const std::string where = "collider part " + std::to_string(index);
        const std::string* points = tag.Find("points");
        std::vector<float> numbers;
        // Fail throws, so the pointer is known to be non-null when it is dereferenced below.
        if (points == nullptr) scanner.Fail(tag.offset, where + " has no points");
        if (!ParseNumbers(*points, numbers) || numbers.size() % 2 != 0) {
          scanner.Fail(tag.offset, where + " has malformed points");
        }
        ArtPolygon part;
        for (std::size_t i = 0; i < numbers.size(); i += 2) {
          // SVG y grows downwards, so it is subtracted from the centre: with the centre at (100,
          // 50), the point (150, 20) becomes (50, 30) before scaling, right of and above the
          // origin.
          part.push_back({(numbers[i] - centreX) / PixelsPerUnit, (centreY - numbers[i + 1]) / PixelsPerUnit});
        }
        if (const std::string fault = NormalisePart(part); !fault.empty()) {
          scanner.Fail(tag.offset, where + " " + fault);
        }
        art.parts_.push_back(std::move(part));
      } else if (tag.name != "g" && tag.name != "title" && tag.name != "desc") {
        scanner.Fail(tag.offset, "only <polygon> parts may appear in the collider group, not <" + tag.name + ">");
      }
    }

    if (!tag.selfClosing) {
      open.push_back(tag.name);
      // Taken after the push, so the depth includes the group itself and is at least 1, leaving 0
      // free to mean outside.
      if (startsCollider) colliderDepth = open.size();
    } else if (startsCollider) {
      scanner.Fail(tag.offset, "the collider group is empty");
    }
  }

  if (!sawRoot) throw VectorArtError(std::string(origin) + ": no <svg> element");
  if (!open.empty()) throw VectorArtError(std::string(origin) + ": <" + open.back() + "> is never closed");
  // Art without a collider group is accepted and has no parts, but a group that is present must
  // contribute at least one polygon.
  if (sawCollider && art.parts_.empty()) throw VectorArtError(std::string(origin) + ": the collider group is empty");
  return art;
}

// Shoelace formula: positive for counter-clockwise outlines, negative for clockwise, zero for an
// empty one. The unit square sums to 2 and halves to 1. Products are formed in double to lose less
// when large terms cancel.
float VectorArt::PolygonArea(const ArtPolygon& polygon) {
  double twice = 0.0;
  const std::size_t n = polygon.size();
  for (std::size_t i = 0; i < n; ++i) {
    const ArtPoint a = polygon[i];
    const ArtPoint b = polygon[(i + 1) % n];
    twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return static_cast<float>(twice * 0.5);
}

// Sums the parts one by one, so ground covered by two overlapping parts counts twice.
float VectorArt::ColliderArea() const {
  float total = 0.0f;
  for (const ArtPolygon& part : parts_) total += std::fabs(PolygonArea(part));
  return total;
}

}  // namespace engine
