/*
 * Gives the interface's virtual destructor its one definition, outside the header.
 */
#include "share/ShareResultSource.h"

ShareResultSource::~ShareResultSource() = default;
