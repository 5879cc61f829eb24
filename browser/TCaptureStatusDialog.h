// The small window that stays open while looped hot-key captures are taken; its one button ends
// that mode.
#pragma once
#include "DialogSkinForm.h"

#include <memory>

class GcButton;

class TCaptureStatusDialog : public DialogSkinForm
{
  public:
    explicit TCaptureStatusDialog(TComponent* owner);
    ~TCaptureStatusDialog() override;
    AnsiString ClassName() const override { return "TCaptureStatusDialog"; }

    // Closes the window with the modal result 1.
    void EndButtonClick(GcButton* sender);

    std::unique_ptr<GcButton> EndButton;
};
