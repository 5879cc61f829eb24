// "Save for Internet": the picture's background layer before and after JPEG compression at the
// chosen quality, side by side in the zoomable preview, with the compressed size, the compression
// factor and download times, all shown from the start. OK stores the choice in the loader
// service's JPEG options, which every later JPEG save uses, and, when the EXIF data is kept, puts
// the EXIF block rebuilt for the saved size (with a new thumbnail) into the picture; Cancel changes
// nothing.
#pragma once
#include "DialogSkinForm.h"
#include "GString.h"

#include <cstdint>
#include <memory>

class GcButton;
class JpegWizardPreview;
class LoaderSrv;
class PixMapARGB32;
class TCheckBox;
class TGroupBox;
class TIntEdit;
class TLabel;
class TObject;
class TStaticText;
class TTimer;
class TTrackBar;

namespace BV
{
class Picture;
}

class TJPEGWizard : public DialogSkinForm
{
  public:
    // The options are read from and written to the loader service given; without one the wizard
    // starts from its defaults and keeps nothing.
    TJPEGWizard(TComponent* owner, BV::Picture* picture, LoaderSrv* loaderSrv);
    ~TJPEGWizard() override;
    AnsiString ClassName() const override { return "TJPEGWizard"; }

    int GetQuality() const { return m_quality; }
    bool IsProgressive() const { return m_progressive; }
    bool IsKeepExif() const { return m_keepExif; }
    // The size in bytes of the last successful compression; 0 before one.
    int GetCompressedSize() const { return m_size; }
    // How many compressions ran.
    int GetCompressionCount() const { return m_compressions; }
    // The compressed pixels shown on the right.
    const PixMapARGB32* GetTarget() const { return m_target.get(); }
    // The before/after view; none when the program gave no maker for it.
    JpegWizardPreview* GetPreview() const { return m_view.get(); }

    TTrackBar* GetQualityBar() const { return QualityBar; }
    TIntEdit* GetQualityEdit() const { return m_qualityEdit; }
    TCheckBox* GetProgressiveBox() const { return ProgressiveBox; }
    TCheckBox* GetExifBox() const { return ExifBox; }
    TTimer* GetTimer() const { return m_timer; }
    TStaticText* GetOutputLabel() const { return OutputLabel; }
    TStaticText* GetCompressionLabel() const { return CompressionLabel; }
    TStaticText* GetDownLabel(int index) const;

    void QualityBarChange(TObject* sender);
    void QualityEditChange(TObject* sender);
    void ProgressiveBoxClick(TObject* sender);
    void ExifBoxClick(TObject* sender);

    // The texts for a compressed size of s bytes from a w x h layer.
    static GString OutputText(int s);
    static GString CompressionText(int s, int w, int h);
    static GString DownloadText(int index, int s);

  private:
    void BuildForm();
    // A change of the values: the work waits until 150 ms after the last one.
    void Changed();
    void TimerTick(TObject* sender);
    void Compress();
    void FillTexts();
    void OkClicked(GcButton* button);
    void CancelClicked(GcButton* button);

    BV::Picture* m_picture;
    LoaderSrv* m_loaderSrv;
    // The background layer's pixels (not owned) and their compressed look (owned).
    PixMapARGB32* m_source = nullptr;
    std::unique_ptr<PixMapARGB32> m_target;
    // Reads the two maps: made after them, gone before them.
    std::unique_ptr<JpegWizardPreview> m_view;
    int m_quality = 75;
    bool m_progressive = false;
    bool m_keepExif = false;
    int m_size = 0;
    int m_compressions = 0;
    // The EXIF block rebuilt by the last compression (malloc'ed), put into the picture on OK only.
    unsigned char* m_exifBlock = nullptr;

    // Owned by the form.
    TTimer* m_timer = nullptr;
    TTrackBar* QualityBar = nullptr;
    TIntEdit* m_qualityEdit = nullptr;
    TCheckBox* ProgressiveBox = nullptr;
    TCheckBox* ExifBox = nullptr;
    TStaticText* OutputLabel = nullptr;
    TStaticText* CompressionLabel = nullptr;
    TStaticText* DownLabel = nullptr;
    TStaticText* m_downLabels[4] = {};
    std::unique_ptr<GcButton> OkButton;
    std::unique_ptr<GcButton> CancelButton;
};
