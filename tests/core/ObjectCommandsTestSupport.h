// What the object and effect command tests share: an effect service that also runs filter
// plug-ins, set as the core's for one scope; a warp form and a deformation overlay standing in
// for the tools; a simple gradient.
#pragma once
#include "Core.h"
#include "DeformationOverlay.h"
#include "GradientFill.h"
#include "Layer.h"
#include "PixMapARGB32.h"
#include "SessionTestSupport.h"
#include "WarpForm.h"

#include <string>
#include <vector>

namespace objecttest
{

// The test registry of the sessions, which also lists two filter plug-ins: "Blur More" (0)
// inverts the colours of the rectangle it is given, "Broken" (1) never runs.
class PluginEffectSrv : public sessiontest::TestEffectSrv
{
  public:
    bool RunFilterPlugin(BV::Layer* layer, const GRect& rect, int index) override
    {
        runs.push_back(rect);
        if (index != 0 || !layer)
            return false;
        PixMapARGB32& pixels = *layer->GetPixels();
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
                *pixels.GetPixelPtr(x, y) ^= 0x00FFFFFFu;
        return true;
    }
    GString GetPluginName(int index) override
    {
        return GString(index == 0 ? "Blur More" : index == 1 ? "Broken" : "");
    }
    std::vector<GRect> runs;
};

// Makes the service the core's while it lives, then puts the previous one back.
class ScopedEffectSrv
{
  public:
    explicit ScopedEffectSrv(EffectFactory* service) : m_previous(Core::GetEffectSrv())
    {
        Core::SetEffectSrv(service);
    }
    ~ScopedEffectSrv() { Core::SetEffectSrv(m_previous); }
    ScopedEffectSrv(const ScopedEffectSrv&) = delete;
    ScopedEffectSrv& operator=(const ScopedEffectSrv&) = delete;

  private:
    EffectFactory* m_previous;
};

// A warp form whose strokes shift every row of its layer one pixel to the right (wrapping);
// without strokes it renders nothing.
class WarpFormDouble : public WarpForm
{
  public:
    explicit WarpFormDouble(BV::Layer* target, bool hasStrokes = true)
        : m_target(target), m_hasStrokes(hasStrokes)
    {
    }
    bool InitWarp(PixMapARGB32*, GProgressListener*) override { return true; }
    void HideDialogButtons() override {}
    void FitView() override {}
    bool ApplyWarp() override
    {
        ++applied;
        if (!m_hasStrokes)
            return false;
        PixMapARGB32& pixels = *m_target->GetPixels();
        for (int y = 0; y < pixels.GetHeight(); ++y)
        {
            uint32_t* row = pixels.GetPixelPtr(0, y);
            const uint32_t last = row[pixels.GetWidth() - 1];
            for (int x = pixels.GetWidth() - 1; x > 0; --x)
                row[x] = row[x - 1];
            row[0] = last;
        }
        return true;
    }
    int applied = 0;

  private:
    BV::Layer* m_target;
    bool m_hasStrokes;
};

// The deformation tool's overlay: shows a deformation and remembers its rotation centre.
class OverlayDouble : public DeformationOverlay
{
  public:
    explicit OverlayDouble(const LayerDeformation& deformation) : m_deformation(deformation) {}
    const LayerDeformation& GetDeformation() const override { return m_deformation; }
    void SetRefPoint(unsigned char mode, const P2D& point) override
    {
        this->mode = mode;
        this->point = point;
    }
    unsigned char mode = 1;
    P2D point;

  private:
    LayerDeformation m_deformation;
};

// A red ramp from transparent to opaque.
inline GradientFill RedRamp()
{
    GradientFill fill;
    fill.colorAt = [](uint32_t last, uint32_t value)
    {
        const uint32_t level = last ? value * 255 / last : 255;
        return ((255 - level) << 24) | 0xFFu;
    };
    return fill;
}

} // namespace objecttest
