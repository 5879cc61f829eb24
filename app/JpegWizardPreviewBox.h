// The "Save for Internet" wizard's before/after view: the zoomable preview box in callback mode,
// the wizard compressing into the "After" map itself. The view goes before the maps it reads, and
// the box before the environment whose gamma curves it copied.
#pragma once
#include "EffectEnvStd.h"
#include "JpegWizardPreview.h"

class TPreviewBoxEx3;

class JpegWizardPreviewBox : public JpegWizardPreview
{
  public:
    JpegWizardPreviewBox(TWinControl* parent, int left, int top, int width, int height, const GString& before,
                         const GString& after);
    JpegWizardPreviewBox(const JpegWizardPreviewBox&) = delete;
    JpegWizardPreviewBox& operator=(const JpegWizardPreviewBox&) = delete;
    ~JpegWizardPreviewBox() override;

    void Start(PixMapARGB32* source, PixMapARGB32* target) override;
    void ChangeTarget(const std::function<void()>& write) override;

    TPreviewBoxEx3* GetBox() const { return m_box; }

    // Hands the maker to the wizard.
    static void Install();

  private:
    EffectEnvStd m_env{nullptr};
    // Owned: deleted first (its parent's ownership lets go of it then).
    TPreviewBoxEx3* m_box = nullptr;
    int m_left, m_top, m_width, m_height;
};
