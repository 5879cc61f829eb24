/*
 * Holds the out-of-line destructor of the compound action on one layer.
 */
#include "LayerAction.h"

LayerAction::~LayerAction() = default;
