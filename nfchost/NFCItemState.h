// The state the news-feed host keeps per news item: the item's id and its state (read, new, ...).
#pragma once
#include <cstdint>

struct NFCItemState
{
    uint32_t itemId;
    uint32_t state;
};
