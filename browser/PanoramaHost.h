// What the panorama dialog and its stitcher ask of the program around them: a progress window,
// the picture windows, the untitled pictures' numbers, the dialog's remembered size and the list
// of open pictures. The program fills the hooks at start-up; a hook left empty gives the answer of
// a program without that part (no progress window, no window opened, number 0).
#pragma once
#include "GPoint.h"
#include "GString.h"

#include <functional>
#include <memory>

class TComponent;
class TFileListView;
namespace BV
{
class Picture;
}

// The progress window of a stitching run, with its Cancel button.
class PanoramaProgress
{
  public:
    virtual ~PanoramaProgress() = default;
    virtual void SetCaption(const GString& caption) = 0;
    virtual void SetMax(int maximum) = 0;
    // Position and text let pending messages run.
    virtual void SetPosition(int position) = 0;
    virtual void SetText(const GString& text) = 0;
    virtual bool WasCancelled() const = 0;
    virtual void Show() = 0;
};

struct PanoramaHost
{
    std::function<std::unique_ptr<PanoramaProgress>()> createProgress;
    // Opens a picture window that takes the picture over; false leaves it with the caller.
    std::function<bool(BV::Picture* picture)> openPictureWindow;
    std::function<int()> nextUntitledNumber;
    // The panorama dialog's size kept in the user settings.
    std::function<GPoint()> getDialogSize;
    std::function<void(const GPoint& size)> setDialogSize;
    // Lists the pictures open in the main window, each as an item whose description carries the
    // picture.
    std::function<void(TFileListView* view)> listOpenPictures;
    // Opens the web address that a key of section "Web" of "Install.cfg" names (the maker's page
    // when it names none), and only when it is an http or https address.
    std::function<void(const char* key)> openWebLink;

    std::unique_ptr<PanoramaProgress> CreateProgress() const
    {
        return createProgress ? createProgress() : nullptr;
    }
    bool OpenPictureWindow(BV::Picture* picture) const
    {
        return openPictureWindow && openPictureWindow(picture);
    }
    int NextUntitledNumber() const { return nextUntitledNumber ? nextUntitledNumber() : 0; }
};

extern PanoramaHost g_panoramaHost;
