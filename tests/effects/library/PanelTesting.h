// What every effect panel's test does around its own checks: a headless display with a light
// dialog background, a count of the effect's notices that its parameters changed, and the
// panel's screenshot.
#pragma once
#include "Effect.h"
#include "GColor.h"
#include "GFunctor.h"
#include "Headless.h"
#include "SkinColors.h"
#include "window.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace paneltest
{

// A light dialog background, as the skins have, so that the captions show in the screenshot.
inline void UseLightHeadlessDisplay()
{
    display::UseHeadless();
    g_skinColors[kDialogBgColor] = GColor(0xD4D0C8u);
}

// Listens to the effect from its construction on.
class ChangeCounter
{
  public:
    explicit ChangeCounter(Effect& effect)
    {
        effect.SetListener(
            std::make_unique<GFunctor1_void<ChangeCounter, Effect*>>(this, &ChangeCounter::Told));
    }
    void Told(Effect*) { ++calls; }

    int calls = 0;
};

// Shows the panel and keeps its picture in the folder BROVISTA_SHOTS names, under the file name.
template <class Panel> void ShowAndShoot(Panel* panel, const std::string& fileName)
{
    panel->Show();
    if (const char* dir = std::getenv("BROVISTA_SHOTS"))
        win32::SaveWindowPng(panel->GetHandle(), std::string(dir) + "/" + fileName);
    panel->Hide();
}

} // namespace paneltest
