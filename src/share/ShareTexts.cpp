/*
 * Joins the result's numbers, the tags and any store links into one string, with the flag choosing
 * the Japanese or English wording. Heights are formatted by MetreText, counts as plain integers.
 */
#include "share/ShareTexts.h"

#include "records/MetreText.h"

std::string ShareTexts::ClipText(int count, float heightMetres, bool japanese) {
  const std::string n = std::to_string(count);
  const std::string h = MetreText::Number(heightMetres);
  if (japanese) return n + "匹で" + h + "mのクリッタースタックを作りました！\n #クリッタースタック #CritterStack";
  return "stacked a " + h + "meter animal tower with " + n + " animals\n #CritterStack";
}

std::string ShareTexts::ScreenshotText(int count, bool japanese, const std::string& iosLink,
                                       const std::string& androidLink) {
  // The newlines at both ends separate the links from the count before them and the tags after
  // them.
  const std::string links = "\niOS:" + iosLink + "\nAndroid: " + androidLink + "\n";
  if (japanese) return std::to_string(count) + "匹積みました！" + links + "#クリッタースタック #CritterStack";
  return std::to_string(count) + " Animals！" + links + "#CritterStack";
}
