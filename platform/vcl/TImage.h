// A windowless control showing a picture: as it is, centred, stretched or scaled keeping its
// proportions.
#pragma once
#include "TGraphicControl.h"
#include "TPicture.h"

class TImage : public TGraphicControl
{
  public:
    explicit TImage(TComponent* owner);
    ~TImage() override;
    AnsiString ClassName() const override { return "TImage"; }

    TPicture* GetPicture() { return &m_picture; }
    void SetPicture(const TPicture* picture) { m_picture.Assign(picture); }
    // The picture's bitmap canvas (an empty picture becomes a bitmap of the control's size);
    // call Invalidate after drawing on it.
    TCanvas* GetCanvas();

    bool GetStretch() const { return m_stretch; }
    void SetStretch(bool value);
    bool GetCenter() const { return m_center; }
    void SetCenter(bool value);
    // Scales the picture down (or, with Stretch, up too) keeping its aspect.
    bool GetProportional() const { return m_proportional; }
    void SetProportional(bool value);
    bool GetTransparent() const { return m_transparent; }
    // Kept for the programs that set it: pictures here are complete before they are shown, so
    // there is no partial picture to show while loading.
    bool GetIncrementalDisplay() const { return m_incrementalDisplay; }
    void SetIncrementalDisplay(bool value) { m_incrementalDisplay = value; }
    void SetTransparent(bool value);

    // Where the picture is drawn, in the control's coordinates.
    TRect DestRect();

  protected:
    void Paint() override;
    bool CanAutoSize(int& newWidth, int& newHeight) override;

  private:
    void PictureChanged();

    TPicture m_picture;
    bool m_stretch = false;
    bool m_center = false;
    bool m_proportional = false;
    bool m_transparent = false;
    bool m_incrementalDisplay = false;
};
