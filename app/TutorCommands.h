// The main window's task-assistant commands: the Tasks menu, the assistant's tool-bar button and
// the requests of other programs start the menu session and task pages; the pages send their
// control commands (brushes, one-click corrections, sharpening strength, lasso mode, turns and
// flips) and parameter commands (named parameters of the current layer's effect) here, and end
// with Apply or Cancel here.
#pragma once
#include "TutorMainWindow.h"

class TMainForm;
class TObject;
namespace BV
{
class Picture;
}

class TutorCommands : public TutorMainWindow
{
  public:
    explicit TutorCommands(TMainForm& form);
    ~TutorCommands() override;

    // Task numbers 1 to 20 of other programs and the command line: the category shown for the
    // task (0 none, else the menu group 1 to 3) and the page it starts (0 none).
    static unsigned char TutorCategoryForTask(int task);
    static unsigned char TutorPageForTask(int task);

    // Shows the task's category when it has one, then starts its page (only the menu for 0).
    void StartTutorTask(int task);
    // The menu session unless it runs; then, for a page other than 0 and with a picture active,
    // that page's session on the active picture. A page session that runs already on any picture
    // starts no second one. A page that cannot be built is cancelled at once. True when what was
    // asked for runs.
    bool StartTutorPage(unsigned char page) override;
    // Ends the sessions of the picture whose page session runs, from the top down to and with the
    // page session; nothing when no page runs.
    void PopTutorPages(bool commit) override;
    void EndTutorMenuSession() override;
    void TutorControlCommand(int command) override;
    void TutorSetEffectParam(int command, int value) override;

    // The picture's window closes: a task page on it is cancelled, so that the panel shows the menu.
    void CancelPageOf(BV::Picture& picture);
    // The picture that runs a task page: the active one when it does, else the first open one
    // that does; none when no page runs.
    BV::Picture* FindTutorPagePicture() const;

    // The Tasks menu: a task item starts the page of its tag; the assistant's item (and its tool
    // button) the menu only.
    void OnAssiMIClick(TObject* sender);
    void OpenTutorMIClick(TObject* sender);

  private:
    // Pops the picture's sessions down to and with its page session.
    void PopTutorPagesOf(BV::Picture& picture, bool commit);
    // The one-click correction of command 4 (contrast) or 5 (colour) over the page's effect.
    void RunAutoCorrection(bool colour);

    TMainForm& m_form;
};
