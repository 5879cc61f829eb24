// A tool that waits for the user to confirm or drop its work (crop, text, lasso): while it runs
// only the zoom commands, the zoom and tool-parameter bars and the exit command stay usable.
#pragma once
#include "ModalSession.h"

class ToolModalSession : public ModalSession
{
  public:
    ToolModalSession(BV::Picture* picture, const GString& title) : ModalSession(picture), m_title(title) {}

    unsigned char GetType() const override { return TypeToolModal; }
    bool Start() override { return true; }
    GString GetTitle() const override { return m_title; }
    PictureAction* Finish(bool, bool) override { return nullptr; }
    // Every command except 31, 36, 59, 100 to 104, 107 and 130.
    bool DisablesCommand(BV::CommandID command) const override;

  protected:
    GString m_title;
};
