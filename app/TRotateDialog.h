// Asks for the angle of a free rotation of the whole picture and whether the uncovered corners are
// cut away, with a live preview of the active picture turned by that angle. The caller rotates.
#pragma once
#include "ResizeSkinForm.h"

#include <cstdint>
#include <memory>

class GcButton;
class GcNumEdit;
class TCallbackPreview;
class TCheckBox;
class TDirectionControl;
class TGroupBox;
class TLabel;
class TPanel;
namespace BV
{
class Picture;
}

// Where the turned picture lands in a preview of a given size (all in preview pixels).
struct RotatePreviewGeometry
{
    // The turned top-left, top-right and bottom-left corners of the picture.
    double corners[3][2] = {};
    // The turned picture's bounds after scaling, and its offset in the preview.
    double boundsWidth = 0;
    double boundsHeight = 0;
    double offsetX = 0;
    double offsetY = 0;
    // Picture pixels to preview pixels (at most 1: the preview never enlarges).
    double scale = 1;
    // The image area inside its one-pixel frame; right and bottom excluded.
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    // The columns and rows of the auto-cut rectangle's outline.
    int cropLeft = 0;
    int cropRight = 0;
    int cropTop = 0;
    int cropBottom = 0;
    // The picture's size, for the inverse map.
    int pictureWidth = 0;
    int pictureHeight = 0;
    // False for an empty picture or a preview too small to hold a frame: nothing is drawn.
    bool valid = false;

    // A W x H picture turned by the angle (radians, clockwise on the screen) in a PW x PH preview.
    static RotatePreviewGeometry Compute(int width, int height, int previewWidth, int previewHeight,
                                         double angle);
    // The picture point under the preview point; false without a geometry.
    bool ToPicture(double x, double y, double& u, double& v) const;
};

class TRotateDialog : public ResizeSkinForm
{
  public:
    // The angle 0, the crop box as last confirmed, the size as last left; previews the main
    // window's active picture.
    explicit TRotateDialog(TComponent* owner);
    ~TRotateDialog() override;
    AnsiString ClassName() const override { return "TRotateDialog"; }

    // Degrees, clockwise.
    double GetAngle() const { return m_angle; }
    // True when the picture is to be cut to the part without uncovered corners.
    bool GetCrop() const;

    // The crop box's state confirmed by the last OK, for the rest of the run.
    static bool& RememberedCrop();
    // Below this outer size the preview would shrink to nothing.
    static constexpr int kMinWidth = 300;
    static constexpr int kMinHeight = 280;

    void AngleEditChange(GcNumEdit* edit);
    void DegControlChange();
    void CropBoxClick();
    void OkClick(GcButton* button);
    void CancelClick(GcButton* button);

    // One row of the preview bitmap (0x00RRGGBB); row 0 recomputes the geometry first.
    void DrawPreviewRow(int row, uint32_t* pixels);
    const RotatePreviewGeometry& GetGeometry() const { return m_geometry; }

    TPanel* Panel3 = nullptr;
    TGroupBox* GroupBox = nullptr;
    TCallbackPreview* Preview = nullptr;
    TCheckBox* CropBox = nullptr;
    TPanel* Panel1 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TDirectionControl* DegControl = nullptr;
    TPanel* Panel2 = nullptr;
    std::unique_ptr<GcNumEdit> AngleEdit;
    std::unique_ptr<GcButton> OkButton;
    std::unique_ptr<GcButton> CancelButton;

  private:
    void LayOut();

    BV::Picture* m_picture = nullptr;
    double m_angle = 0;
    bool m_crop = false;
    RotatePreviewGeometry m_geometry;
    uint32_t m_background = 0;
    uint32_t m_shadow = 0;
    uint32_t m_highlight = 0;
};
