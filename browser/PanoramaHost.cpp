/*
 * Defines the one set of hooks that the program shares.
 */
#include "PanoramaHost.h"

PanoramaHost g_panoramaHost;
