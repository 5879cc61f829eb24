// The components of one dialog template by name, filled while the template is read.
#pragma once
#include "GMap.h"
#include "GString.h"

class GcComponent;

using GDlgCompPtrMap = GMap<GString, GcComponent*>;
