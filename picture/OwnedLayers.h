// The owning stack of layers, bottom to top: a picture's own layers, and layers read or copied
// aside until they replace a picture's own. Layers go with the holder from index 0 up; a layer
// taken out is the taker's.
#pragma once
#include "GOwnedVector.h"
#include "Layer.h"

namespace BV
{

class OwnedLayers : public GOwnedVector<Layer>
{
};

} // namespace BV
