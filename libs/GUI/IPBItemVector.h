// The items of an icon popup button, in list order.
#pragma once
#include "GVector.h"
#include "IPBItem.h"

using IPBItemVector = GVector<IPBItem>;
