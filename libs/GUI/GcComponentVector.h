// Child components of a container in the order they were added; not owned.
#pragma once
#include "GVector.h"

class GcComponent;

using GcComponentVector = GVector<GcComponent*>;
