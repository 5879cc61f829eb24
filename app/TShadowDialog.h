// Gives the current object of a picture window a drop shadow: direction, distance, transparency,
// edge blur and colour, with a preview in the picture itself. The dialog does the work when it
// closes: OK adds the shadow the dialog shows as one undoable step, anything else leaves the
// picture as it was.
#pragma once
#include "DialogSkinForm.h"

#include <cstdint>
#include <memory>

class GcButton;
class GcNumEdit;
class TBitBtn;
class TDirectionControl;
class TGroupBox;
class TLabel;
class TPicFrame;
namespace BV
{
class Object;
class Picture;
} // namespace BV

class TShadowDialog : public DialogSkinForm
{
  public:
    // Direction 135, distance 15, transparency 25, blur 12, black.
    explicit TShadowDialog(TComponent* owner);
    ~TShadowDialog() override;
    AnsiString ClassName() const override { return "TShadowDialog"; }

    // The window whose picture's current object gets the shadow; set before running.
    void SetPictureWindow(TPicFrame* frame);

    // 0x00RRGGBB.
    uint32_t GetShadowColor() const { return m_color; }
    void SetShadowColor(uint32_t color);
    // The shadow in the picture for the preview, none before the first.
    BV::Object* GetPreviewShadow() const { return m_preview; }

    void DirectionChange();
    void DirEditChange(GcNumEdit* edit);
    void ColorButtonClick();
    void PreviewClick(GcButton* button);
    void OkClick(GcButton* button);
    void CancelClick(GcButton* button);
    void FormShow();
    void FormClose();

    TGroupBox* GroupBox1 = nullptr;
    TGroupBox* GroupBox2 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label6 = nullptr;
    TLabel* Label7 = nullptr;
    TLabel* Label8 = nullptr;
    TLabel* Label9 = nullptr;
    TDirectionControl* Direction = nullptr;
    TBitBtn* ColorButton = nullptr;
    std::unique_ptr<GcNumEdit> DirEdit;
    std::unique_ptr<GcNumEdit> DistanceEdit;
    std::unique_ptr<GcNumEdit> TransparencyEdit;
    std::unique_ptr<GcNumEdit> SmoothEdit;
    std::unique_ptr<GcButton> OkButton;
    std::unique_ptr<GcButton> CancelButton;
    std::unique_ptr<GcButton> PreviewButton;

  private:
    BV::Picture* Picture() const;
    // A shadow of the current object from the values shown; null without one.
    BV::Object* MakeShadow() const;
    void RemovePreview();
    void RepaintWindow();
    void DrawSwatch();

    TPicFrame* m_frame = nullptr;
    BV::Object* m_preview = nullptr;
    uint32_t m_color = 0;
    bool m_closed = false;
};
