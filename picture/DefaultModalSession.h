// The bottom modal session of every picture that a window shows: it holds the picture's
// ordinary undo history and blocks nothing.
#pragma once
#include "ModalSession.h"

class DefaultModalSession : public ModalSession
{
  public:
    explicit DefaultModalSession(BV::Picture* picture) : ModalSession(picture) {}

    unsigned char GetType() const override { return TypeDefaultModal; }
    bool Start() override { return true; }
    GString GetTitle() const override { return GString(); }
    PictureAction* Finish(bool, bool) override { return nullptr; }
};
