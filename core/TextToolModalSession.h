// The text tool's editing: the typed text waits on the picture until the user confirms it (it
// becomes a text layer) or drops it. Ended without asking, the text is kept.
#pragma once
#include "ToolModalSession.h"

class TextToolModalSession : public ToolModalSession
{
  public:
    explicit TextToolModalSession(BV::Picture* picture);

    unsigned char GetType() const override { return TypeTextToolModal; }
    // Shows the confirmation buttons of the tool-parameter bar; true.
    bool Start() override;
    // Hides the buttons and ends the text tool's editing; a committed text gives its done
    // action, none otherwise.
    PictureAction* Finish(bool commit, bool undoable) override;
    unsigned char GetAutoCloseMode() const override { return CloseCommit; }
    // The tool rule, and the keyboard shortcuts and undo buttons (129, 130) too.
    bool DisablesCommand(BV::CommandID command) const override;
};
