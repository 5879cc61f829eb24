// The histogram window: the red, green, blue and grey histograms of the active picture's current
// layer, each curve switched on and off with its check box. The choice of curves is kept for the
// next opening within the run.
#pragma once
#include "DialogSkinForm.h"

#include <memory>

class GcButton;
class TCheckBox;
class TGroupBox;
class THistogram;
class TObject;

class THistogrammDialog : public DialogSkinForm
{
  public:
    // The curves shown, remembered from one opening to the next; all on when the program starts.
    struct Channels
    {
        bool red = true;
        bool green = true;
        bool blue = true;
        bool gray = true;
    };
    static Channels& RememberedChannels();

    explicit THistogrammDialog(TComponent* owner);
    ~THistogrammDialog() override;
    AnsiString ClassName() const override { return "THistogrammDialog"; }

    // Counts the current layer's pixels (none without an active picture) and shows the
    // remembered curves.
    void FormShow(TObject* sender);
    void RedBoxClick(TObject* sender);
    void GreenBoxClick(TObject* sender);
    void BlueBoxClick(TObject* sender);
    void GrayBoxClick(TObject* sender);
    void CloseClick(GcButton* button);

    TGroupBox* GroupBox1 = nullptr;
    TCheckBox* RedBox = nullptr;
    TCheckBox* GreenBox = nullptr;
    TCheckBox* BlueBox = nullptr;
    TCheckBox* GrayBox = nullptr;
    THistogram* Histogram = nullptr;
    std::unique_ptr<GcButton> CloseButton;
};
