// A list of actions that owns them: clearing or destroying it deletes every action, first to
// last. The undo and redo lists of a modal session and the parts of a compound action are such
// lists. Reading gives the actions as plain pointers; an action leaves the list only through
// TakeFront or TakeBack, which hand it over.
#pragma once
#include "GOwnedVector.h"
#include "PictureAction.h"

class PictureActionVector : public GOwnedVector<PictureAction>
{
};
