/*
 * Makes built-in effects from the registration table, and finds, lists and runs filter plug-ins. A
 * menu scan walks the configured folders, reads each candidate file's resource section as plain
 * bytes, and loads the module only if a description in it qualifies. Each accepted plug-in gets
 * the next index, which is also its menu item's Tag and the key by which it is later looked up and
 * run. Plug-in records point into resource sections held here, so the two are stored and cleared
 * together. The program's folders, colour, window and click handler come from m_pluginProgram,
 * which has to be set before a scan or run that needs them.
 */
#include "EffectSrv.h"

#include "EffectEnvProcs.h"
#include "GEx.h"
#include "Layer.h"
#include "MonitorGammaTable.h"
#include "PSFilterHost.h"
#include "PSFilterJob.h"
#include "PiPLReader.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixMapARGB32SubPixChannel.h"
#include "ProgramFolders.h"
#include "RStr.h"
#include "ReportProgress.h"
#include "Selection.h"
#include "TMenuItem.h"
#include "module.h"
#include "resource.h"

#include <cstring>
#include <memory>
#include <system_error>

namespace
{

// The effects menu's order.
const EffectId kBuiltInEffects[] = {23, 47, 55, 57, 15, 6,  44, 56, 34, 41, 40, 51, 35, 27, 30, 25, 29, 46,
                                    58, 37, 3,  9,  33, 14, 45, 8,  42, 20, 19, 21, 16, 0,  53, 54, 36, 50,
                                    32, 28, 11, 24, 38, 22, 5,  4,  31, 7,  2,  1,  18, 10, 39, 26, 12, 17};

// Ids never given to an effect, and everything past the last one.
bool IsUnusedId(EffectId id)
{
    // Passing this test does not promise an effect: id 13 passes although the menu's list lacks
    // it, and CreateEffect still returns null unless the table has an entry for the id.
    return id == 43 || id == 48 || id == 49 || id == 52 || id > 58;
}

constexpr int kEmptyCaption = 49671;
// Deeper folders than this are not searched (a loop of links ends here too).
constexpr int kMaxFolderDepth = 32;

std::string LowerExtension(const std::string& name)
{
    // Takes what follows the last dot, so "Blur.8BF" gives "8bf"; a name without a dot gives an
    // empty extension. Only A to Z are lowered, independent of the locale.
    const size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

// One resource of a section: where its bytes lie in the section, and its number (0 for a name).
struct SectionResource
{
    size_t offset;
    size_t size;
    unsigned id;
};

// Carries the state of one enumeration through the callback's single LONG_PTR. It lives on the
// stack of ResourcesOfType, which is enough because the enumeration finishes before that function
// returns.
struct EnumContext
{
    HMODULE handle;
    const char* type;
    const uint8_t* section;
    size_t sectionSize;
    std::vector<SectionResource>* found;
};

// Turns each resource pointer into an offset from the section's start, which is what the readers
// are given. A resource that cannot be used is passed over with TRUE, because FALSE would end the
// enumeration and lose those after it.
BOOL CALLBACK CollectResource(HMODULE, LPCSTR, LPSTR name, LONG_PTR param)
{
    auto* context = reinterpret_cast<EnumContext*>(param);
    HRSRC info = FindResourceA(context->handle, name, context->type);
    HGLOBAL loaded = info ? LoadResource(context->handle, info) : nullptr;
    const auto* data = static_cast<const uint8_t*>(loaded ? LockResource(loaded) : nullptr);
    const size_t size = info ? SizeofResource(context->handle, info) : 0;
    // Only bytes inside the section are ever read.
    if (!data || data < context->section || size_t(data - context->section) > context->sectionSize ||
        size > context->sectionSize - size_t(data - context->section))
        return TRUE;
    // A resource named by a number carries that number in the pointer itself. A text name becomes
    // 0, which LoadFilterPlugin leaves out for "PIMI" resources.
    const unsigned id = IS_INTRESOURCE(name) ? static_cast<unsigned>(reinterpret_cast<uintptr_t>(name)) : 0;
    context->found->push_back({size_t(data - context->section), size, id});
    return TRUE;
}

// The resources of the type in a resource section held in memory.
std::vector<SectionResource> ResourcesOfType(const std::vector<uint8_t>& section, const char* type)
{
    std::vector<SectionResource> found;
    // The buffer's own address with its lowest bit set serves as the module handle, so the
    // resource functions can work on the bytes without the file being loaded as a module. The
    // handle is valid only between the register and unregister calls here.
    auto handle = reinterpret_cast<HMODULE>(reinterpret_cast<uintptr_t>(section.data()) | 1);
    if (!win32::RegisterResourceBlock(handle, section.data(), section.size()))
        return found;
    EnumContext context{handle, type, section.data(), section.size(), &found};
    EnumResourceNamesA(handle, type, CollectResource, reinterpret_cast<LONG_PTR>(&context));
    win32::UnregisterResourceBlock(handle);
    return found;
}

void ReportProgressProc(int value, int maximum)
{
    ReportProgress(value, maximum);
}

} // namespace

EffectSrv::EffectSrv() : EffectSrv(std::span<const EffectRegistration>()) {}

EffectSrv::EffectSrv(std::span<const EffectRegistration> effects)
    : m_effects(effects), m_builtIn(std::begin(kBuiltInEffects), std::end(kBuiltInEffects))
{
}

EffectSrv::~EffectSrv() = default;

// ---- filter plug-ins

void EffectSrv::BuildFilterPluginMenu(TMenuItem* menu)
{
    if (!menu)
        return;
    // Deleting an item takes it out of its parent, so the next one moves up to position 2 and the
    // loop ends with just the two fixed items left.
    while (menu->GetCount() > 2)
        delete menu->GetItem(2);
    // Records go before sections, since their version data points into them. The count restarts at
    // 0 too, so indices from before this scan no longer name the same plug-ins.
    m_plugins.clear();
    m_pluginSections.clear();
    m_pluginCount = 0;

    const FilterPluginFolders settings =
        m_pluginProgram.folders ? m_pluginProgram.folders() : FilterPluginFolders();
    // Shared by all the listed folders, so one that is listed twice, or lies within another listed
    // folder, is scanned once.
    std::set<std::filesystem::path> visited;
    const std::string dirs = settings.dirs.GetData();
    size_t start = 0;
    // Splits the list at semicolons. For "a;" the first part ends at 1 and start becomes 2, equal
    // to the size; that last pass finds an empty part, which is skipped, and start becomes 3 and
    // ends the loop.
    while (start <= dirs.size())
    {
        size_t end = dirs.find(';', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string part = dirs.substr(start, end - start);
        if (!part.empty())
        {
            std::error_code error;
            const std::filesystem::path folder = std::filesystem::absolute(part, error);
            if (!error)
                ScanPluginFolder(folder, menu, settings, visited, 0);
        }
        start = end + 1;
    }
    if (menu->GetCount() <= 2)
    {
        auto* empty = new TMenuItem(menu->GetOwner());
        empty->SetCaption(LoadRStr(kEmptyCaption));
        empty->SetEnabled(false);
        menu->Add(empty);
    }
}

void EffectSrv::ScanPluginFolder(const std::filesystem::path& folder, TMenuItem* menu,
                                 const FilterPluginFolders& settings,
                                 std::set<std::filesystem::path>& visited, int depth)
{
    std::error_code error;
    // The canonical path resolves links, so one folder reached by two routes counts as the same.
    // The depth is tested before the insertion, so a folder refused as too deep is not marked
    // visited and can still be scanned by a shorter route.
    const std::filesystem::path canonical = std::filesystem::canonical(folder, error);
    if (error || depth > kMaxFolderDepth || !visited.insert(canonical).second)
        return;
    std::filesystem::directory_iterator it(folder, error), end;
    // An error while stepping ends this folder's scan quietly; plug-ins already added from it
    // stay.
    for (; !error && it != end; it.increment(error))
    {
        const std::filesystem::path path = it->path();
        std::error_code kindError;
        if (it->is_directory(kindError))
        {
            if (settings.subfolders)
                ScanPluginFolder(path, menu, settings, visited, depth + 1);
            continue;
        }
        // Without this setting every file is tried, and LoadFilterPlugin turns down those without
        // a readable resource section or a usable description.
        if (settings.onlyPluginFiles && LowerExtension(path.filename().string()) != "8bf")
            continue;
        LoadFilterPlugin(path.string(), menu);
    }
}

bool EffectSrv::LoadFilterPlugin(const std::string& file, TMenuItem* menu)
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(file, error);
    if (error)
        return false;
    // The descriptions are read from the file first; the module is loaded (its code run) only
    // when one of them describes a filter the program can run.
    auto section = std::make_unique<std::vector<uint8_t>>();
    if (!win32::ReadResourceBlockFromFile(path.string(), *section))
        return false;
    std::vector<PiPLReader::Description> descriptions;
    const std::vector<SectionResource> pipls = ResourcesOfType(*section, "PIPL");
    for (const SectionResource& res : pipls)
    {
        PiPLReader::Description description;
        if (PiPLReader::ReadPiPL(section->data() + res.offset, res.size, description))
            descriptions.push_back(std::move(description));
    }
    // "PIMI" resources are consulted only if the file has no "PIPL" resource at all, not merely
    // none that could be read, and only for the 8bf extension.
    if (pipls.empty() && LowerExtension(path.filename().string()) == "8bf")
        for (const SectionResource& res : ResourcesOfType(*section, "PIMI"))
        {
            PiPLReader::Description description;
            if (res.id != 0 && PiPLReader::ReadPIMI(section->data(), section->size(), res.offset, res.size,
                                                    res.id, description))
                descriptions.push_back(std::move(description));
        }
    // Dropping plug-ins already listed here means a second copy of a known file is not loaded at
    // all. Twins within one file both pass, and AddFilterPlugin then refuses the second.
    std::erase_if(descriptions, [this](const PiPLReader::Description& d)
                  { return !PiPLReader::IsUsable(d) || IsPluginListed(d.info); });
    if (descriptions.empty())
        return false;

    HMODULE module = LoadLibraryA(path.string().c_str());
    if (!module)
        return false;
    bool added = false;
    for (PiPLReader::Description& description : descriptions)
    {
        // One module may hold several filters, each with its own entry point. A missing entry
        // costs only that filter.
        auto entry = reinterpret_cast<PluginEntryProc>(GetProcAddress(module, description.entryName.c_str()));
        if (!entry)
            continue;
        auto info = std::make_unique<PSPluginInfo>(description.info);
        info->entryPoint = entry;
        info->module = module;
        if (AddFilterPlugin(std::move(info), menu))
            added = true;
    }
    // Nothing refers to the module at this point, because refused records were destroyed inside
    // AddFilterPlugin, so it can be unloaded.
    if (!added)
    {
        FreeLibrary(module);
        return false;
    }
    // Modules stay loaded for the program's life; the section holds the records' version data.
    m_pluginSections.push_back(std::move(section));
    return true;
}

bool EffectSrv::IsPluginListed(const PSPluginInfo& info) const
{
    // Category and name together identify a plug-in; the same name in another category is a
    // different one.
    for (const auto& [index, listed] : m_plugins)
        if (index < m_pluginCount && listed->category == info.category && listed->name == info.name)
            return true;
    return false;
}

bool EffectSrv::AddFilterPlugin(std::unique_ptr<PSPluginInfo> info, TMenuItem* menu)
{
    if (!info->entryPoint || info->name.IsEmpty() || !(info->mode[0] & PIModeRGBColorBit) ||
        IsPluginListed(*info))
        return false;
    // The index is the count before adding, so the first plug-in gets 0 and indices have no gaps.
    // Refused records use up none.
    const int index = m_pluginCount;
    // Copied before the record is moved into the map, as info is null afterwards and the menu code
    // below still needs both texts.
    const GString name = info->name, category = info->category;
    m_plugins[index] = std::move(info);
    ++m_pluginCount;
    if (!menu)
        return true;
    TComponent* owner = menu->GetOwner();
    auto* item = new TMenuItem(owner);
    item->SetCaption(name.GetData());
    item->SetTag(index);
    if (m_pluginProgram.onClick)
        item->OnClick = m_pluginProgram.onClick;
    TMenuItem* submenu = nullptr;
    // Starts past the two fixed items, so a category that shares a caption with one of them still
    // gets its own submenu.
    for (int i = 2; i < menu->GetCount() && !submenu; ++i)
        if (menu->GetItem(i)->GetCaption() == AnsiString(category.GetData()))
            submenu = menu->GetItem(i);
    if (!submenu)
    {
        submenu = new TMenuItem(owner);
        submenu->SetCaption(category.GetData());
        menu->Add(submenu);
    }
    submenu->Add(item);
    return true;
}

GString EffectSrv::GetPluginName(int index)
{
    const PSPluginInfo* info = GetPluginInfo(index);
    return info ? info->name : GString();
}

const PSPluginInfo* EffectSrv::GetPluginInfo(int index) const
{
    auto found = m_plugins.find(index);
    return found == m_plugins.end() ? nullptr : found->second.get();
}

bool EffectSrv::RunFilterPlugin(BV::Layer* layer, const GRect&, int index)
{
    PixMapARGB32* pixels = layer ? layer->GetPixels() : nullptr;
    if (!pixels)
        return false;
    std::unique_ptr<PixMapARGB32> destination;
    try
    {
        // The plug-in writes to this clone while the layer's pixels serve as its source. The layer
        // is written only after success, which keeps it unchanged on failure.
        destination.reset(PixMapARGB32::Clone(*pixels));
    }
    catch (const GExNoMemory&)
    {
        return false;
    }
    if (!destination)
        return false;
    BV::Picture* picture = layer->GetPicture();
    PSFilterJob job;
    job.source = pixels;
    job.destination = destination.get();
    job.selection = picture ? picture->GetSelection() : nullptr;
    job.width = pixels->GetWidth();
    job.height = pixels->GetHeight();
    job.hasSelection = picture && picture->HasSelection() ? 1 : 0;
    job.isObject = layer->GetIndex() > 0 ? 1 : 0;
    // Layer 0 takes the selection's bounding rectangle, and a higher layer the bounds of its
    // channel 3. Without a selection or that channel the region stays 0, 0, 0, 0.
    GRect region(0, 0, 0, 0);
    if (!job.isObject)
    {
        if (job.selection)
            region = static_cast<const Selection*>(job.selection)->GetBoundingRect();
    }
    else if (PixMapARGB32SubPixChannel* alpha = pixels->GetSubChannel(3))
        region = alpha->GetBounds();
    job.left = region.left;
    job.top = region.top;
    job.right = region.right;
    job.bottom = region.bottom;
    job.mainWindow = m_pluginProgram.mainWindow ? m_pluginProgram.mainWindow() : nullptr;
    job.gammaTables = MonitorGammaTable.data();
    job.progress = ReportProgressProc;
    job.abort = NeverAbortProc;
    job.pickColor = PickColorProc;
    // The mask drops the top byte, so 0xFF102030 becomes 0x102030. The same drawing colour is used
    // for foreground and background.
    const uint32_t color = m_pluginProgram.drawingColor ? m_pluginProgram.drawingColor() & 0xFFFFFF : 0;
    job.backgroundColor = color;
    job.foregroundColor = color;
    job.hostSig = IsVantorInstalled() ? 0x4D504520u : 0; // "MPE "
    const PSPluginInfo* info = GetPluginInfo(index);
    if (!info)
        return false;
    job.entryPoint = info->entryPoint;
    std::memcpy(job.cases, info->cases, sizeof job.cases);
    bool success = false;
    try
    {
        success = ::RunFilterPlugin(job);
    }
    catch (...)
    {
        // An exception from the run counts as a failed filter and goes no further than here.
        success = false;
    }
    // Copies the whole buffer in one go, which relies on the clone having the same size and layout
    // as the layer's pixels.
    if (success)
        std::memcpy(pixels->GetBits(), destination->GetBits(), size_t(pixels->GetByteSize()));
    return success;
}

Effect* EffectSrv::CreateEffect(EffectId id, bool initialise, int preset)
{
    if (IsUnusedId(id))
        return nullptr;
    // Held by a smart pointer until the end, so a failed Init destroys the half-made effect;
    // release then hands ownership to the caller.
    std::unique_ptr<Effect> effect;
    for (const EffectRegistration& entry : m_effects)
        if (entry.id == id)
        {
            effect.reset(entry.create());
            break;
        }
    if (!effect)
        return nullptr;
    if (initialise)
    {
        if (!effect->Init())
            return nullptr;
        // Always the defaults: a new effect never starts neutral.
        effect->InitParams(false);
    }
    // Attached after the defaults are set, so setting them cannot reach the panel through this
    // service, whereas a preset selected below can.
    effect->SetListener(
        std::make_unique<GFunctor1_void<EffectSrv, Effect*>>(this, &EffectSrv::OnEffectParamsChanged));
    if (preset != -1)
    {
        effect->SelectPreset(preset);
        effect->UpdatePanel();
    }
    return effect.release();
}

GFileName EffectSrv::GetUserFxFolder()
{
    GFileName folder = GetUserDataFolder();
    // Without a user data folder there is no user folder either, rather than one at the root.
    if (!folder.IsEmpty())
        folder.AppendDirectory("fx");
    return folder;
}

GFileName EffectSrv::GetMediaFxFolder()
{
    GFileName folder = GetProgramFolder();
    if (folder.IsEmpty())
        return folder;
    folder.AppendDirectory("media");
    folder.AppendDirectory("fx");
    return folder;
}

void EffectSrv::OnEffectParamsChanged(Effect*)
{
    // The changed effect is not passed on, so the panel's function has to know which effect it
    // shows.
    if (m_refreshPanel)
        m_refreshPanel();
}
