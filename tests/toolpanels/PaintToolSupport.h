// What the paint panel and paint tool tests share: a brush library of 24 named brushes on a
// scratch folder, handed to the brush tools as the program hands its own, and a round brush.
#pragma once
#include "Brush.h"
#include "BrushSrv.h"
#include "PaintToolModeDlg.h"
#include "TestEnv.h"
#include "ToolModeHost.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace painttest
{

// A brush of side n with a round opaque mask: a pixel is in when its centre lies within n / 2 of
// the mask's centre.
inline std::unique_ptr<Brush> RoundBrush(int n, const char* name)
{
    auto brush = std::make_unique<Brush>();
    std::vector<uint8_t> mask(size_t(n) * n, 0);
    const double r = n / 2.0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const double dx = x + 0.5 - r, dy = y + 0.5 - r;
            mask[size_t(y) * n + x] = dx * dx + dy * dy <= r * r ? 255 : 0;
        }
    brush->SetTipMask(mask.data(), n);
    brush->SetSize(n);
    brush->SetName(name);
    return brush;
}

// Brushes "Round 0" .. "Round 23" of sides 4 + index, installed for the brush tools while the
// object lives.
class ScopedBrushLibrary
{
  public:
    ScopedBrushLibrary() : m_brushes(testenv::MakeScratchDir("paintbrushes"))
    {
        for (int i = 0; i < BrushSrv::kToolBrushes; ++i)
            m_brushes.AddBrush(RoundBrush(4 + i, ("Round " + std::to_string(i)).c_str()));
        PaintToolModeDlg::InstallBrushTools(&m_brushes);
        // A brush chosen by name comes from the library, as the program hands it over.
        g_toolModeHost.cloneLibraryBrush = [this](const GString& name) -> LayerBrush*
        {
            const Brush* brush = m_brushes.FindBrush(name);
            return brush ? brush->Clone().release() : nullptr;
        };
    }
    ScopedBrushLibrary(const ScopedBrushLibrary&) = delete;
    ScopedBrushLibrary& operator=(const ScopedBrushLibrary&) = delete;
    ~ScopedBrushLibrary()
    {
        g_toolModeHost.cloneLibraryBrush = nullptr;
        PaintToolModeDlg::InstallBrushTools(nullptr);
    }

    BrushSrv& Get() { return m_brushes; }

  private:
    BrushSrv m_brushes;
};

} // namespace painttest
