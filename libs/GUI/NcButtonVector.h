// The non-client buttons of a form: one list that owns them all, one that only lists the menu
// buttons.
#pragma once
#include "GOwnedVector.h"
#include "NcButton.h"

#include <vector>

using NcButtonVector = GOwnedVector<NcButton>;
using NcButtonRefVector = std::vector<NcButton*>;
