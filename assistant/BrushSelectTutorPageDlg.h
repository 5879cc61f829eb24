// A task page with the row of four brush-size buttons that the painting pages share: each hands
// the current tool a copy of one of the brushes 3 to 6 of the brush set. The page opens with the
// third button down and its brush on the tool.
#pragma once
#include "TutorPageDlg.h"

class GcButtonGroup;

class BrushSelectTutorPageDlg : public TutorPageDlg
{
  public:
    // Raises ExGcDialogTemplateError as the base does, and when the template lacks a brush button.
    BrushSelectTutorPageDlg(GcContainer* parent, const char* templateName, Tutor* tutor);
    ~BrushSelectTutorPageDlg() override;

    // After a brush button was chosen, with its index 0 to 3; nothing here. Not called for the
    // button chosen while the page is built.
    virtual void BrushSizeChanged(int index);

    // The index of the brush button chosen last, 0 to 3.
    int GetSelectedBrush() const { return m_selectedBrush; }
    GcButton* GetBrushButton(int index) const;

  protected:
    GcButton* BrushButton1 = nullptr;
    GcButton* BrushButton2 = nullptr;
    GcButton* BrushButton3 = nullptr;
    GcButton* BrushButton4 = nullptr;

  private:
    void BrushButtonClick(int index);
    void BrushButton1Click(GcButton*) { BrushButtonClick(0); }
    void BrushButton2Click(GcButton*) { BrushButtonClick(1); }
    void BrushButton3Click(GcButton*) { BrushButtonClick(2); }
    void BrushButton4Click(GcButton*) { BrushButtonClick(3); }

    int m_selectedBrush = 0;
};
