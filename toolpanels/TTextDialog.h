// The text effects window: the drop shadow and the 3D highlighting of the text tool's current
// style. It edits the tool's style block in place and, after every change, has the tool apply it
// to the text being edited, so the picture shows each change at once. It stays on top, is not
// modal, and OK only hides it; there is no cancel.
#pragma once
#include "DialogSkinForm.h"
#include "TextStyle.h"

#include <cstdint>
#include <memory>
#include <vector>

class GcButton;
class TBitBtn;
class TCheckBox;
class TControl;
class TDirectionControl;
class TGroupBox;
class TImageList;
class TIntEdit;
class TLabel;
class TPopupMenu;
class TSpeedButton;
class TTrackBar;
class TUpDown;
class TextToolMode;

class TTextDialog : public DialogSkinForm
{
  public:
    // Built centred on the screen and loaded from the tool's style; not shown.
    TTextDialog(TComponent* owner, TextToolMode* tool);
    ~TTextDialog() override;
    AnsiString ClassName() const override { return "TTextDialog"; }

    // Every style field into its controls (edit and bar or picker alike), the shape button's
    // picture included; nothing is applied meanwhile.
    void LoadControls();
    // Each group's controls usable exactly while its switch is on.
    void EnableControls();
    // The controls into the style, then the tool applies it; nothing while the controls load.
    void ApplyStyle();
    void FormShow();

    // The handlers of the controls.
    void SBoxClick();
    void BBoxClick();
    void SDirectionChange();
    void SDirEditChange();
    void BDirectionChange();
    void BDirEditChange();
    // A shadow edit that the user changed, or its arrows.
    void ShadowEditChange(TIntEdit* edit, int32_t TextStyle::*field);
    void ShadowArrowsClick(TUpDown* arrows, TIntEdit* edit);
    // A highlighting bar moved (by the user or by its edit), or its edit changed.
    void BarChange(TTrackBar* bar, TIntEdit* edit);
    void BarEditChange(TTrackBar* bar, TIntEdit* edit);
    void SClrBtnClick();
    void BevelBtnClick();
    // Item k (0..6) of the edge shape menu.
    void ShapeItemClick(int shape);
    void OkClick(GcButton* button);

    // After the tool has applied the style; for those that follow the dialog's changes.
    TNotifyEvent OnStyleApplied;

    // The shadow group.
    TGroupBox* ShadowGroup = nullptr;
    TCheckBox* SBox = nullptr;
    TDirectionControl* SDirection = nullptr;
    TIntEdit* SDirEdit = nullptr;
    TIntEdit* SDistEdit = nullptr;
    TUpDown* SDistA = nullptr;
    TIntEdit* STransEdit = nullptr;
    TUpDown* STransEditA = nullptr;
    TIntEdit* SSmoothEdit = nullptr;
    TUpDown* SSmoothEditA = nullptr;
    TBitBtn* SClrBtn = nullptr;
    // The highlighting group.
    TGroupBox* BevelGroup = nullptr;
    TCheckBox* BBox = nullptr;
    TDirectionControl* BDirection = nullptr;
    TIntEdit* BDirEdit = nullptr;
    TSpeedButton* BevelBtn = nullptr;
    TTrackBar* BevelWBar = nullptr;
    TIntEdit* BevelWEdit = nullptr;
    TTrackBar* BInclBar = nullptr;
    TIntEdit* BInclEdit = nullptr;
    TTrackBar* BDepthBar = nullptr;
    TIntEdit* BDepthEdit = nullptr;
    TTrackBar* BGlanzBar = nullptr;
    TIntEdit* BGlanzEdit = nullptr;
    TTrackBar* BMetalBar = nullptr;
    TIntEdit* BMetalEdit = nullptr;
    // The seven edge shapes, for the shape button and its menu.
    TImageList* ImageList1 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;
    std::unique_ptr<GcButton> OkButton;

  private:
    TLabel* AddLabel(TGroupBox* group, int left, int top, const AnsiString& caption);
    TIntEdit* AddEdit(TGroupBox* group, int left, int top, int minimum, int maximum);
    TUpDown* AddArrows(TGroupBox* group, TIntEdit* edit, int minimum, int maximum);
    TTrackBar* AddBar(TGroupBox* group, int top, int minimum, int maximum, int frequency);
    // A captioned bar with its edit in a row of the highlighting group, and the unit after it.
    void AddBarRow(int top, int captionId, bool colon, int minimum, int maximum, int frequency,
                   const char* unit, TTrackBar*& bar, TIntEdit*& edit);
    void ShowShape();
    void DrawSwatch();

    TextToolMode* m_tool;
    TextStyle* m_style;
    bool m_loading = false;
    // What each switch makes usable.
    std::vector<TControl*> m_shadowControls;
    std::vector<TControl*> m_bevelControls;
};
