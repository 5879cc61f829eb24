/*
 * Anchors the destructor of the changed-rectangle map in one source file.
 */
#include "OperationTargetRects.h"

OperationTargetRects::~OperationTargetRects() = default;
