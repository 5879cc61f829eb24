/*
 * Connects the pipette and white-balance tools to the program through callbacks, so the tools need
 * not know the main form, clipboard or effect dialogs. Installing fills both sets of callbacks,
 * and removing replaces them with empty ones. A picked colour goes to the drawing colour or to an
 * effect's white point, depending on the tool.
 */
#include "PickToolHosts.h"

#include "Clipboard.h"
#include "FxLevelBalance.h"
#include "FxToneCurve.h"
#include "MainFormSettings.h"
#include "PipetteToolMode.h"
#include "PipetteToolModeDlg.h"
#include "TFxLevelBalanceDlg.h"
#include "TFxToneCurveDlg.h"
#include "TMainForm.h"
#include "WhiteBalanceToolMode.h"

#include <new>

void InstallPickToolHosts()
{
    // The panel is made with a non-throwing new, so a failed allocation gives the tool a null
    // panel instead of an exception.
    PipetteToolMode::SetHost(
        {[](PipetteToolMode* tool) -> PipettePanel* { return new (std::nothrow) PipetteToolModeDlg(tool); },
         [](const GColor& color)
         {
             // The colour field has no alpha: the drawing colour keeps its own, as with the chooser.
             GColor& paint = g_config.paintColor;
             // The top byte of the stored alpha moves into bits 24 to 31: an alpha of 0x8000
             // becomes 0x80 and then 0x80000000, which is joined with the picked RGB.
             paint.SetARGB((uint32_t(paint.alpha >> 8) << 24) | color.GetRGB());
             if (MainForm)
                 MainForm->ShowDrawingColor();
         },
         [](const GString& text) { Clipboard().CopyText(text); }});
    WhiteBalanceToolMode::SetEffects({[](Effect* effect, const GColor& color)
                                      {
                                          // The effect's real type decides who receives the white
                                          // point; an effect of another kind is left alone.
                                          if (auto* curve = dynamic_cast<FxToneCurve*>(effect))
                                              curve->SetWhitePoint(color);
                                          else if (auto* levels = dynamic_cast<FxLevelBalance*>(effect))
                                              levels->SetWhitePoint(color);
                                      },
                                      [](Effect* effect)
                                      {
                                          // An effect without a panel needs no test of its own,
                                          // since both casts of a null pointer give null.
                                          TForm* panel = effect->GetPanel();
                                          if (auto* curve = dynamic_cast<TFxToneCurveDlg*>(panel))
                                              curve->ReleaseWhitePointButton();
                                          else if (auto* levels = dynamic_cast<TFxLevelBalanceDlg*>(panel))
                                              levels->ReleaseWhitePointButton();
                                      }});
}

void RemovePickToolHosts()
{
    PipetteToolMode::SetHost({});
    WhiteBalanceToolMode::SetEffects({});
}
