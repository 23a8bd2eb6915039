/*
 * Feeds small SVG texts to the parser and checks the collider geometry that comes out, or the
 * error that is thrown. The helpers at the top build the text and compare polygons without caring
 * which vertex comes first. The geometry tests pin the change from picture units, with y down, to
 * world units around the picture's centre, with y up. Two tables then list accepted spellings and
 * rejected files, and the last tests cover the line number in an error and a file that does not
 * exist.
 */
#include "engine/draw/VectorArt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using engine::ArtPoint;
using engine::ArtPolygon;
using engine::VectorArt;
using engine::VectorArtError;

namespace {

std::string Svg(const std::string& viewBox, const std::string& colliderBody,
                const std::string& groupAttributes = "display=\"none\"") {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + viewBox + "\">\n"
         "<ellipse cx=\"50\" cy=\"50\" rx=\"40\" ry=\"30\" fill=\"#fa0\"/>\n"
         "<g id=\"collider\" " + groupAttributes + ">\n" + colliderBody + "\n</g>\n</svg>\n";
}

std::string Part(const std::string& points) { return "<polygon points=\"" + points + "\"/>"; }

// The tolerance absorbs float rounding from scaling and centring.
bool SamePoint(ArtPoint a, ArtPoint b) { return std::abs(a.x - b.x) < 1e-5f && std::abs(a.y - b.y) < 1e-5f; }

// The same cycle of vertices, starting anywhere.
bool SameCycle(const ArtPolygon& got, const std::vector<ArtPoint>& want) {
  // Equal sizes also keep want[i] in range below.
  if (got.size() != want.size()) return false;
  // Tries each vertex of got as the partner of want[0] and wraps round with the modulo. Only the
  // starting point is free: the same vertices in reverse order do not match, so the winding is
  // tested too.
  for (std::size_t start = 0; start < got.size(); ++start) {
    bool all = true;
    for (std::size_t i = 0; i < got.size() && all; ++i) all = SamePoint(got[(start + i) % got.size()], want[i]);
    if (all) return true;
  }
  return false;
}

}  // namespace

TEST(VectorArtParse, SizeAndPivotFollowTheViewBox) {
  // One world unit is 100 viewBox units, so 200 by 100 becomes 2 by 1.
  const VectorArt art = VectorArt::Parse(Svg("0 0 200 100", Part("0,0 200,0 200,100 0,100")));
  EXPECT_FLOAT_EQ(art.Width(), 2.0f);
  EXPECT_FLOAT_EQ(art.Height(), 1.0f);
  ASSERT_EQ(art.ColliderParts().size(), 1u);
  // Top-left pixel corner lands at (-1, +0.5): y flips, origin moves to the centre.
  EXPECT_TRUE(SameCycle(art.ColliderParts()[0], {{-1.0f, -0.5f}, {1.0f, -0.5f}, {1.0f, 0.5f}, {-1.0f, 0.5f}}));
  EXPECT_FLOAT_EQ(art.ColliderArea(), 2.0f);
}

TEST(VectorArtParse, ViewBoxOffsetMovesThePivot) {
  // The centre of this viewBox is (150, 100), not (50, 50). The vertex (150, 150) is therefore 50
  // units below the centre and lands at (0, -0.5).
  const VectorArt art = VectorArt::Parse(Svg("100 50 100 100", Part("100,50 200,50 150,150")));
  ASSERT_EQ(art.ColliderParts().size(), 1u);
  EXPECT_TRUE(SameCycle(art.ColliderParts()[0], {{0.0f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}}));
}

TEST(VectorArtParse, EitherAuthoredWindingComesOutCounterClockwise) {
  struct Case {
    const char* name;
    const char* points;
  };
  // Flipping the y axis along with the coordinates leaves the visible winding as it was, so shapes
  // drawn clockwise on screen have to be reversed and the counter-clockwise one kept.
  const Case cases[] = {
      {"clockwise on screen", "10,10 90,10 90,90 10,90"},
      {"counter-clockwise on screen", "10,10 10,90 90,90 90,10"},
      {"triangle", "50,5 95,95 5,95"},
      {"octagon", "30,0 70,0 100,30 100,70 70,100 30,100 0,70 0,30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VectorArt art = VectorArt::Parse(Svg("0 0 100 100", Part(c.points)));
    ASSERT_EQ(art.ColliderParts().size(), 1u);
    // The signed area is positive only for counter-clockwise order with y up.
    EXPECT_GT(VectorArt::PolygonArea(art.ColliderParts()[0]), 0.0f);
  }
}

TEST(VectorArtParse, AreaAddsUpAllParts) {
  // The square covers 100 x 100 units, which is 1.0. The right triangle has legs of 200 and 50, so
  // 5000 square units, which is 0.5.
  const VectorArt art = VectorArt::Parse(
      Svg("0 0 300 100", Part("0,0 100,0 100,100 0,100") + Part("100,0 300,0 300,50")));
  ASSERT_EQ(art.ColliderParts().size(), 2u);
  EXPECT_NEAR(art.ColliderArea(), 1.0f + 0.5f, 1e-5f);
}

TEST(VectorArtParse, AcceptsTheSyntaxVariantsWeWrite) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t parts;
  };
  // In the compact row a minus sign also starts a new number, so "0-0" reads as 0 and -0. A
  // closing vertex equal to the first is accepted, unlike the duplicate inside a polygon in the
  // table of rejected files. The last row has collinear points in a polygon outside any collider
  // group, which must neither fail nor count as a part.
  const Case cases[] = {
      {"prolog, comments and doctype",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE svg>\n<!-- a <g id=\"collider\"> in a comment -->\n" +
           Svg("0 0 100 100", Part("0,0 100,0 50,100")),
       1},
      {"single quotes and style display", Svg("0 0 100 100", Part("0,0 100,0 50,100"), "style='display: none'"), 1},
      {"nested group and title", Svg("0 0 100 100", "<title>legs</title><g>" + Part("0,0 100,0 50,100") + "</g>"), 1},
      {"compact numbers", Svg("0 0 100 100", Part("0-0 1e2,0 50 100")), 1},
      {"first vertex repeated at the end", Svg("0 0 100 100", Part("0,0 100,0 50,100 0,0")), 1},
      {"explicit end tags", Svg("0 0 100 100", "<polygon points=\"0,0 100,0 50,100\"></polygon>"), 1},
      {"no collider group", "<svg viewBox=\"0 0 10 10\"><polygon points=\"0,0 9,0 5,5 4,5 3,5\"/></svg>", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VectorArt art;
    ASSERT_NO_THROW(art = VectorArt::Parse(c.text));
    EXPECT_EQ(art.ColliderParts().size(), c.parts);
    EXPECT_EQ(art.HasCollider(), c.parts > 0);
  }
}

TEST(VectorArtParse, RejectsBrokenFilesWithAClearReason) {
  struct Case {
    const char* name;
    std::string text;
    // A fragment the message must contain, so a file refused for some other reason still fails the
    // test.
    const char* reason;
  };
  // The self-crossing part is a five-pointed star whose corners all turn the same way, so checking
  // turn directions alone would accept it. Three points on one line have no area and must be
  // called degenerate, while a square with an extra point on one side must be called collinear.
  // Nine vertices is one more than the octagon accepted above.
  const Case cases[] = {
      {"no viewBox", "<svg><g id=\"collider\" display=\"none\">" + Part("0,0 1,0 0,1") + "</g></svg>", "viewBox"},
      {"viewBox with three numbers", Svg("0 0 100", Part("0,0 100,0 50,100")), "viewBox"},
      {"viewBox of zero width", Svg("0 0 0 100", Part("0,0 100,0 50,100")), "viewBox"},
      {"not an svg", "<html viewBox=\"0 0 1 1\"></html>", "root"},
      {"empty text", "", "no <svg>"},
      {"concave part", Svg("0 0 100 100", Part("0,0 100,0 100,100 50,20 0,100")), "not convex"},
      {"self-crossing part", Svg("0 0 100 100", Part("50,0 79,90 2,35 98,35 21,90")), "not convex"},
      {"nine vertices",
       Svg("0 0 100 100", Part("50,0 82,12 98,40 95,72 72,95 40,98 12,82 0,50 15,18")), "9 vertices"},
      {"two vertices", Svg("0 0 100 100", Part("0,0 100,100")), "fewer than 3"},
      {"collinear vertices", Svg("0 0 100 100", Part("0,0 50,0 100,0 100,100 0,100")), "collinear"},
      {"duplicate vertices", Svg("0 0 100 100", Part("0,0 100,0 100,0 100,100 0,100")), "duplicate"},
      {"zero area", Svg("0 0 100 100", Part("0,0 50,50 100,100")), "degenerate"},
      {"odd coordinate count", Svg("0 0 100 100", Part("0,0 100,0 50")), "malformed points"},
      {"not a number", Svg("0 0 100 100", Part("0,0 100,0 5x,100")), "malformed points"},
      {"no points", Svg("0 0 100 100", "<polygon/>"), "no points"},
      {"visible collider", Svg("0 0 100 100", Part("0,0 100,0 50,100"), ""), "display"},
      {"transform in collider", Svg("0 0 100 100", "<polygon transform=\"scale(2)\" points=\"0,0 9,0 5,9\"/>"),
       "transform"},
      {"circle in collider", Svg("0 0 100 100", "<circle cx=\"5\" cy=\"5\" r=\"5\"/>"), "only <polygon>"},
      {"empty collider", Svg("0 0 100 100", ""), "empty"},
      {"two collider groups",
       "<svg viewBox=\"0 0 100 100\"><g id=\"collider\" display=\"none\">" + Part("0,0 100,0 50,100") +
           "</g><g id=\"collider\" display=\"none\">" + Part("0,0 100,0 50,100") + "</g></svg>",
       "second collider"},
      {"unclosed element", "<svg viewBox=\"0 0 10 10\"><g>", "never closed"},
      {"mismatched end tag", "<svg viewBox=\"0 0 10 10\"><g></svg>", "does not match"},
      {"unquoted attribute", "<svg viewBox=0></svg>", "not quoted"},
      {"unterminated comment", "<svg viewBox=\"0 0 1 1\"><!-- </svg>", "unterminated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      VectorArt::Parse(c.text, "case.svg");
      // Not fatal, so the remaining rows still run.
      ADD_FAILURE() << "accepted";
    } catch (const VectorArtError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
      // Searching backwards from position 0 can only match at the very start, so this requires the
      // message to begin with the given file name.
      EXPECT_EQ(message.rfind("case.svg", 0), 0u) << message;
    }
  }
}

TEST(VectorArtParse, ErrorNamesTheLineOfTheFaultyPart) {
  const std::string text = Svg("0 0 100 100", Part("0,0 100,0 50,100") + "\n" + Part("0,0 100,0 100,100 50,20 0,100"));
  try {
    VectorArt::Parse(text, "cow.svg");
    FAIL() << "accepted";
  } catch (const VectorArtError& e) {
    EXPECT_NE(std::string(e.what()).find("cow.svg:5: collider part 2"), std::string::npos) << e.what();
  }
}

TEST(VectorArtLoad, MissingFileIsAnError) {
  try {
    VectorArt::Load("/nonexistent/animal999.svg");
    FAIL() << "loaded";
  } catch (const VectorArtError& e) {
    // The path must be in the message so that a failed load shows which file was wanted.
    EXPECT_NE(std::string(e.what()).find("/nonexistent/animal999.svg"), std::string::npos);
  }
}
