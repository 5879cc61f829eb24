/*
 * Turns a skin descriptor and its image into the measures and pictures of a window frame. The base
 * class is constructed first, and the constructor then reads the measures and looks up the pieces
 * by name. Vertical scroll bar pictures are not looked up but made by turning the horizontal ones,
 * so those must be fetched before. Afterwards the getters only read: they answer null for an index
 * out of range as well as for a piece that is absent, and callers have to check for both.
 */
#include "GFormSkin.h"

#include "GSkinDescriptor.h"

namespace
{
// The position in each of these tables is the piece's number, used both for the lookup in the
// constructor and by the getters. A name moved here without its enumerator would put the wrong
// picture in the slot.
const char* const kBorderPieceNames[GFormSkin::BorderPieceCount] = {
    "Logo", "RightLogo", "GradientTitleBar", "TopLeft",      "TopRight", "BottomLeft", "BottomRight", "Left",
    "Top",  "Right",     "Bottom",           "ResizeGripper"};
const char* const kCaptionButtonNames[GFormSkin::CaptionButtonCount] = {
    "Icon",  "Minimize",         "Maximize",        "Restore",
    "Close", "MaxChildMinimize", "MaxChildRestore", "MaxChildClose"};
const char* const kScrollButtonNames[GFormSkin::ScrollButtonCount] = {
    "ArrowLeft", "ArrowRight", "GripperGradient", "GripperLeft", "GripperCenter", "GripperRight"};
const char* const kScrollSnippetNames[GFormSkin::ScrollSnippetCount] = {"ScrollBarGradient", "ScrollBarLeft",
                                                                        "ScrollBarRight"};

template <class T, size_t N> T Pick(T (&items)[N], int index)
{
    // The sign is tested before the cast, as a negative index would turn into a huge unsigned one.
    // For the name tables T() is a null pointer.
    return index >= 0 && static_cast<size_t>(index) < N ? items[index] : T();
}

GBitmap* Turned(const GBitmap* source)
{
    // An absent picture stays absent instead of being dereferenced.
    return source ? GBitmap::CreateRotated(*source) : nullptr;
}
} // namespace

GFormSkin::GFormSkin(const GSkinDescriptor& descriptor, GStream& image, GImageSource* source)
    : GSkin(descriptor, image, source)
{
    // Each read gives a key and a fallback value, so the second arguments together describe a
    // default frame.
    m_borderLeft = descriptor.GetInt("BorderSize.Left", 4);
    m_borderTop = descriptor.GetInt("BorderSize.Top", 4);
    m_borderRight = descriptor.GetInt("BorderSize.Right", 4);
    m_borderBottom = descriptor.GetInt("BorderSize.Bottom", 4);
    m_menuBarHeight = descriptor.GetInt("MenuBar.Height", 16);
    m_menuBarGradient = GetSnippet("MenuBarGradient");
    m_titleBarHeight = descriptor.GetInt("TitleBar.Height", 18);
    m_buttonGap = descriptor.GetInt("TitleBar.ButtonGap", 4);
    m_buttonOffsetTop = descriptor.GetInt("TitleBar.ButtonOffsetTop", 8);
    m_buttonOffsetRight = descriptor.GetInt("TitleBar.ButtonOffsetRight", 4);
    m_captionShow = descriptor.GetBool("TitleBar:Caption.Show", true);
    m_captionOffsetY = descriptor.GetInt("TitleBar:Caption.OffsetY", 0);
    m_captionFontFamily = descriptor.GetString("TitleBar:Caption:Font.Family", "Arial");
    m_captionFontHeight = descriptor.GetInt("TitleBar:Caption:Font.Height", 11);
    m_captionColorActive = descriptor.GetInt("TitleBar:Caption:Font.ColorActive", 0);
    m_captionColorInactive = descriptor.GetInt("TitleBar:Caption:Font.ColorInactive", 0x808080);
    m_logoShow = descriptor.GetBool("TitleBar:Logo.Show", true);
    m_logoCenter = descriptor.GetBool("TitleBar:Logo.Center", false);
    m_logoOffsetY = descriptor.GetInt("TitleBar:Logo.OffsetY", 0);
    m_rightLogoShow = descriptor.GetBool("TitleBar:RightLogo.Show", false);
    m_rightLogoOffsetY = descriptor.GetInt("TitleBar:RightLogo.OffsetY", 0);
    m_iconOffsetY = descriptor.GetInt("TitleBar.IconOffsetY", 4);
    m_scrollBarSize = descriptor.GetInt("ScrollBar.Size", 15);
    m_scrollButtonWidth = descriptor.GetInt("ScrollBar.ButtonWidth", 19);
    m_scrollButtonHeight = descriptor.GetInt("ScrollBar.ButtonHeight", 11);
    m_scrollEndPartSize = descriptor.GetInt("ScrollBar.EndPartSize", 1);
    m_scrollGripperEndSize = descriptor.GetInt("ScrollBar.GripperEndSize", 1);

    // These loops store plain pointers that this class does not free; only the turned pictures
    // made further down are its own.
    for (int i = 0; i < CaptionButtonCount; ++i)
        m_captionButtons[i] = GetButtonPhases(kCaptionButtonNames[i]);
    for (int i = 0; i < BorderPieceCount; ++i)
        m_borderPieces[i] = GetBorderPhases(kBorderPieceNames[i]);
    for (int i = 0; i < ScrollButtonCount; ++i)
        m_horzScrollButtons[i] = GetButtonPhases(kScrollButtonNames[i]);
    for (int i = 0; i < ScrollSnippetCount; ++i)
        m_horzScrollSnippets[i] = GetSnippet(kScrollSnippetNames[i]);

    // The quarter turn is clockwise, so the left edge becomes the top: the slot of ArrowLeft holds
    // the upper arrow of a vertical bar, and a picture 19 wide and 11 high becomes 11 wide and 19
    // high. Only normal, hot and pressed are turned; the disabled and down images of vertical
    // buttons are none. A missing horizontal button leaves its vertical slot empty.
    for (int i = 0; i < ScrollButtonCount; ++i)
        if (const GButtonPhases* source = m_horzScrollButtons[i])
            m_vertScrollButtons[i] =
                std::make_unique<GButtonPhases>(Turned(source->GetNormal()), Turned(source->GetHot()),
                                                Turned(source->GetPressed()), nullptr, nullptr);
    // Turned in the same way under the same numbers, so ScrollBarLeft serves as the upper end of
    // the vertical bar.
    for (int i = 0; i < ScrollSnippetCount; ++i)
        m_vertScrollSnippets[i].reset(Turned(m_horzScrollSnippets[i]));
}

GFormSkin::~GFormSkin() = default;

const char* GFormSkin::GetBorderPieceName(int piece)
{
    return Pick(kBorderPieceNames, piece);
}

const char* GFormSkin::GetCaptionButtonName(int button)
{
    return Pick(kCaptionButtonNames, button);
}

const char* GFormSkin::GetScrollButtonName(int button)
{
    return Pick(kScrollButtonNames, button);
}

const char* GFormSkin::GetScrollSnippetName(int snippet)
{
    return Pick(kScrollSnippetNames, snippet);
}

int GFormSkin::GetCloseButtonWidth() const
{
    const GButtonPhases* close = m_captionButtons[ButtonClose];
    // The pressed image stands for the whole set, whose images share one size; without it the
    // width is 0.
    return close && close->GetPressed() ? close->GetPressed()->GetWidth() : 0;
}

GBorderPhases* GFormSkin::GetBorderPiece(int piece) const
{
    return piece >= 0 && piece < BorderPieceCount ? m_borderPieces[piece] : nullptr;
}

GButtonPhases* GFormSkin::GetCaptionButton(int button) const
{
    return button >= 0 && button < CaptionButtonCount ? m_captionButtons[button] : nullptr;
}

GButtonPhases* GFormSkin::GetHorzScrollButton(int button) const
{
    return button >= 0 && button < ScrollButtonCount ? m_horzScrollButtons[button] : nullptr;
}

GBitmap* GFormSkin::GetHorzScrollSnippet(int snippet) const
{
    return snippet >= 0 && snippet < ScrollSnippetCount ? m_horzScrollSnippets[snippet] : nullptr;
}

GButtonPhases* GFormSkin::GetVertScrollButton(int button) const
{
    // The skin keeps ownership of the turned pictures, so the pointer is good only as long as the
    // skin exists.
    return button >= 0 && button < ScrollButtonCount ? m_vertScrollButtons[button].get() : nullptr;
}

GBitmap* GFormSkin::GetVertScrollSnippet(int snippet) const
{
    return snippet >= 0 && snippet < ScrollSnippetCount ? m_vertScrollSnippets[snippet].get() : nullptr;
}
