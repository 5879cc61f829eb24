/*
 * Counts the colours of the current layer once, when the dialog is shown, and lets four check
 * boxes choose which curves are drawn. FormShow, reached through OnShow, fills the histogram's
 * counts and then brings back the last choice of curves. Each click handler passes its box's state
 * to the histogram and stores the result in RememberedChannels, which outlives the dialog. Changes
 * to the picture while the dialog is open are not counted again.
 */
#include "THistogrammDialog.h"

#include "CoreHost.h"
#include "GcButton.h"
#include "Layer.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "RStr.h"
#include "TCheckBox.h"
#include "TGroupBox.h"
#include "THistogram.h"

namespace
{

// The parent is the dialog and not the group box, so positions are the dialog's: a left of 280
// lies inside the group, which spans 268 to 361. The box is checked before it has a click handler,
// so making it cannot alter the remembered choice.
TCheckBox* MakeBox(THistogrammDialog* dialog, int left, int top, int width, int textId)
{
    auto* box = new TCheckBox(dialog);
    box->SetParent(dialog);
    box->SetBounds(left, top, width, 21);
    box->SetCaption(LoadRStrGString(textId).GetData());
    box->SetChecked(true);
    return box;
}

} // namespace

THistogrammDialog::Channels& THistogrammDialog::RememberedChannels()
{
    // Made on the first call and kept until the program ends; callers get a reference, so what
    // they write is what the next dialog reads.
    static Channels channels;
    return channels;
}

THistogrammDialog::THistogrammDialog(TComponent* owner) : DialogSkinForm(owner)
{
    SetColor(clBtnFace);
    // The client size is measured inside the frame the window really has, skinned or not.
    HandleNeeded();
    SetClientWidth(365);
    SetClientHeight(164);
    PlaceOverMainWindow();
    OnShow = [this](TObject* sender) { FormShow(sender); };

    GroupBox1 = new TGroupBox(this);
    GroupBox1->SetParent(this);
    GroupBox1->SetBounds(268, 8, 93, 113);
    GroupBox1->SetCaption(LoadRStrGString(49622).GetData());
    RedBox = MakeBox(this, 280, 26, 69, 49960);
    GreenBox = MakeBox(this, 280, 46, 69, 49549);
    BlueBox = MakeBox(this, 280, 66, 73, 49338);
    GrayBox = MakeBox(this, 280, 92, 73, 49539);
    // These handlers use Histogram, which is made only further down, so no box may be clicked or
    // changed between here and there.
    RedBox->OnClick = [this](TObject* sender) { RedBoxClick(sender); };
    GreenBox->OnClick = [this](TObject* sender) { GreenBoxClick(sender); };
    BlueBox->OnClick = [this](TObject* sender) { BlueBoxClick(sender); };
    GrayBox->OnClick = [this](TObject* sender) { GrayBoxClick(sender); };

    Histogram = new THistogram(this);
    Histogram->SetParent(this);
    Histogram->SetBounds(8, 8, 250, 121);

    SetCaption(LoadRStrGString(49574));

    CloseButton = std::make_unique<GcButton>(nullptr);
    CloseButton->SetParentWindow(this);
    CloseButton->SetBounds(146, 136, 73, 25);
    CloseButton->SetCaption(LoadRStrGString(49185));
    CloseButton->SetOnClick(
        new GFunctor1_void<THistogrammDialog, GcButton*>(this, &THistogrammDialog::CloseClick));
    CloseButton->Show();
}

THistogrammDialog::~THistogrammDialog()
{
    CloseButton.reset();
}

void THistogrammDialog::FormShow(TObject*)
{
    BV::Picture* picture = g_coreHost.GetActivePicture();
    if (!picture)
        return;
    // The layer's own pixels, whatever their alpha; a selection does not narrow it.
    if (BV::Layer* layer = picture->GetCurrentLayer())
        if (PixMapARGB32* pixels = layer->GetPixels(false))
            pixels->GetHistogram(Histogram->Counts);
    // Reached even when there is no layer or no pixels: the counts then stay as they were, but the
    // choice of curves is still restored.
    const Channels& remembered = RememberedChannels();
    Histogram->SetRed(remembered.red);
    Histogram->SetGreen(remembered.green);
    Histogram->SetBlue(remembered.blue);
    Histogram->SetGray(remembered.gray);
    // The boxes are set from the histogram after all four curves have their state, so a click
    // handler that this sets off only writes back the value already there.
    RedBox->SetChecked(Histogram->GetRed());
    GreenBox->SetChecked(Histogram->GetGreen());
    BlueBox->SetChecked(Histogram->GetBlue());
    GrayBox->SetChecked(Histogram->GetGray());
}

void THistogrammDialog::RedBoxClick(TObject*)
{
    Histogram->SetRed(RedBox->GetChecked());
    // Remembers what the histogram reports, not the box, so the stored choice matches the curve
    // really shown; the other three handlers do the same.
    RememberedChannels().red = Histogram->GetRed();
}

void THistogrammDialog::GreenBoxClick(TObject*)
{
    Histogram->SetGreen(GreenBox->GetChecked());
    RememberedChannels().green = Histogram->GetGreen();
}

void THistogrammDialog::BlueBoxClick(TObject*)
{
    Histogram->SetBlue(BlueBox->GetChecked());
    RememberedChannels().blue = Histogram->GetBlue();
}

void THistogrammDialog::GrayBoxClick(TObject*)
{
    Histogram->SetGray(GrayBox->GetChecked());
    RememberedChannels().gray = Histogram->GetGray();
}

void THistogrammDialog::CloseClick(GcButton*)
{
    SetModalResult(1);
}
