/*
 * Gives the interface's virtual destructor one out-of-line definition.
 */
#include "ads/RewardAdStatusReceiver.h"

RewardAdStatusReceiver::~RewardAdStatusReceiver() = default;
