// "Create panorama pictures": the user collects pictures (open ones and files) side by side into
// the program-wide list of merge inputs, sets for each pair of neighbours the overlap, the
// vertical offset and the cross-fade, and watches the result in a preview with zoom and panning.
// On OK the caller merges the inputs (CreateMergedPicture); the automatic stitching through the
// panorama library and the hand-over to the stand-alone panorama program end the dialog
// themselves. At most one dialog exists at a time.
#pragma once
#include "GString.h"
#include "MergeElemVector.h"
#include "MergeRenderContext.h"
#include "ResizeSkinForm.h"

#include <cstdint>
#include <memory>
#include <vector>

class GcButton;
class TCallbackPreview;
class TCheckBox;
class TComboBox;
class TFileListView;
class TGroupBox;
class TIntEdit;
class TLabel;
class TListItem;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TSpeedButton;
class TTrackBar;
class TUpDown;
namespace BV
{
class Picture;
}

class TMergeImagesDialog : public ResizeSkinForm
{
  public:
    explicit TMergeImagesDialog(TComponent* owner);
    // Keeps the size for the next dialog and frees the inputs.
    ~TMergeImagesDialog() override;
    AnsiString ClassName() const override { return "TMergeImagesDialog"; }

    // The inputs in left-to-right order; the caller reads them after the dialog ended.
    static MergeElemVector& GetMergeElems();
    // The dialog that exists, if any.
    static TMergeImagesDialog* GetCurrent();
    // A picture window closes: the inputs and list items of its picture go, so that nothing reads
    // the picture once it is deleted.
    static void PictureClosing(BV::Picture* picture);

    // Docked into the main window by the task assistant: no frame, no OK, Cancel, automatic or
    // program button.
    void SetEmbedded();
    void SetResultOk();
    void SetResultCancel();
    bool GetCrop() const;

    // Event handlers (public for the callers and the tests).
    void FormShow(TObject* sender);
    void FormClose(TObject* sender);
    void ThumbViewDblClick(TObject* sender);
    void ThumbViewDblClickButton(GcButton* button);
    void ThumbViewChange();
    void AddFilesClick(GcButton* button);
    void DeleteImageClick(GcButton* button);
    void RemoveMenuItemClick(TObject* sender);
    void LinkBoxChange(TObject* sender);
    void HorzBarChange(TObject* sender);
    void VertBarChange(TObject* sender);
    void GradientWBarChange(TObject* sender);
    void GradientPosBarChange(TObject* sender);
    void HorzEditChange(TObject* sender);
    void VertEditChange(TObject* sender);
    void GradientWEditChange(TObject* sender);
    void GradientPosEditChange(TObject* sender);
    void HorzEditAClick(TObject* sender);
    void VertEditAClick(TObject* sender);
    void ZoomInButtonClick(TObject* sender);
    void ZoomOutButtonClick(TObject* sender);
    void CallbackPreviewMouseMove(TObject* sender, int x, int y, bool leftDown);
    void CallbackPreviewMouseUp(TObject* sender);
    void OkClick(GcButton* button);
    void CancelClick(GcButton* button);
    void AutoStitchClick(GcButton* button);
    void StartPanoramaProgram(GcButton* button);

    void AddFileElem(const GString& path);
    void AddOpenPictureElem(BV::Picture* picture);
    void RebuildRemoveMenu();
    void UpdateControls();
    void ClampScroll();
    void MergePreviewRow(int row, uint32_t* pixels);

    // The preview's view.
    int GetScrollX() const { return m_context.xOrigin; }
    int GetScrollY() const { return m_context.yOrigin; }
    int GetZoom() const { return m_context.zoom; }
    int GetCurrentLink() const { return m_currentLink; }
    bool IsRunning() const { return m_running; }
    // Whether the stand-alone program was found, and its file.
    bool HasPanoramaProgram() const { return m_programFound; }

    TGroupBox* Preview = nullptr;
    TCallbackPreview* CallbackPreview = nullptr;
    TPanel* Panel1 = nullptr;
    TSpeedButton* ZoomInButton = nullptr;
    TSpeedButton* ZoomOutButton = nullptr;
    TGroupBox* OverlappingBox = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label5 = nullptr;
    TComboBox* LinkBox = nullptr;
    TTrackBar* HorzBar = nullptr;
    TTrackBar* VertBar = nullptr;
    TUpDown* HorzEditA = nullptr;
    TUpDown* VertEditA = nullptr;
    TTrackBar* GradientWBar = nullptr;
    TTrackBar* GradientPosBar = nullptr;
    TIntEdit* HorzEdit = nullptr;
    TIntEdit* VertEdit = nullptr;
    TIntEdit* GradientWEdit = nullptr;
    TIntEdit* GradientPosEdit = nullptr;
    TGroupBox* ImgBox = nullptr;
    TFileListView* ThumbView = nullptr;
    TCheckBox* CropBox = nullptr;
    TPopupMenu* RemoveMenu = nullptr;
    std::unique_ptr<GcButton> AddImageButton;
    std::unique_ptr<GcButton> DeleteImageButton;
    std::unique_ptr<GcButton> AddFilesButton;
    std::unique_ptr<GcButton> OkButton;
    std::unique_ptr<GcButton> CancelButton;
    std::unique_ptr<GcButton> AutoButton;
    std::unique_ptr<GcButton> ProgramButton;

    // Zoom steps of the preview.
    static constexpr int kMinZoom = -8;
    static constexpr int kMaxZoom = 8;
    static constexpr int kStartZoom = -4;
    // The automatic stitching takes one to this many inputs.
    static constexpr int kMaxAutoInputs = 6;

  private:
    void LayOut();
    void AfterAppend();
    void RemoveElem(size_t index);
    // Stores a joint value into the current link's input.
    void StoreJoint(int which, int value);
    void AfterJointChange();
    void UpdatePositionControls(int blendWidth);
    void SetBusy(bool busy);
    void Redraw();

    MergeRenderContext m_context;
    // The preview's scratch row, as long as the preview is wide.
    std::vector<uint32_t> m_scratch;
    int m_currentLink = 0;
    bool m_haveLast = false;
    int m_lastX = 0;
    int m_lastY = 0;
    // Set while the controls are being filled, so that their change handlers store nothing.
    bool m_updating = false;
    // Set while an automatic run lets messages through.
    bool m_running = false;
    bool m_programFound = false;
    GString m_programPath;
};
