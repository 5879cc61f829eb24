// The items of a tool popup button, in list order.
#pragma once
#include "GVector.h"
#include "TPBItem.h"

using TPBItemVector = GVector<TPBItem>;
