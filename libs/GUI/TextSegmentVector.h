// A text block's segments in text order; the vector owns them.
#pragma once
#include "TextSegment.h"

#include <memory>
#include <vector>

using TextSegmentVector = std::vector<std::unique_ptr<TextSegment>>;
