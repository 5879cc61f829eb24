// The VCL windows a container hosts.
#pragma once
#include "GVector.h"

class TWinControl;

using WinControlVector = GVector<TWinControl*>;
