// The zoom as the zoom list box and the picture windows' captions show it.
#pragma once
#include "GString.h"

// Whole factors as a right-aligned integer percentage ("  100%"), others with more decimals the
// smaller they are ("5.000%", "33.30%", "150.0%"), and large ones without ("1250%").
GString FormatZoomPercent(double zoom);
