/*
 * Defines the one host object; its hooks start out empty.
 */
#include "ImportHost.h"

ImportHost g_importHost;
