/*
 * Defines the one shared host object; its hooks start empty.
 */
#include "BrowserHost.h"

BrowserHost g_browserHost;
