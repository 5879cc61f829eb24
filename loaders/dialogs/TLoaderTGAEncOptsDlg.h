// The save options of the Targa saver: one check box for RLE compression ("Compression" 1).
#pragma once
#include "TLoaderOptionsDlg.h"

class TCheckBox;

class TLoaderTGAEncOptsDlg : public TLoaderOptionsDlg
{
  public:
    explicit TLoaderTGAEncOptsDlg(GParamSet& options);

    bool IsRleChecked() const { return m_rle; }
    void SetRleChecked(bool checked) { m_rle = checked; }
    // The check box while the window is up.
    TCheckBox* GetRleBox() const { return RleBox; }

  protected:
    void ReadOptions() override;
    void WriteOptions() override;
    std::unique_ptr<TLoaderOptionsForm> BuildForm() override;
    void ShowInControls() override;
    void TakeFromControls() override;
    void ForgetControls() override { RleBox = nullptr; }

  private:
    bool m_rle = false;
    TCheckBox* RleBox = nullptr;
};
