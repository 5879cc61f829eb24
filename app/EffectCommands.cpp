#include "EffectCommands.h"

#include "TMainForm.h"
#include "TPicFrame.h"
#include "TPluginPrefs.h"

#include "Core.h"
#include "EffectModalSession.h"
#include "EffectQuickPreview.h"
#include "EffectSrv.h"
#include "FxBrowserEffects.h"
#include "GIniFile.h"
#include "GTmpWaitCursor.h"
#include "GcStatusBar.h"
#include "Layer.h"
#include "MainFormSettings.h"
#include "Picture.h"
#include "PictureCommands.h"
#include "ProgramFolders.h"
#include "RStr.h"
#include "Selection.h"
#include "TApplication.h"
#include "TMenuItem.h"
#include "ToolService.h"

#include <filesystem>
#include <new>
#include <system_error>

namespace
{

constexpr EffectId kNoEffect = 100;
constexpr ToolModeId kPaintBrushTool = 13;
// Effects painted on with the brush: removing spots, painting, removing red eyes.
constexpr EffectId kRemoveSpotsEffect = 22;
constexpr EffectId kRedEyeEffect = 38;
constexpr int kNoPreset = -1;
// "Abort with ESC".
constexpr int kAbortWithEscText = 49186;

// The sibling picture editor's plug-in folder, beside this program's installation folder.
std::filesystem::path SiblingPluginFolder()
{
    std::filesystem::path program(GetProgramFolder().GetData());
    // The folder name ends in a separator: its parent is the folder itself.
    if (!program.has_filename())
        program = program.parent_path();
    return program.parent_path() / "Morvik Picture Editor" / "PSplug-ins";
}

} // namespace

EffectCommands::EffectCommands(TMainForm& form)
    : m_form(form), m_quickPreview(std::make_unique<EffectQuickPreview>([this] { RunQuickPreview(); }))
{
}

EffectCommands::~EffectCommands()
{
    // The service outlives the window: it keeps nothing of it.
    if (EffectSrv* service = m_form.GetServices().effects)
        service->SetPluginProgram(FilterPluginProgram());
}

// ---- starting effects

ToolModeId EffectCommands::ToolModeForEffect(EffectId effect) const
{
    if (effect == kRemoveSpotsEffect || effect == kEffectIdPaint || effect == kRedEyeEffect)
        return kPaintBrushTool;
    if (const ToolService* tools = Core::GetToolModeSrv())
    {
        const ToolModeId current = tools->GetCurrentModeId();
        if (tools->IsSelectionMode(current))
            return current;
    }
    return m_form.GetSelectedSelectionTool();
}

void EffectCommands::EffectMIClicked(TObject* sender)
{
    auto* item = dynamic_cast<TMenuItem*>(sender);
    if (!item || !m_form.GetActivePicture())
        return;
    const auto effect = static_cast<EffectId>(item->GetTag());
    StartEffectSession(ToolModeForEffect(effect), effect, kNoPreset);
}

void EffectCommands::StartEffectSession(ToolModeId tool, EffectId effect, int preset)
{
    if (!Core::StartEffectSession(tool, effect, preset) || !m_quickPreview)
        return;
    TPicFrame* frame = m_form.GetActiveFrame();
    BV::Picture* picture = frame ? frame->GetPicture() : nullptr;
    BV::Layer* layer = picture ? picture->GetCurrentLayer() : nullptr;
    if (layer)
        m_quickPreview->Prepare(*frame, *layer);
}

void EffectCommands::PrepareQuickPreview()
{
    TPicFrame* frame = m_form.GetActiveFrame();
    BV::Picture* picture = frame ? frame->GetPicture() : nullptr;
    BV::Layer* layer = picture ? picture->GetCurrentLayer() : nullptr;
    if (m_quickPreview && layer && layer->GetEffect())
        m_quickPreview->Prepare(*frame, *layer);
}

void EffectCommands::ReleaseQuickPreview()
{
    if (m_quickPreview)
        m_quickPreview->Release();
}

void EffectCommands::RepeatLastEffect()
{
    // Before the first effect there is nothing to repeat: "no effect" must not start as one.
    const EffectId last = Core::GetLastEffect();
    if (last == kNoEffect)
        return;
    StartEffectSession(ToolModeForEffect(last), last, kNoPreset);
}

void EffectCommands::StartEffectFromBrowserItem(int item)
{
    // Item 0 is the untouched picture.
    FxBrowserEffect found{};
    if (item == 0 || !FxBrowserEffects::LookUp(item, found))
        return;
    StartEffectSession(ToolModeForEffect(found.effect), found.effect, found.preset);
}

// ---- filter plug-ins

void EffectCommands::PluginMIClicked(TObject* sender)
{
    auto* item = dynamic_cast<TMenuItem*>(sender);
    TPicFrame* frame = m_form.GetActiveFrame();
    BV::Picture* picture = frame ? frame->GetPicture() : nullptr;
    if (!item || !picture || !picture->GetCurrentLayer())
        return;
    const int layerIndex = picture->GetCurrentLayerIndex();
    const int pluginIndex = static_cast<int>(item->GetTag());

    // The plug-in's own windows must not open behind ours.
    if (Application)
        Application->NormalizeTopMosts();
    if (m_form.StatusBar)
        m_form.StatusBar->SetCaption(LoadRStrGString(kAbortWithEscText));
    GRect rect;
    if (layerIndex > 0)
    {
        // The host filters an object's visible pixels whatever the selection: the undo step keeps
        // the whole object (the rectangle is in the layer's coordinates).
        rect = GRect(0, 0, picture->GetCurrentLayer()->GetWidth(), picture->GetCurrentLayer()->GetHeight());
    }
    else if (const Selection* selection = picture->GetSelection(); selection && !selection->IsEmpty())
        rect = selection->GetBoundingRect();
    else
        rect = picture->GetRect();
    PictureCommands::ApplyPSPlugin(*picture, layerIndex, rect, pluginIndex);
    if (Application)
        Application->RestoreTopMosts();
    if (m_form.StatusBar)
        m_form.StatusBar->ClearText();
    // The plug-in may have closed the window's picture on its way.
    if (m_form.GetActiveFrame() == frame)
        frame->UpdateCaption();
    if (Application)
    {
        Application->BringToFront();
        Application->Restore();
    }
}

void EffectCommands::PluginPrefsItemClick(TObject*)
{
    std::unique_ptr<TPluginPrefs> dialog(new TPluginPrefs(&m_form));
    if (dialog->RunModal() != mrOk)
        return;
    GTmpWaitCursor wait;
    BuildFilterPluginMenu();
}

void EffectCommands::BuildFilterPluginMenu()
{
    EffectSrv* service = m_form.GetServices().effects;
    if (!service || !m_form.PluginMenuItem)
        return;
    FilterPluginProgram program;
    program.folders = []
    {
        FilterPluginFolders folders;
        folders.dirs = g_config.filterPluginDirs.GetData();
        folders.onlyPluginFiles = g_config.filterPluginType;
        folders.subfolders = g_config.filterPluginSubdirs;
        return folders;
    };
    program.onClick = [this](TObject* sender) { PluginMIClicked(sender); };
    program.drawingColor = [] { return g_config.paintColor.GetRGB(); };
    program.mainWindow = [this] { return m_form.GetHandle(); };
    service->SetPluginProgram(std::move(program));
    service->BuildFilterPluginMenu(m_form.PluginMenuItem);
}

void EffectCommands::AddSiblingFilterPlugins()
{
    if (Core::GetStartCount() != 1)
        return;
    const std::filesystem::path folder = SiblingPluginFolder();
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return;
    GString dirs = g_config.filterPluginDirs.GetData();
    if (!dirs.IsEmpty())
        dirs += ";";
    dirs += folder.string().c_str();
    g_config.filterPluginDirs = GFileName(dirs.GetData());
    g_config.filterPluginSubdirs = true;
    if (std::unique_ptr<GIniFile> ini(OpenUserIni()); ini)
    {
        ini->WriteString("FilterPlugins", "Dirs", dirs);
        ini->WriteBool("FilterPlugins", "Subs", true);
    }
    BuildFilterPluginMenu();
}

// ---- the quick preview

void EffectCommands::EffectParamsChanged()
{
    if (m_quickPreview)
        m_quickPreview->Request();
}

namespace
{

// The effect session of the layer, when one runs on its picture.
EffectModalSession* SessionOfLayer(BV::Picture* picture, BV::Layer* layer)
{
    auto* session = picture ? dynamic_cast<EffectModalSession*>(picture->GetTopModalSession()) : nullptr;
    return session && session->GetLayer() == layer ? session : nullptr;
}

} // namespace

void EffectCommands::RunQuickPreview()
{
    TPicFrame* frame = m_form.GetActiveFrame();
    BV::Picture* picture = frame ? frame->GetPicture() : nullptr;
    BV::Layer* layer = picture ? picture->GetCurrentLayer() : nullptr;
    EffectModalSession* session = SessionOfLayer(picture, layer);
    if (!session || !layer->GetEffect())
    {
        m_quickPreview->Release();
        return;
    }
    // Only for a change still waiting for its undo step, which renders the layer exactly.
    if (session->IsParamsStepPending() && m_quickPreview->RenderInFrame(*frame, *layer))
        session->SetLayerShowsQuickPreview(true);
}

// ---- the ends of an effect session and its paint mode

void EffectCommands::FinishEffectApply()
{
    // The session makes the last parameter change its undo step before it ends.
    Core::EndEffectSession(Core::EndApply, false);
    if (m_quickPreview)
        m_quickPreview->Release();
}

void EffectCommands::FinishEffectClose()
{
    Core::EndEffectSession(Core::EndAsk, false);
    if (m_quickPreview)
        m_quickPreview->Release();
}

void EffectCommands::SetEffectPaintMode(int mode)
{
    Core::SetToolMode(kPaintBrushTool, false);
    BV::Picture* picture = m_form.GetActivePicture();
    if (!picture || !picture->GetCurrentLayer())
        return;
    PictureCommands::ChangeFxPaintMode(*picture, picture->GetCurrentLayerIndex(),
                                       static_cast<unsigned char>(mode != 0 ? 1 : 0));
}

SkinForm* EffectCommands::GetMainWindow()
{
    return &m_form;
}

ToolView* EffectCommands::GetActiveView()
{
    return m_form.GetActiveFrame();
}
