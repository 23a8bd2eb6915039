/*
 * Gives the daily rank receiver interface its out-of-line virtual destructor.
 */
#include "ranking/KbDailyRankReceiver.h"

KbDailyRankReceiver::~KbDailyRankReceiver() = default;
