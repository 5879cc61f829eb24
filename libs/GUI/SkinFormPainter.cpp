/*
 * Draws the skinned frame into the window DC, which Begin takes and End gives back; the private
 * paint methods expect it to be held already. The title bar and the menu bar are composed in
 * buffers and copied to the window in one step, while the border goes straight to the window.
 * Button positions are window coordinates, so painting into a buffer needs an offset. SizeBuffers
 * has to follow changes of width or skin, because the bars are drawn as wide as their buffers, and
 * an empty buffer is not drawn at all.
 */
#include "SkinFormPainter.h"

#include "GBitmap.h"
#include "GBorderPhases.h"
#include "GButtonPhases.h"
#include "GFormSkin.h"
#include "NcGcButton.h"
#include "SkinBands.h"
#include "SkinForm.h"
#include "TBitmap.h"
#include "TCanvas.h"

#include <algorithm>

namespace
{
// A piece the skin does not have counts as zero wide, so the sums below need no null checks of
// their own.
int WidthOf(const GBitmap* bitmap)
{
    return bitmap ? bitmap->GetWidth() : 0;
}

int HeightOf(const GBitmap* bitmap)
{
    return bitmap ? bitmap->GetHeight() : 0;
}
} // namespace

SkinFormPainter::SkinFormPainter(SkinForm& form)
    : m_form(form), m_windowCanvas(std::make_unique<TCanvas>()),
      m_titleBarBuffer(std::make_unique<TBitmap>()), m_menuBarBuffer(std::make_unique<TBitmap>())
{
}

// Defined here because the header only declares TCanvas and TBitmap, and unique_ptr needs the
// complete types to delete them.
SkinFormPainter::~SkinFormPainter() = default;

// Nothing may paint after this, since Begin and the bar methods use these objects without checking
// them.
void SkinFormPainter::Release()
{
    m_windowCanvas.reset();
    m_titleBarBuffer.reset();
    m_menuBarBuffer.reset();
}

// Needs a skin to be set. The title bar buffer spans the room between the two top corner pieces,
// the menu bar buffer the room between the side borders: a width of 400 with corners of 30 and 40
// gives a title buffer of 330.
void SkinFormPainter::SizeBuffers()
{
    const GFormSkin* skin = m_form.m_formSkin;
    const int width = m_form.GetWidth();
    // The corners are measured in their active phase whatever the state of the form. PaintTitleBar
    // does the same, so the buffer and the place it is copied to agree.
    const int titleWidth = width -
                           WidthOf(SkinBands::Phase(skin->GetBorderPiece(GFormSkin::BorderTopLeft), true)) -
                           WidthOf(SkinBands::Phase(skin->GetBorderPiece(GFormSkin::BorderTopRight), true));
    // A form narrower than its corner pieces would give a negative width; zero instead makes
    // PaintTitleBar leave the bar out.
    m_titleBarBuffer->SetSize(std::max(titleWidth, 0), skin->GetTitleBarHeight());
    m_menuBarBuffer->SetSize(std::max(width - skin->GetBorderLeft() - skin->GetBorderRight(), 0),
                             skin->GetMenuBarHeight());
}

void SkinFormPainter::PaintButton(NcButton* button)
{
    if (!Begin())
        return;
    // The button draws directly on the window canvas, so its window position holds without an
    // offset.
    button->Paint(m_windowCanvas.get(), m_form.DrawnActive(), GPoint(0, 0));
    End();
}

// m_windowDC doubles as the lock against nested paints. End belongs to a call that returned true
// and to no other: after a refusal it would release the DC of the paint still running.
bool SkinFormPainter::Begin()
{
    if (!m_form.m_formSkin || !m_form.HandleAllocated() || m_windowDC)
        return false;
    m_windowDC = GetWindowDC(m_form.GetHandle());
    if (!m_windowDC)
        return false;
    m_windowCanvas->SetHandle(m_windowDC);
    return true;
}

void SkinFormPainter::End()
{
    // The canvas lets go of the DC before it is released, so it is not left holding a dead handle.
    m_windowCanvas->SetHandle(nullptr);
    ReleaseDC(m_form.GetHandle(), m_windowDC);
    m_windowDC = nullptr;
}

void SkinFormPainter::NcPaint()
{
    if (!Begin())
        return;
    if (!m_form.IsFrameless())
    {
        PaintTitleBar();
        PaintMenuBar();
        // Comes after both bars, so the border and corner pieces lie on top wherever they overlap.
        PaintBorder();
    }
    // The scroll bars find IsPainting true and draw into the DC taken above. On a frameless form
    // they are all there is to paint.
    m_form.m_scrollBars->Paint();
    End();
}

void SkinFormPainter::RepaintTitleBar()
{
    if (!Begin())
        return;
    // A frameless form has no title bar to draw, but the DC has been taken by now, so End must run
    // in either case.
    if (!m_form.IsFrameless())
        PaintTitleBar();
    End();
}

void SkinFormPainter::RepaintMenuBar()
{
    if (!Begin())
        return;
    if (!m_form.IsFrameless())
        PaintMenuBar();
    End();
}

// Layers the gradient, logos, caption and buttons in that order in the buffer, then copies the
// result between the top corner pieces.
void SkinFormPainter::PaintTitleBar()
{
    if (!m_form.m_hasTitleBar)
        return;
    NcGcButton* const iconButton = m_form.m_buttons->GetIconButton();
    NcGcButton* const minimizeButton = m_form.m_buttons->GetMinimizeButton();
    NcGcButton* const maximizeButton = m_form.m_buttons->GetMaximizeButton();
    NcGcButton* const closeButton = m_form.m_buttons->GetCloseButton();
    const bool active = m_form.DrawnActive();
    const int topLeftWidth =
        WidthOf(SkinBands::Phase(m_form.m_formSkin->GetBorderPiece(GFormSkin::BorderTopLeft), true));
    const int topRightWidth =
        WidthOf(SkinBands::Phase(m_form.m_formSkin->GetBorderPiece(GFormSkin::BorderTopRight), true));
    const int bufferWidth = m_titleBarBuffer->GetWidth();
    const int bufferHeight = m_titleBarBuffer->GetHeight();
    if (bufferWidth <= 0 || bufferHeight <= 0)
        return;
    TCanvas* canvas = m_titleBarBuffer->GetCanvas();
    canvas->GetBrush()->SetStyle(bsSolid);
    SkinBands::Horizontal(
        canvas,
        SkinBands::Phase(m_form.m_formSkin->GetBorderPiece(GFormSkin::BorderGradientTitleBar), active), 0,
        bufferWidth, 0);

    const int buttonWidth = m_form.m_formSkin->GetCloseButtonWidth();
    // Left end of the caption in buffer coordinates. A logo at the left pushes it along; a centred
    // logo does not.
    int x = 0;
    if (m_form.m_formSkin->GetLogoShow())
        if (GBitmap* logo =
                SkinBands::Phase(m_form.m_formSkin->GetBorderPiece(GFormSkin::BorderLogo), active))
        {
            if (m_form.m_formSkin->GetLogoCenter())
                canvas->Draw((bufferWidth - topLeftWidth - topRightWidth - logo->GetWidth()) / 2,
                             m_form.m_formSkin->GetLogoOffsetY(), logo);
            else
            {
                // Room is kept for the icon button, taking the width of the close button as its
                // measure: with 25 the logo starts at 45.
                const int logoX = iconButton ? 20 + buttonWidth : 0;
                canvas->Draw(logoX, m_form.m_formSkin->GetLogoOffsetY(), logo);
                x = logoX + logo->GetWidth();
            }
        }
    // The right logo is placed from the minimize button; without one it is left out.
    if (m_form.m_formSkin->GetRightLogoShow() && minimizeButton)
        if (GBitmap* logo =
                SkinBands::Phase(m_form.m_formSkin->GetBorderPiece(GFormSkin::BorderRightLogo), true))
            canvas->Draw(minimizeButton->left - topLeftWidth - logo->GetWidth() - 10,
                         m_form.m_formSkin->GetRightLogoOffsetY(), logo);

    if (m_form.m_formSkin->GetCaptionShow())
    {
        int right = bufferWidth;
        // With a close button the caption ends 10 pixels early and gives up one button width plus
        // gap for each button present. A buffer of 330, buttons of 20, a gap of 2 and all three
        // buttons leave 320 - 66 = 254 as the right end. Without a close button the caption runs
        // to the end of the buffer.
        if (closeButton)
        {
            x += 6;
            if (iconButton)
                x += buttonWidth + 10;
            const int step = buttonWidth + m_form.m_formSkin->GetButtonGap();
            right = bufferWidth - 10;
            for (NcButton* shown :
                 {static_cast<NcButton*>(closeButton), static_cast<NcButton*>(maximizeButton),
                  static_cast<NcButton*>(minimizeButton)})
                if (shown)
                    right -= step;
        }
        else
            x += 3;
        TFont* font = canvas->GetFont();
        font->SetName(AnsiString(m_form.m_formSkin->GetCaptionFontFamily().GetData()));
        // A negative height asks for the size of the characters themselves, not of the line cell
        // with its leading.
        font->SetHeight(-m_form.m_formSkin->GetCaptionFontHeight());
        TFontStyles bold;
        bold << fsBold;
        font->SetStyle(bold);
        font->SetColor(static_cast<TColor>(active ? m_form.m_formSkin->GetCaptionColorActive()
                                                  : m_form.m_formSkin->GetCaptionColorInactive()));
        // The clear style lets the gradient show between the letters; a solid brush would fill the
        // text rectangle first.
        canvas->GetBrush()->SetStyle(bsClear);
        const int y = m_form.m_formSkin->GetCaptionOffsetY();
        // On a narrow form the buttons can use up all the room, and then no text is drawn.
        if (right > x)
            canvas->TextRect(TRect(x, y, right, bufferHeight), x, y, AnsiString(m_form.m_caption.GetData()));
        canvas->GetBrush()->SetStyle(bsSolid);
    }

    // The origin of the buffer lies at the right edge of the top left corner piece, just below the
    // top border. With a corner 30 wide, a button at window x = 360 is painted at 330.
    const GPoint offset(-topLeftWidth, -m_form.m_formSkin->GetBorderTop());
    for (NcGcButton* button : {iconButton, minimizeButton, maximizeButton, closeButton})
        if (button)
            button->Paint(canvas, active, offset);
    m_windowCanvas->Draw(topLeftWidth, m_form.m_formSkin->GetBorderTop(), m_titleBarBuffer.get());
}

// Builds the bar from the gradient, the menu buttons and the child window buttons, then copies it
// to its place below the title bar.
void SkinFormPainter::PaintMenuBar()
{
    if (!m_form.m_hasMenuBar)
        return;
    const bool active = m_form.DrawnActive();
    const int bufferWidth = m_menuBarBuffer->GetWidth();
    if (bufferWidth <= 0 || m_menuBarBuffer->GetHeight() <= 0)
        return;
    TCanvas* canvas = m_menuBarBuffer->GetCanvas();
    canvas->GetBrush()->SetStyle(bsSolid);
    SkinBands::Horizontal(canvas, m_form.m_formSkin->GetMenuBarGradient(), 0, bufferWidth, 0);
    // Undoes the position the buffer is copied to at the end, so both sums have to change
    // together.
    const GPoint offset(-m_form.m_formSkin->GetBorderLeft(),
                        -(m_form.m_formSkin->GetBorderTop() + m_form.m_formSkin->GetTitleBarHeight()));
    for (NcButton* button : m_form.m_menuBar->GetMenuButtons())
        button->Paint(canvas, active, offset);
    // Each of the three may be null and is then skipped.
    for (NcGcButton* button :
         {m_form.m_buttons->GetChildMinimizeButton(), m_form.m_buttons->GetChildRestoreButton(),
          m_form.m_buttons->GetChildCloseButton()})
        if (button)
            button->Paint(canvas, active, offset);
    m_windowCanvas->Draw(m_form.m_formSkin->GetBorderLeft(),
                         m_form.m_formSkin->GetBorderTop() + m_form.m_formSkin->GetTitleBarHeight(),
                         m_menuBarBuffer.get());
}

void SkinFormPainter::PaintBorder()
{
    const bool active = m_form.DrawnActive();
    const int width = m_form.GetWidth();
    const int height = m_form.GetHeight();
    const int borderLeft = m_form.m_formSkin->GetBorderLeft();
    const int borderRight = m_form.m_formSkin->GetBorderRight();
    const int borderBottom = m_form.m_formSkin->GetBorderBottom();
    auto piece = [&](int which)
    { return SkinBands::Phase(m_form.m_formSkin->GetBorderPiece(which), active); };
    GBitmap* topLeft = piece(GFormSkin::BorderTopLeft);
    GBitmap* topRight = piece(GFormSkin::BorderTopRight);
    GBitmap* bottomLeft = piece(GFormSkin::BorderBottomLeft);
    GBitmap* bottomRight = piece(GFormSkin::BorderBottomRight);
    TCanvas* canvas = m_windowCanvas.get();
    canvas->GetBrush()->SetStyle(bsSolid);
    // The side edges start below the top corner pieces and stop at the bottom border: with height
    // 300, a corner 40 high and a bottom border of 4, the left edge fills 40 to 296. The top and
    // bottom edges run from side border to side border, so they may pass beneath wider corners.
    SkinBands::Vertical(canvas, piece(GFormSkin::BorderLeft), HeightOf(topLeft), height - borderBottom, 0);
    SkinBands::Horizontal(canvas, piece(GFormSkin::BorderTop), borderLeft, width - borderRight, 0);
    SkinBands::Vertical(canvas, piece(GFormSkin::BorderRight), HeightOf(topRight), height - borderBottom,
                        width - borderRight);
    SkinBands::Horizontal(canvas, piece(GFormSkin::BorderBottom), borderLeft, width - borderRight,
                          height - borderBottom);
    // The corners go on last to cover the ends of the edges. Each is aligned by its own size, so a
    // corner may be larger than the borders it joins.
    if (topLeft)
        canvas->Draw(0, 0, topLeft);
    if (topRight)
        canvas->Draw(width - topRight->GetWidth(), 0, topRight);
    if (bottomLeft)
        canvas->Draw(0, height - bottomLeft->GetHeight(), bottomLeft);
    if (bottomRight)
        canvas->Draw(width - bottomRight->GetWidth(), height - bottomRight->GetHeight(), bottomRight);
}
