#include "TProgressDialog.h"

#include "GFunctor.h"
#include "GcButton.h"
#include "NcGcButton.h"
#include "RStr.h"
#include "TLabel.h"
#include "TProgressBar.h"
#include "windows.h"

namespace
{

constexpr int kClientWidth = 322;
constexpr int kClientHeight = 95;
constexpr int kCancel = 49185;
constexpr int kButtonWidth = 73;
constexpr int kButtonHeight = 25;

} // namespace

TProgressDialog::TProgressDialog(TComponent* owner, bool withCancel) : DialogSkinForm(owner)
{
    // The operation decides when the window goes: no close box, no system menu. The skin applied
    // by the base made its close button already; a later skin makes none.
    m_showCloseButton = false;
    DeleteButton(GetCloseButton());
    SetBorderIcons(TBorderIcons());
    // The client size is measured inside the frame the window really has, skinned or not.
    HandleNeeded();
    SetClientWidth(kClientWidth);
    SetClientHeight(kClientHeight);
    PlaceOverMainWindow();
    TCustomForm::SetPosition(dynamic_cast<TCustomForm*>(owner) ? poOwnerFormCenter : poMainFormCenter);

    ProgressBar = new TProgressBar(this);
    ProgressBar->SetParent(this);
    ProgressBar->SetBounds(16, 11, 285, 22);
    ProgressBar->SetMin(0);
    ProgressBar->SetMax(100);
    ProgressBar->SetSmooth(true);
    ProgressBar->SetStep(1);

    StatusLabel = new TLabel(this);
    StatusLabel->SetParent(this);
    StatusLabel->SetAutoSize(false);
    StatusLabel->SetBounds(19, 44, 281, 13);

    if (withCancel)
    {
        CancelButton = std::make_unique<GcButton>(nullptr);
        CancelButton->SetParentWindow(this);
        CancelButton->SetBounds((kClientWidth - kButtonWidth) / 2, 70, kButtonWidth, kButtonHeight);
        CancelButton->SetCaption(LoadRStrGString(kCancel));
        CancelButton->SetOnClick(
            new GFunctor1_void<TProgressDialog, GcButton*>(this, &TProgressDialog::CancelClick));
        CancelButton->Show();
    }
}

TProgressDialog::~TProgressDialog()
{
    // The skinned component goes before the window it lies on.
    CancelButton.reset();
}

void TProgressDialog::SetMax(int maximum)
{
    ProgressBar->SetMax(maximum);
}

int TProgressDialog::GetMax() const
{
    return ProgressBar->GetMax();
}

void TProgressDialog::SetPosition(int position)
{
    ProgressBar->SetPosition(position);
    ProcessMessages();
}

int TProgressDialog::GetPosition() const
{
    return ProgressBar->GetPosition();
}

int TProgressDialog::StepBy(int amount)
{
    ProgressBar->StepBy(amount);
    return ProgressBar->GetPosition();
}

void TProgressDialog::SetStatusText(const GString& text)
{
    StatusLabel->SetCaption(text.GetData());
    ProcessMessages();
}

GString TProgressDialog::GetStatusText() const
{
    return GString(StatusLabel->GetCaption().c_str());
}

void TProgressDialog::CancelClick(GcButton*)
{
    m_cancelled = true;
}

// Lets the windows repaint, and the Cancel button take its click, while the caller keeps the
// thread busy.
void TProgressDialog::ProcessMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        if (msg.message == WM_QUIT)
        {
            // Leave the quit request for the message loop that owns it.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}
