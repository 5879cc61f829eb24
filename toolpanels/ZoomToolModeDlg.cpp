/*
 * An option panel with four zoom buttons that do no zooming themselves but run callbacks. Each
 * handler takes the panel's own command if it has one, else the one from a static set shared by
 * the panels. Both are looked up at the click, so the shared set may be installed after a panel is
 * made.
 */
#include "ZoomToolModeDlg.h"

#include "GFunctor.h"
#include "GcButton.h"
#include "GcImage.h"

namespace
{
ZoomToolModeDlg::Commands& Defaults()
{
    static ZoomToolModeDlg::Commands commands;
    return commands;
}

void Run(const std::function<void()>& command, const std::function<void()>& fallback)
{
    // With neither command set, the click does nothing.
    if (command)
        command();
    else if (fallback)
        fallback();
}

using Handler = void (ZoomToolModeDlg::*)(GcButton*);

GcButton* MakeButton(ZoomToolModeDlg* panel, const char* name, int hintId, Handler handler)
{
    GcButton* button = ToolParamsDlg::NewButton(name, hintId);
    button->SetOnClick(new GFunctor1_void<ZoomToolModeDlg, GcButton*>(panel, handler));
    return button;
}
} // namespace

ZoomToolModeDlg::ZoomToolModeDlg(Commands commands)
    : m_commands(std::move(commands)),
      Zoom100(MakeButton(this, "Zoom100", 50308, &ZoomToolModeDlg::OnZoom100)),
      WholePic(MakeButton(this, "WholePic", 50309, &ZoomToolModeDlg::OnWholePic)),
      ZoomToSelection(MakeButton(this, "ZoomToSelection", 50398, &ZoomToolModeDlg::OnZoomToSelection)),
      ZoomToObject(MakeButton(this, "ZoomToObject", 50399, &ZoomToolModeDlg::OnZoomToObject))
{
    // The list gets plain pointers in display order, while the members keep ownership; the divider
    // parts the first two buttons from the last two.
    Controls().push_back(Zoom100.get());
    Controls().push_back(WholePic.get());
    Controls().push_back(CreateDivider());
    Controls().push_back(ZoomToSelection.get());
    Controls().push_back(ZoomToObject.get());
}

ZoomToolModeDlg::~ZoomToolModeDlg() = default;

void ZoomToolModeDlg::SetDefaultCommands(Commands commands)
{
    // Replaces the whole set: a command left empty in the new one does not keep its earlier value.
    Defaults() = std::move(commands);
}

void ZoomToolModeDlg::OnZoom100(GcButton*)
{
    Run(m_commands.zoom100, Defaults().zoom100);
}

void ZoomToolModeDlg::OnWholePic(GcButton*)
{
    Run(m_commands.zoomWholePic, Defaults().zoomWholePic);
}

void ZoomToolModeDlg::OnZoomToSelection(GcButton*)
{
    Run(m_commands.zoomToSelection, Defaults().zoomToSelection);
}

void ZoomToolModeDlg::OnZoomToObject(GcButton*)
{
    Run(m_commands.zoomToObject, Defaults().zoomToObject);
}
