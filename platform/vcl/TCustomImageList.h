// A list of equally sized images over the platform's image lists. The list is made on first use;
// a list taken over with ShareImages on (a shared system list) is never destroyed by this one.
#pragma once
#include "ImgList.h"
#include "TColor.h"
#include "TComponent.h"
#include "TObject.h"
#include "windows.h"

#include "controls/imagelist.h"

class TBitmap;
class TCanvas;

class TCustomImageList : public TComponent
{
  public:
    explicit TCustomImageList(TComponent* owner);
    TCustomImageList(int width, int height, TComponent* owner);
    ~TCustomImageList() override;
    AnsiString ClassName() const override { return "TCustomImageList"; }

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // A new size removes every image; sizes below 1 are ignored.
    void SetWidth(int value) { SetSize(value, m_height); }
    void SetHeight(int value) { SetSize(m_width, value); }
    void SetSize(int width, int height);
    int GetCount();

    // Each adds as many images as the bitmap holds side by side; the index of the first, -1 when
    // nothing could be added (an empty or missing bitmap).
    int Add(TBitmap* image, TBitmap* mask);
    // The pixels of the colour are transparent.
    int AddMasked(TBitmap* image, TColor maskColor);
    int AddIcon(HICON icon);
    // False for an index outside the list.
    bool Replace(int index, TBitmap* image, TBitmap* mask);
    bool Delete(int index);
    void Clear();

    // Draws the image at (x, y) of the canvas in the drawing style; a disabled image is washed
    // out towards the button face colour. An index outside the list draws nothing.
    void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true);
    // Puts the image into the bitmap (resized to the list's size, its background the list's
    // background colour or the button face colour); false for an index outside the list.
    bool GetBitmap(int index, TBitmap* image);

    HIMAGELIST GetHandle();
    bool HandleAllocated() const { return m_handle != nullptr; }
    // Takes the list over; the old one is destroyed unless it is shared. The size follows the
    // new list.
    void SetHandle(HIMAGELIST handle);
    bool GetShareImages() const { return m_shareImages; }
    void SetShareImages(bool value) { m_shareImages = value; }
    bool GetMasked() const { return m_masked; }
    // Applies to the list made next.
    void SetMasked(bool value) { m_masked = value; }

    TColor GetBkColor() const { return m_bkColor; }
    void SetBkColor(TColor value);
    TColor GetBlendColor() const { return m_blendColor; }
    void SetBlendColor(TColor value) { m_blendColor = value; }
    TDrawingStyle GetDrawingStyle() const { return m_drawingStyle; }
    void SetDrawingStyle(TDrawingStyle value) { m_drawingStyle = value; }
    TImageType GetImageType() const { return m_imageType; }
    void SetImageType(TImageType value) { m_imageType = value; }

    // After every change of the images.
    TNotifyEvent OnChange;

  protected:
    virtual void Change();

  private:
    void FreeHandle();

    HIMAGELIST m_handle = nullptr;
    int m_width = 16;
    int m_height = 16;
    bool m_shareImages = false;
    bool m_masked = true;
    TColor m_bkColor = clNone;
    TColor m_blendColor = clNone;
    TDrawingStyle m_drawingStyle = dsNormal;
    TImageType m_imageType = itImage;
};
