// A list of actions that owns them: clearing or destroying it deletes every action, first to
// last. The undo and redo lists of a modal session and the parts of a compound action are such
// lists.
#pragma once
#include "GVector.h"
#include "PictureAction.h"

class PictureActionVector : public GVector<PictureAction*>
{
  public:
    PictureActionVector() = default;
    PictureActionVector(const PictureActionVector&) = delete;
    PictureActionVector& operator=(const PictureActionVector&) = delete;
    ~PictureActionVector() override { Clear(); }

    // Deletes every action, first to last, and empties the list.
    void clear() { Clear(); }
    void Clear()
    {
        for (PictureAction* action : *this)
            delete action;
        GVector<PictureAction*>::clear();
    }
};
