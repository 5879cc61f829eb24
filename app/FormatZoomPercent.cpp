#include "FormatZoomPercent.h"

#include <cmath>
#include <cstdio>

GString FormatZoomPercent(double zoom)
{
    const double percent = zoom * 100;
    // Printed as doubles cut to whole numbers: no conversion to int can overflow.
    char text[48];
    if (zoom == std::trunc(zoom))
        std::snprintf(text, sizeof text, "%4.0f%%", std::trunc(percent));
    else if (zoom < 0.1)
        std::snprintf(text, sizeof text, "%1.3f%%", percent);
    else if (zoom < 1)
        std::snprintf(text, sizeof text, "%2.2f%%", percent);
    else if (zoom < 10)
        std::snprintf(text, sizeof text, "%3.1f%%", percent);
    else
        std::snprintf(text, sizeof text, "%.0f%%", std::trunc(percent));
    return GString(text);
}
