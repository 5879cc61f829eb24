// Raised when an XML document read by path cannot be loaded or parsed. It carries no data: the
// reason has already gone to the trace hook.
#pragma once
#include "GEx.h"

class ExPathAccessXmlDoc : public GEx
{
};
