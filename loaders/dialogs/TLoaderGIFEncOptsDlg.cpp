/*
 * Supplies the option key, item count and layout of a three-item radio group dialog and leaves
 * reading, showing and writing the choice to the base class. BuildForm lets the base make the form
 * first, then puts two hidden plain buttons on it.
 */
#include "TLoaderGIFEncOptsDlg.h"

#include "RStr.h"
#include "TButton.h"
#include "TLoaderOptionsForm.h"

namespace
{
const RadioGroupLayout kLayout = {168, 136, 49453, 8, 8, 153, 81, 49864, 50113, 8, 104, 88, 104};

// A plain button of the class library under a skinned one: hidden, it only carries the modal result.
void AddPlainButton(TLoaderOptionsForm* form, const char* name, int textId, int left, int top, int result)
{
    // The form is both owner and parent, so the button goes with it and no pointer is kept.
    auto* button = new TButton(form);
    button->SetName(name);
    button->SetVisible(false);
    button->SetParent(form);
    button->SetBounds(left, top, 73, 25);
    button->SetCaption(LoadRStrGString(textId).GetData());
    button->SetModalResult(result);
}
} // namespace

TLoaderGIFEncOptsDlg::TLoaderGIFEncOptsDlg(GParamSet& options)
    : TLoaderRadioGroupDlg(options, "Compression", 3, kLayout)
{
}

std::unique_ptr<TLoaderOptionsForm> TLoaderGIFEncOptsDlg::BuildForm()
{
    std::unique_ptr<TLoaderOptionsForm> form = TLoaderRadioGroupDlg::BuildForm();
    AddPlainButton(form.get(), "OkButton", 49860, kLayout.okLeft, kLayout.okTop, mrOk);
    AddPlainButton(form.get(), "CancelButton", 49185, kLayout.cancelLeft, kLayout.cancelTop, mrCancel);
    return form;
}
