/*
 * Builds the window the option dialogs share: the constructor sizes and places it, then adds two
 * skinned buttons whose clicks set the modal result. LoadItems stands apart from the window and
 * splits one string resource into list entries.
 */
#include "TLoaderOptionsForm.h"

#include "GcButton.h"
#include "RStr.h"
#include "TStrings.h"

#include <string>

namespace
{
constexpr int kTextOk = 49860;
constexpr int kTextCancel = 49185;
constexpr int kButtonWidth = 73;
constexpr int kButtonHeight = 25;
} // namespace

TLoaderOptionsForm::TLoaderOptionsForm(int clientWidth, int clientHeight, const GString& caption, int okLeft,
                                       int okTop, int cancelLeft, int cancelTop)
    : DialogSkinForm(nullptr)
{
    SetColor(clBtnFace);
    // The client size is measured inside the frame the window really has, skinned or not.
    HandleNeeded();
    SetClientWidth(clientWidth);
    SetClientHeight(clientHeight);
    PlaceOverMainWindow();
    SetCaption(caption.GetData());

    // The unique_ptr owns the button; the form is set as its parent window only.
    OkButton = std::make_unique<GcButton>(nullptr);
    OkButton->SetParentWindow(this);
    OkButton->SetBounds(okLeft, okTop, kButtonWidth, kButtonHeight);
    OkButton->SetCaption(LoadRStrGString(kTextOk));
    OkButton->SetOnClick(
        new GFunctor1_void<TLoaderOptionsForm, GcButton*>(this, &TLoaderOptionsForm::OkClicked));
    OkButton->Show();

    CancelButton = std::make_unique<GcButton>(nullptr);
    CancelButton->SetParentWindow(this);
    CancelButton->SetBounds(cancelLeft, cancelTop, kButtonWidth, kButtonHeight);
    CancelButton->SetCaption(LoadRStrGString(kTextCancel));
    CancelButton->SetOnClick(
        new GFunctor1_void<TLoaderOptionsForm, GcButton*>(this, &TLoaderOptionsForm::CancelClicked));
    CancelButton->Show();
}

TLoaderOptionsForm::~TLoaderOptionsForm()
{
    OkButton.reset();
    CancelButton.reset();
}

void TLoaderOptionsForm::LoadItems(TStrings* items, int stringId)
{
    const std::string text = LoadRStrGString(stringId).GetData();
    items->Clear();
    size_t start = 0;
    // The comparison includes the end of the text, so a trailing separator adds an empty last
    // item, and an empty text gives one empty item.
    while (start <= text.size())
    {
        // The separator searched for is a backslash followed by the letter n, two characters in
        // the resource, hence the step of 2.
        size_t end = text.find("\\n", start);
        size_t next = end == std::string::npos ? std::string::npos : end + 2;
        const size_t crlf = text.find("\r\n", start);
        // Whichever separator comes first ends the item. In A, CR LF, B, backslash n, C the CR LF
        // at 1 comes before the backslash at 4, so the first item is A and the next starts at 3.
        if (crlf != std::string::npos && (end == std::string::npos || crlf < end))
        {
            end = crlf;
            next = crlf + 2;
        }
        items->Add(text.substr(start, end == std::string::npos ? std::string::npos : end - start).c_str());
        if (next == std::string::npos)
            break;
        start = next;
    }
}

void TLoaderOptionsForm::OkClicked(GcButton*)
{
    SetModalResult(mrOk);
}

void TLoaderOptionsForm::CancelClicked(GcButton*)
{
    SetModalResult(mrCancel);
}
