// The main window's view commands: zoom steps, the zoom bar, fitting windows and pictures to each
// other, zooming to an area, tiling the picture windows and the automatic fixes.
#pragma once
#include "GcSizeConstraints.h"

#include <cstdint>

class GcComboBox;
class GcTrackBar;
class GRect;
class GString;
class TMainForm;
class TObject;
class TPicFrame;

class ViewCommands
{
  public:
    // Works on the form's picture area, its zoom bar and its menu.
    explicit ViewCommands(TMainForm& form);
    ViewCommands(const ViewCommands&) = delete;
    ViewCommands& operator=(const ViewCommands&) = delete;

    // The next zoom of the zoom-in and zoom-out commands: 0.1, 0.25, 0.5, 1, 2, 3 and on in whole
    // steps; zooming out stays at 0.1.
    static double ZoomInStep(double zoom);
    static double ZoomOutStep(double zoom);
    // The menu commands; each works on the active picture window and does nothing without one.
    void ZoomInItemClick(TObject* sender);
    void ZoomOutItemClick(TObject* sender);
    void Zoom100ButtonClick(TObject* sender);
    void ViewAllItemClick(TObject* sender);
    void FullScreenItemClick(TObject* sender);
    void AdaptWindowSizeMIClick(TObject* sender);
    void HQRenderingMIClick(TObject* sender);
    void ZoomToSelectionClick(TObject* sender);
    void ZoomToObjectClick(TObject* sender);
    void CascadeFramesMIClick(TObject* sender);
    void TileFramesMatrixMIClick(TObject* sender);
    void TileFramesHorzMIClick(TObject* sender);
    void TileFramesVertMIClick(TObject* sender);
    // The automatic fixes of the active picture's current layer, one undo step each.
    void AutoContrastMIClick(TObject* sender);
    void OnAutoColorMIClick(TObject* sender);
    // The active window shows the selection's bounds, or the current layer's.
    void ZoomToSelection();
    void ZoomToObject();
    // Zooms the window so that the picture rectangle fills four fifths of it, centred; nothing for
    // an empty rectangle.
    void ZoomToRect(TPicFrame* frame, const GRect& rect);
    // The zoom listener of every picture window: the zoom bar's list box and slider show its zoom.
    void OnZoomChanged(TPicFrame* frame);
    // A new window is fitted to the picture area when [Misc] AutoSize is on, else sized to its picture.
    void FitNewPictureWindow(TPicFrame* frame);
    // Zooms the picture to the picture area from its top-left corner; unless forced, a picture that
    // fits at 100 % is shown so in a window just large enough.
    void FitPictureToWindow(TPicFrame* frame, bool forced);
    // A restored window takes the size of its zoomed picture, as far as the picture area allows.
    void FitWindowToPicture(TPicFrame* frame);
    // Keypad plus and minus zoom the active window; Esc and F9 leave full-screen view.
    bool FormShortCut(uint16_t shortCut);
    // The main window's size limits: at least 800 x 600 (640 x 480 while a template is edited), at
    // most the whole virtual screen.
    GcSizeConstraints GetMinimumSize();

    // ---- The zoom bar

    // The zoom factor of a track-bar position: 0.1 at the minimum, 1 in the middle, 10 at the
    // maximum.
    static double TrackBarZoomFactor(int position, int minimum, int maximum);
    // The zoom factor of a zoom text in percent ("150%" gives 1.5); false, factor untouched, when
    // the text does not start with a positive number.
    static bool ZoomTextFactor(const GString& text, double& factor);
    // The zoom bar's slider and list box zoom the active window.
    void OnZoomTrackChange(GcTrackBar* trackBar, bool dragging);
    void OnZoomComboChange(GcComboBox* comboBox);

  private:
    void ZoomActiveFrame(double factor);

    TMainForm& m_form;
};
