/*
 * Maps the flag to a start count: free 1, taken 0.
 */
#include "GMutex.h"

GMutex::GMutex(bool initiallyFree) : GSemaphore(initiallyFree ? 1 : 0, 1) {}
