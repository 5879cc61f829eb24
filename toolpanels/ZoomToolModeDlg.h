// The zoom tool's option panel: 100 %, whole picture, a divider, then fitting the selection and
// the current object into the window. The buttons call the view commands the panel is given, or
// else those the program installs for every zoom panel (the main window's, which work on the
// active picture window); a command that neither gives does nothing.
#pragma once
#include "ToolParamsDlg.h"

#include <functional>
#include <memory>

class GcButton;
class GcImage;

class ZoomToolModeDlg : public ToolParamsDlg
{
  public:
    struct Commands
    {
        std::function<void()> zoom100;
        std::function<void()> zoomWholePic;
        std::function<void()> zoomToSelection;
        std::function<void()> zoomToObject;
    };

    explicit ZoomToolModeDlg(Commands commands = Commands());
    ~ZoomToolModeDlg() override;

    void SetCommands(Commands commands) { m_commands = std::move(commands); }
    // The commands of every zoom panel that was given none; the main window installs them.
    static void SetDefaultCommands(Commands commands);

    // The buttons' click handlers.
    void OnZoom100(GcButton* button);
    void OnWholePic(GcButton* button);
    void OnZoomToSelection(GcButton* button);
    void OnZoomToObject(GcButton* button);

    GcButton* GetZoom100Button() const { return Zoom100.get(); }
    GcButton* GetWholePicButton() const { return WholePic.get(); }
    GcButton* GetZoomToSelectionButton() const { return ZoomToSelection.get(); }
    GcButton* GetZoomToObjectButton() const { return ZoomToObject.get(); }

  private:
    Commands m_commands;
    std::unique_ptr<GcButton> Zoom100;
    std::unique_ptr<GcButton> WholePic;
    std::unique_ptr<GcButton> ZoomToSelection;
    std::unique_ptr<GcButton> ZoomToObject;
};
