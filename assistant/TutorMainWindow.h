// What the task assistant asks of the main window: its pages change the picture only through the
// main window's task commands, as the menus do. The main window fills it in and hands it to the
// assistant's panel when it makes it.
#pragma once

class TutorMainWindow
{
  public:
    TutorMainWindow() = default;
    TutorMainWindow(const TutorMainWindow&) = delete;
    TutorMainWindow& operator=(const TutorMainWindow&) = delete;
    virtual ~TutorMainWindow() = default;

    // Starts the task-assistant menu session unless it runs, then, for a page 1 to 19 and with a
    // picture active, the page's session on that picture. True when what was asked for started.
    virtual bool StartTutorPage(unsigned char page) = 0;
    // Ends the page that runs: the sessions above its page session, then the page session itself,
    // all committed or all cancelled.
    virtual void PopTutorPages(bool commit) = 0;
    // Ends the task-assistant menu session, which hides the panel.
    virtual void EndTutorMenuSession() = 0;
    // The page commands 0 to 16 (brushes, one-click corrections, sharpening strength, lasso mode,
    // turns and flips); other numbers do nothing.
    virtual void TutorControlCommand(int command) = 0;
    // Sets the named parameter(s) of command 0 to 27 of the current layer's effect to the value.
    virtual void TutorSetEffectParam(int command, int value) = 0;
};
