#pragma once

#include <string>

// The texts handed to the share sheet with a clip or a screenshot of the result.
class ShareTexts {
 public:
  // With a clip: the tower's count and height, then the game's tags.
  static std::string ClipText(int count, float heightMetres, bool japanese);
  // With a screenshot: the count, the two store links and the tags.
  static std::string ScreenshotText(int count, bool japanese, const std::string& iosLink,
                                    const std::string& androidLink);
};
