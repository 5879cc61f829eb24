/*
 * Defines the action base's virtual destructor, which leaves the picture undeleted.
 */
#include "PictureAction.h"

PictureAction::~PictureAction() = default;
