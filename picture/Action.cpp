/*
 * Gives actions a virtual destructor, so deleting through the base works.
 */
#include "Action.h"

Action::~Action() = default;
