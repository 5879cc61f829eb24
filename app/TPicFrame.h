// The window of one picture inside the main window's picture area: it owns the picture and shows
// its layers composed, scaled by its zoom and through the monitor gamma curves. Its caption is the
// picture's name; activating it makes its picture the main window's active one, and closing it
// takes it out of the picture area and deletes the picture.
#pragma once
#include "GPoint.h"
#include "PictureFrameSkinForm.h"

#include <cstdint>
#include <vector>

class GcPictureFramePanel;
class PictureAction;
namespace BV
{
class Picture;
}

class TPicFrame : public PictureFrameSkinForm
{
  public:
    static constexpr double kMinZoom = 0.1;
    static constexpr double kMaxZoom = 20.0;

    // Takes the picture over; the window is made inside the picture area at (0, 0, 500, 400),
    // with zoom 1, and stays hidden until shown.
    TPicFrame(BV::Picture* picture, GcPictureFramePanel* pictureArea);
    TPicFrame(const TPicFrame&) = delete;
    TPicFrame& operator=(const TPicFrame&) = delete;
    ~TPicFrame() override;
    AnsiString ClassName() const override { return "TPicFrame"; }

    BV::Picture* GetPicture() const override { return m_picture; }

    // Screen pixels per picture pixel, kept within kMinZoom..kMaxZoom (a value that is not a
    // number counts as kMinZoom); highQuality smooths the scaled picture.
    void SetZoom(double factor, bool highQuality);
    double GetZoom() const { return m_zoom; }
    bool IsHighQuality() const { return m_highQuality; }
    // The zoomed picture's size in screen pixels.
    GPoint GetZoomedSize() const;

    // The picture's layers are composed anew at the next painting (after the picture changed).
    void PictureChanged();
    // The caption from the picture's name.
    void UpdateCaption();
    // The picture's notice after every change: the window shows the new state.
    void OnPictureChanged(BV::Picture* picture, PictureAction* action);

    // The picture's visible layers composed bottom up, seen through the monitor gamma curves and
    // over white where they are transparent: one 0x00RRGGBB word per pixel, rows top down. Empty
    // when the picture cannot be composed.
    static std::vector<uint32_t> ComposeForDisplay(const BV::Picture& picture);

  protected:
    void Paint(GCanvas* canvas) override;
    void Activated() override;
    void BeforeClose() override;

  private:
    // The next window of the picture area becomes active once this one has left it.
    void FormClose(TObject* sender, TCloseAction& action);
    // The main window forgets the picture before it goes.
    void LetGoOfPicture();

    BV::Picture* m_picture;
    double m_zoom = 1.0;
    bool m_highQuality = false;
    std::vector<uint32_t> m_composed;
    bool m_composedValid = false;
};
