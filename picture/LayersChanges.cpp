/*
 * Gives the change map's virtual destructor its out-of-line definition.
 */
#include "LayersChanges.h"

LayersChanges::~LayersChanges() = default;
