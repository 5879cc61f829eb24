// How the main window answers its pictures and picture windows: actions done, undone and redone,
// a new current layer, a window activated, deactivated or closing, and layers dropped onto a
// picture.
#pragma once
#include "windows.h"

#include <cstddef>

class GPoint;
class PictureAction;
class TMainForm;
class TPicFrame;
namespace BV
{
class Layer;
class Picture;
} // namespace BV

class PictureReactions
{
  public:
    // Works on the form's picture area, its panels and its title.
    explicit PictureReactions(TMainForm& form);
    PictureReactions(const PictureReactions&) = delete;
    PictureReactions& operator=(const PictureReactions&) = delete;

    // An action done, undone or redone on the picture: its windows repaint what it touched, the
    // undo buttons, menus and captions follow, and the object manager shows once there are objects.
    void OnPictureAction(BV::Picture* picture, PictureAction* action);
    // The picture's current layer changed: the active window redraws its overlays.
    void OnCurrentLayerChanged(BV::Picture* picture);
    // The window became active (the picture area's listener, and the window itself): its picture
    // becomes the active one and the command states follow.
    void OnFrameActivated(TPicFrame* frame);
    // The title names the active picture window's caption after the program's name, so that the
    // name of a maximised picture, whose own title bar is hidden, stays in view.
    void UpdateTitle();
    // The window lost the activation: its picture's modal sessions end, down to the default one,
    // unless a task-assistant page is open on it.
    void EndPictureSessions(TPicFrame* frame);
    // The main window's close: every picture window is asked, the most recently used first, and
    // only once all agreed do they close; false as soon as one refuses.
    bool QueryCloseEveryWindow();
    // Whether the window may close: a running effect may be applied or dropped, a modified picture
    // saved; false when the user cancels or the save fails.
    bool QueryClosePictureWindow(TPicFrame* frame);
    // True, with the error shown, while the active picture is in a mode that must end before more
    // pictures are opened.
    bool IsPictureInMode();
    // The active picture's top modal session is the task assistant's.
    bool IsTaskPageActive() const;
    // Activates every window of the picture in the order they were added; the last stays active.
    void ShowPictureWindow(BV::Picture* picture);
    // The owner window of the first open template-editor picture that has one; none otherwise.
    HWND FindTemplateEditorCaller() const;
    // Kinds 1 and 2; false for none.
    static bool IsLayoutPicture(const BV::Picture* picture);
    // A layout picture, or the active picture was handed over by the sibling program.
    bool IsLayoutOrSiblingPicture(const BV::Picture* picture) const;
    // Shows or hides the layer and repaints the active window.
    void SetLayerVisible(BV::Layer* layer, bool visible);
    // Data kinds of the drops.
    static constexpr int kDropLayerBlock = 1;
    static constexpr int kDropDib = -3;
    // A dropped layer block or bitmap of `length` bytes becomes a new object on top of the window's
    // picture, centred on the point (picture coordinates) and kept inside the picture. A layer block
    // dropped onto the active window is its own layer coming back and is ignored. True when placed.
    bool DropLayerOnWindow(TPicFrame* frame, int kind, const void* data, size_t length, const GPoint& point);
    // The same for the window of the picture, the object centred in the picture; nothing when no
    // window shows it. True when placed.
    bool DropLayerOnPicture(BV::Picture* picture, int kind, const void* data, size_t length);

  private:
    TMainForm& m_form;
    // While the main window closes: first every picture window's questions are asked and nothing
    // is closed, then the windows close without asking again.
    enum class CloseStep
    {
        None,
        Asking,
        Answered
    };
    CloseStep m_closeStep = CloseStep::None;
};
