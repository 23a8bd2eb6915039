# Writes INPUT (an HTML file) into OUTPUT as the text returned by LeaderboardPage::Html().
file(READ "${INPUT}" page)
string(FIND "${page}" ")critterpage\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} must not contain the raw-string end marker")
endif()
file(WRITE "${OUTPUT}" "// Generated from ${INPUT}; edit that file instead.\n#include \"server/web/LeaderboardPage.h\"\n\nnamespace critter_server {\n\nstd::string_view LeaderboardPage::Html() {\n  static constexpr std::string_view kPage = R\"critterpage(${page})critterpage\";\n  return kPage;\n}\n\n}  // namespace critter_server\n")
