// Everything of the platform layer that the program's code calls by its Windows names.
#pragma once
#include "wintypes.h"
#include "error.h"
