// The member buttons of a button group, in joining order; not owned.
#pragma once
#include "GVector.h"

class GcButton;

using GcButtonVector = GVector<GcButton*>;
