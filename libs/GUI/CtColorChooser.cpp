/*
 * Keeps one colour in step with the pixels of a private set of button images. The constructor
 * copies the shared images or builds plain ones, paints the colour block into them and only then
 * hands them to the base button. A click runs through Clicked to Choose, which opens the dialog
 * and passes a confirmed colour to SetColor, and SetColor stores, paints and repaints. The images
 * are optional throughout: without them the colour is still stored and reported.
 */
#include "CtColorChooser.h"

#include "GBitmap.h"
#include "GButtonPhases.h"
#include "GcContainer.h"
#include "MonitorGammaTable.h"
#include "TMyColorDialog.h"

#include <algorithm>
#include <cstring>
#include <new>

GButtonPhases* CtColorChooser::s_defaultPhases = nullptr;

namespace
{
constexpr int kImageWidth = 31;
constexpr int kImageHeight = 23;

// A built-in image: a fill framed by a one-pixel border; both 0x00RRGGBB.
GBitmap* MakeImage(uint32_t fill, uint32_t border)
{
    auto* image = new GBitmap(kImageWidth, kImageHeight);
    auto* pixels = reinterpret_cast<uint32_t*>(image->GetPixels());
    for (int y = 0; y < kImageHeight; ++y)
        for (int x = 0; x < kImageWidth; ++x)
        {
            const bool edge = x == 0 || y == 0 || x == kImageWidth - 1 || y == kImageHeight - 1;
            // Rows have no padding, so the pixel at (x, y) is at y * 31 + x; the last one, (30,
            // 22), is number 712.
            pixels[y * kImageWidth + x] = edge ? border : fill;
        }
    return image;
}
} // namespace

CtColorChooser::CtColorChooser(GcContainer* parent) : GcButton(parent)
{
    try
    {
        if (s_defaultPhases)
            m_phases = std::make_unique<GButtonPhases>(*s_defaultPhases);
        else
        {
            const uint32_t looks[5][2] = {{0xC8C8C8, 0x000000},
                                          {0xE6E6E6, 0x000000},
                                          {0xFFFFFF, 0x000000},
                                          {0xC8C8C8, 0x969696},
                                          {0xFFFFFF, 0x000000}};
            // Holding the images here frees those already made if a later allocation throws.
            std::unique_ptr<GBitmap> images[5];
            for (int i = 0; i < 5; ++i)
                images[i].reset(MakeImage(looks[i][0], looks[i][1]));
            m_phases =
                std::make_unique<GButtonPhases>(images[0].release(), images[1].release(), images[2].release(),
                                                images[3].release(), images[4].release());
        }
    }
    catch (const std::bad_alloc&)
    {
        // Without images the chooser draws as a plain button.
        m_phases.reset();
    }
    if (m_phases)
    {
        PaintField();
        // The base gets a plain pointer while m_phases keeps ownership, so later painting in
        // PaintField changes the very images the button was given.
        SetPhases(m_phases.get());
    }
    SetOnClick(new GFunctor1_void<CtColorChooser, GcButton*>(this, &CtColorChooser::Clicked));
}

CtColorChooser::~CtColorChooser() = default;

void CtColorChooser::SetColor(uint32_t color)
{
    m_color = color;
    PaintField();
    Repaint();
}

void CtColorChooser::PaintField()
{
    if (!m_phases)
        return;
    // Clears the top byte, which is the alpha byte of a pixel.
    const uint32_t value = m_color & 0xFFFFFF;
    for (int state = 0; state < GButtonPhases::StateCount; ++state)
    {
        GBitmap* image = m_phases->Get(state);
        if (!image)
            continue;
        // Skin images may be smaller than the block: only what lies inside them is written.
        const int width = image->GetWidth();
        // The block normally covers columns 6 to 24; in an image 20 wide, right becomes 20 and
        // columns 6 to 19 are written.
        const int right = std::min(kFieldLeft + kFieldWidth, width);
        const int bottom = std::min(kFieldTop + kFieldHeight, image->GetHeight());
        auto* pixels = reinterpret_cast<uint32_t*>(image->GetPixels());
        for (int y = kFieldTop; y < bottom; ++y)
            for (int x = kFieldLeft; x < right; ++x)
                pixels[static_cast<size_t>(y) * width + x] = value;
    }
}

void CtColorChooser::Clicked(GcButton*)
{
    Choose();
}

void CtColorChooser::Choose()
{
    {
        // The inner block destroys the dialog before the change callback runs.
        TMyColorDialog dialog(nullptr);
        // The dialog keeps red in the low byte, so the value is swapped on the way in and again on
        // the way out: 0x112233 goes in as 0x332211.
        dialog.CurrentColor = SwapRedBlue(m_color);
        if (dialog.RunModal() == 1)
            SetColor(SwapRedBlue(dialog.CurrentColor));
    }
    // Owners read the colour back here, whether the dialog was confirmed or cancelled.
    if (m_onChange)
        m_onChange->Invoke(this);
}
