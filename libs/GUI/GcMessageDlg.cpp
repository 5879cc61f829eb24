/*
 * Builds a modal question box whose size follows from its content, and remembers answers by
 * message id. The constructor settles the width from buttons, text and icon, then the text's
 * height at that width, then the height of the whole box. A button press turns its answer code
 * into a VCL modal result and Execute turns that back into the code; with the check box ticked,
 * the code goes to the user settings, where the next Execute looks before showing anything.
 */
#include "GcMessageDlg.h"

#include "GBitmap.h"
#include "GFormSkin.h"
#include "GIniFile.h"
#include "GcButton.h"
#include "GcCheckBox.h"
#include "GcImage.h"
#include "GcTextBlock.h"
#include "GuiHost.h"
#include "RStr.h"
#include "SkinColors.h"
#include "SkinSrv.h"
#include "windows.h"

#include <algorithm>

namespace
{
constexpr int kMargin = 20;
constexpr int kTopMargin = 10;
constexpr int kButtonWidth = 110;
constexpr int kButtonHeight = 25;
constexpr int kMinHeight = 50;
constexpr int kCheckBoxRow = 33;
constexpr int kCheckBoxHeight = 23;
constexpr int kTextDoNotShowAgain = 50385;
const char* const kSection = "MessageDlgResult";

// The VCL's modal results of OK, Cancel, Yes and No, by answer code.
constexpr int kModalResults[] = {0, 1, 2, 6, 7};

GString KeyOf(int messageId)
{
    return GString(std::to_string(messageId).c_str());
}
} // namespace

GcMessageDlg::GcMessageDlg(TComponent* owner, int minWidth, const ButtonVector& buttons, int iconKind,
                           int messageId, const GString& text)
    : DialogSkinForm(owner), m_messageId(messageId)
{
    // The frame is measured on the window the form really has.
    HandleNeeded();
    SetCaption(g_guiHost.GetProductTitle());
    const GColor& bg = g_skinColors[kDialogBgColor];

    GBitmap* iconImage = nullptr;
    if (iconKind == 1)
    {
        // Without the skin service or its controls skin the picture stays null, and the text moves
        // to the left margin.
        SkinSrv* skins = SkinSrv::GetInstance();
        if (GFormSkin* controls = skins ? skins->GetControlsSkin() : nullptr)
            iconImage = controls->GetSnippet("IconExclamation");
    }
    int iconAreaWidth = 0;
    int iconAreaHeight = 0;
    if (iconImage)
    {
        iconAreaWidth = iconImage->GetWidth() + kMargin;
        iconAreaHeight = iconImage->GetHeight() + kTopMargin;
        // The components are created without an owner; the dialog's unique_ptr members alone
        // delete them.
        m_icon = std::make_unique<GcImage>(nullptr, iconImage);
        m_icon->SetParentWindow(this);
        m_icon->SetBounds(kMargin, kTopMargin, iconImage->GetWidth(), iconImage->GetHeight());
        m_icon->Show();
    }

    const int n = static_cast<int>(buttons.size());
    // One margin before, between and after the buttons: two need 3 * 20 + 2 * 110 = 280.
    const int rowWidth = (n + 1) * kMargin + n * kButtonWidth;

    m_textBlock = std::make_unique<GcTextBlock>(nullptr);
    m_textBlock->SetParentWindow(this);
    m_textBlock->SetCaption(text);
    m_textBlock->SetBackgroundColor(bg);
    // The text wraps only between words: a word wider than a line (a file's path) widens the box,
    // as far as the screen allows, so that it shows whole.
    int widestWord = 0;
    for (const auto& segment : m_textBlock->GetSegments())
        if (segment->kind == TextSegment::Word)
            widestWord = std::max(widestWord, segment->width);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN) - 2 * kMargin;
    // A word of 500 beside an icon 32 wide needs 500 + 52 + 40 + 1 = 593, which leaves a text
    // width of 501. The screen limits this wish only, not minWidth or the button row.
    const int wordWidth = std::min(widestWord + iconAreaWidth + 2 * kMargin + 1, screenWidth);
    const int width = std::max({minWidth, rowWidth, wordWidth});
    const int textWidth = std::max(1, width - (iconAreaWidth + 2 * kMargin));
    const int textHeight = m_textBlock->GetHeightForWidth(textWidth);
    const int textLeft = iconImage ? kMargin + iconImage->GetWidth() + kMargin : kMargin;
    m_textBlock->SetBounds(textLeft, kTopMargin, textWidth, textHeight);
    m_textBlock->Show();

    if (m_messageId != 0)
    {
        m_checkBox = std::make_unique<GcCheckBox>(nullptr);
        m_checkBox->SetParentWindow(this);
        m_checkBox->SetCaption(LoadRStrGString(kTextDoNotShowAgain));
        m_checkBox->SetBackgroundColor(bg);
    }

    // For a text 40 high with a check box and no icon: 40 + 30 + 33 + 25 = 128. The buttons then
    // start at 93 and the check box at 60, below the text's end at 50.
    const int height = std::max(kMinHeight, std::max(textHeight, iconAreaHeight) + 30 +
                                                (m_checkBox ? kCheckBoxRow : 0) + 25);
    const int y = height - 35;
    // Centres the row: at a width of 400, two buttons start at (400 - 280) / 2 + 20 = 80 and at
    // 210, leaving 80 at the right as well.
    int x = (width - rowWidth) / 2 + kMargin;
    for (const Button& record : buttons)
    {
        auto button = std::make_unique<GcButton>(nullptr);
        button->SetParentWindow(this);
        button->SetCaption(record.caption);
        // The flags carry the answer code to ButtonClicked.
        button->SetFlags(record.answer);
        button->SetBounds(x, y, kButtonWidth, kButtonHeight);
        button->SetOnClick(new GFunctor1_void<GcMessageDlg, GcButton*>(this, &GcMessageDlg::ButtonClicked));
        button->Show();
        m_buttons.push_back(std::move(button));
        x += kButtonWidth + kMargin;
    }
    if (m_checkBox)
    {
        m_checkBox->SetBounds(kMargin, y - kCheckBoxRow, width - 2 * kMargin, kCheckBoxHeight);
        m_checkBox->Show();
    }

    // Sized by its client area: without a form skin the window keeps the system's frame, which the
    // skinned frame's margins do not count.
    SetClientWidth(width);
    SetClientHeight(height);
    // Placed again now that the size is known.
    PlaceOverMainWindow();
}

GcMessageDlg::~GcMessageDlg()
{
    // The components go before the window they are docked in.
    m_buttons.clear();
    m_checkBox.reset();
    m_icon.reset();
    m_textBlock.reset();
}

void GcMessageDlg::ButtonClicked(GcButton* button)
{
    const uint32_t answer = button->GetFlags();
    // The code indexes the table, so Yes (3) gives 6. A code outside 1 to 4 gives 0, which the VCL
    // takes as no result yet.
    SetModalResult(answer >= Ok && answer <= No ? kModalResults[answer] : 0);
}

int GcMessageDlg::Execute()
{
    // 0 stands for nothing stored, so a message id of 0 goes on to show the dialog.
    const int stored = GetStoredResult(m_messageId);
    if (stored != 0)
        return stored;

    int answer = None;
    // The reverse of kModalResults: the two must change together.
    switch (RunModal())
    {
    case 1:
        answer = Ok;
        break;
    case 2:
        answer = Cancel;
        break;
    case 6:
        answer = Yes;
        break;
    case 7:
        answer = No;
        break;
    default:
        break;
    }
    // If the dialog ended with none of the four results, this stores 0, which reads back as
    // nothing stored, and the question shows again.
    if (m_checkBox && m_checkBox->IsChecked())
        StoreResult(m_messageId, answer);
    return answer;
}

int GcMessageDlg::GetStoredResult(int messageId)
{
    if (messageId == 0)
        return 0;
    std::unique_ptr<GIniFile> ini(g_guiHost.OpenUserSettings());
    if (!ini)
        return 0;
    const int answer = ini->ReadInt(kSection, KeyOf(messageId), 0);
    // A hand-edited value outside the answer codes counts as nothing stored.
    return answer >= Ok && answer <= No ? answer : 0;
}

void GcMessageDlg::StoreResult(int messageId, int answer)
{
    if (messageId == 0)
        return;
    // Without a settings file the answer is dropped and the question shows again next time.
    std::unique_ptr<GIniFile> ini(g_guiHost.OpenUserSettings());
    if (ini)
        ini->WriteInt(kSection, KeyOf(messageId), answer);
}
