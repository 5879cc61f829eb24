// The save options of the JPEG saver: the quality (1 to 100, a track bar kept in step with an
// edit), progressive mode and keeping the EXIF data.
#pragma once
#include "TLoaderOptionsDlg.h"

class TCheckBox;
class TIntEdit;
class TObject;
class TTrackBar;

class TLoaderJPGEncOptsDlg : public TLoaderOptionsDlg
{
  public:
    explicit TLoaderJPGEncOptsDlg(GParamSet& options);

    // The track bar's position: always within 1 to 100.
    int GetQuality() const { return m_quality; }
    void SetQuality(int quality);
    bool IsProgressive() const { return m_progressive; }
    void SetProgressive(bool progressive) { m_progressive = progressive; }
    bool IsHoldExif() const { return m_holdExif; }
    void SetHoldExif(bool holdExif) { m_holdExif = holdExif; }

    // The controls while the window is up.
    TTrackBar* GetQualityBar() const { return QualityBar; }
    TIntEdit* GetQualityEdit() const { return m_qualityEdit; }
    TCheckBox* GetProgressiveBox() const { return ProgressiveBox; }
    TCheckBox* GetExifBox() const { return ExifBox; }

    // Track bar and edit keep each other in step.
    void QualityBarChange(TObject* sender);
    void QualityEditChange(TObject* sender);

  protected:
    void ReadOptions() override;
    void WriteOptions() override;
    std::unique_ptr<TLoaderOptionsForm> BuildForm() override;
    void ShowInControls() override;
    void TakeFromControls() override;
    void ForgetControls() override;

  private:
    int m_quality = 1;
    bool m_progressive = false;
    bool m_holdExif = false;
    TTrackBar* QualityBar = nullptr;
    TIntEdit* m_qualityEdit = nullptr;
    TCheckBox* ProgressiveBox = nullptr;
    TCheckBox* ExifBox = nullptr;
};
