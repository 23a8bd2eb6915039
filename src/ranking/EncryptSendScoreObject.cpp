/*
 * Tells a record with both halves filled from an incomplete one.
 */
#include "ranking/EncryptSendScoreObject.h"

bool EncryptSendScoreObject::IsComplete() const { return !iv_base64.empty() && !jsondata_base64.empty(); }
