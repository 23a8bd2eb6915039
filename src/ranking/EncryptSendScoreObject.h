#pragma once

#include <string>

// The encrypted score record as it goes to the score server: the IV and the ciphertext, both
// in one-line Base64. Empty halves mean no usable key was configured.
struct EncryptSendScoreObject {
  std::string iv_base64;
  std::string jsondata_base64;

  // Both halves present; an incomplete record is never sent.
  bool IsComplete() const;
};
