// The skin of a window frame: a skin plus the frame settings of its descriptor, the pieces a
// skinned frame picks by name, and quarter-turned copies of the scroll-bar pieces for the
// vertical scroll bar. Picked pieces are borrowed from the skin's own maps; the turned copies
// belong to the form skin.
#pragma once
#include "GSkin.h"

#include <memory>

class GFormSkin : public GSkin
{
  public:
    // Border phases picked by name, in this order.
    enum BorderPiece : int
    {
        BorderLogo,
        BorderRightLogo,
        BorderGradientTitleBar,
        BorderTopLeft,
        BorderTopRight,
        BorderBottomLeft,
        BorderBottomRight,
        BorderLeft,
        BorderTop,
        BorderRight,
        BorderBottom,
        BorderResizeGripper,
        BorderPieceCount
    };
    // Caption button phases picked by name.
    enum CaptionButton : int
    {
        ButtonIcon,
        ButtonMinimize,
        ButtonMaximize,
        ButtonRestore,
        ButtonClose,
        ButtonMaxChildMinimize,
        ButtonMaxChildRestore,
        ButtonMaxChildClose,
        CaptionButtonCount
    };
    // Scroll-bar button phases, for the horizontal bar and (turned) the vertical one.
    enum ScrollButton : int
    {
        ScrollArrowLeft,
        ScrollArrowRight,
        ScrollGripperGradient,
        ScrollGripperLeft,
        ScrollGripperCenter,
        ScrollGripperRight,
        ScrollButtonCount
    };
    // Scroll-bar snippets, for the horizontal bar and (turned) the vertical one.
    enum ScrollSnippet : int
    {
        ScrollBarGradient,
        ScrollBarLeft,
        ScrollBarRight,
        ScrollSnippetCount
    };

    GFormSkin(const GSkinDescriptor& descriptor, GStream& image, GImageSource* source);
    ~GFormSkin() override;

    static const char* GetBorderPieceName(int piece);
    static const char* GetCaptionButtonName(int button);
    static const char* GetScrollButtonName(int button);
    static const char* GetScrollSnippetName(int snippet);

    // The width of the pressed image of the "Close" phases; 0 without one.
    int GetCloseButtonWidth() const;

    GBorderPhases* GetBorderPiece(int piece) const;
    GButtonPhases* GetCaptionButton(int button) const;
    GButtonPhases* GetHorzScrollButton(int button) const;
    GBitmap* GetHorzScrollSnippet(int snippet) const;
    // Turned a quarter clockwise: the left arrow becomes the up arrow. Only the normal, hot and
    // pressed images are turned; the disabled and down images are none.
    GButtonPhases* GetVertScrollButton(int button) const;
    GBitmap* GetVertScrollSnippet(int snippet) const;

    int GetBorderLeft() const { return m_borderLeft; }
    int GetBorderTop() const { return m_borderTop; }
    int GetBorderRight() const { return m_borderRight; }
    int GetBorderBottom() const { return m_borderBottom; }
    int GetMenuBarHeight() const { return m_menuBarHeight; }
    GBitmap* GetMenuBarGradient() const { return m_menuBarGradient; }
    int GetTitleBarHeight() const { return m_titleBarHeight; }
    int GetButtonGap() const { return m_buttonGap; }
    int GetButtonOffsetTop() const { return m_buttonOffsetTop; }
    int GetButtonOffsetRight() const { return m_buttonOffsetRight; }
    bool GetCaptionShow() const { return m_captionShow; }
    const GString& GetCaptionFontFamily() const { return m_captionFontFamily; }
    int GetCaptionFontHeight() const { return m_captionFontHeight; }
    // Window-system colour values (red in the low byte).
    int GetCaptionColorActive() const { return m_captionColorActive; }
    int GetCaptionColorInactive() const { return m_captionColorInactive; }
    int GetCaptionOffsetY() const { return m_captionOffsetY; }
    bool GetLogoShow() const { return m_logoShow; }
    bool GetLogoCenter() const { return m_logoCenter; }
    int GetLogoOffsetY() const { return m_logoOffsetY; }
    bool GetRightLogoShow() const { return m_rightLogoShow; }
    int GetRightLogoOffsetY() const { return m_rightLogoOffsetY; }
    int GetIconOffsetY() const { return m_iconOffsetY; }
    int GetScrollBarSize() const { return m_scrollBarSize; }
    int GetScrollButtonWidth() const { return m_scrollButtonWidth; }
    int GetScrollButtonHeight() const { return m_scrollButtonHeight; }
    int GetScrollEndPartSize() const { return m_scrollEndPartSize; }
    int GetScrollGripperEndSize() const { return m_scrollGripperEndSize; }

  private:
    GBorderPhases* m_borderPieces[BorderPieceCount] = {};
    GButtonPhases* m_captionButtons[CaptionButtonCount] = {};
    int m_borderLeft = 4;
    int m_borderTop = 4;
    int m_borderRight = 4;
    int m_borderBottom = 4;
    int m_menuBarHeight = 16;
    GBitmap* m_menuBarGradient = nullptr;
    int m_titleBarHeight = 18;
    int m_buttonGap = 4;
    int m_buttonOffsetTop = 8;
    int m_buttonOffsetRight = 4;
    bool m_captionShow = true;
    GString m_captionFontFamily;
    int m_captionFontHeight = 11;
    int m_captionColorActive = 0;
    int m_captionColorInactive = 0x808080;
    int m_captionOffsetY = 0;
    bool m_logoShow = true;
    bool m_logoCenter = false;
    int m_logoOffsetY = 0;
    bool m_rightLogoShow = false;
    int m_rightLogoOffsetY = 0;
    int m_iconOffsetY = 4;
    int m_scrollBarSize = 15;
    int m_scrollButtonWidth = 19;
    int m_scrollButtonHeight = 11;
    int m_scrollEndPartSize = 1;
    int m_scrollGripperEndSize = 1;
    GButtonPhases* m_horzScrollButtons[ScrollButtonCount] = {};
    GBitmap* m_horzScrollSnippets[ScrollSnippetCount] = {};
    std::unique_ptr<GButtonPhases> m_vertScrollButtons[ScrollButtonCount];
    std::unique_ptr<GBitmap> m_vertScrollSnippets[ScrollSnippetCount];
};
