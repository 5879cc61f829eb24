/*
 * Defines the one shared host object, whose hooks all start empty.
 */
#include "CoreHost.h"

CoreHost g_coreHost;
