/*
 * Answers TWAIN operations with SANE's devices as the sources. Calls enter through DSM_Entry: one
 * with a destination goes to the open source, one without goes to Parent, Identity or the status
 * branch. These share one Manager, whose device list is filled on opening and whose list positions
 * become the sources' Ids. The working order is MSG_OPENDSM, MSG_OPENDS, MSG_CLOSEDS,
 * MSG_CLOSEDSM; a step out of order fails and leaves a condition code for DAT_STATUS.
 */
#include "SourceManager.h"

#include "SaneLibrary.h"
#include "SaneSource.h"
#include "SourceChoiceDialog.h"
#include "builtinmodule.h"
#include "windows.h"

#include <cstring>
#include <memory>
#include <mutex>

namespace twain
{

namespace
{

// The sources' Ids, apart from the applications'.
constexpr TW_UINT32 kFirstSourceId = 1000;
constexpr const char* kDefaultSection = "twain";
constexpr const char* kDefaultKey = "default source";

struct Device
{
    std::string name, vendor, model, type;
};

struct Manager
{
    bool open = false;
    HWND parent = nullptr;
    TW_UINT32 nextApplicationId = 1;
    // Set by Fail and cleared only when DAT_STATUS reads it; a call that succeeds in between
    // leaves it as it is.
    TW_UINT16 condition = TWCC_SUCCESS;
    std::unique_ptr<sane::Session> session;
    std::vector<Device> devices; // as SANE listed them when the manager opened
    size_t listed = 0;           // MSG_GETNEXT's place
    std::unique_ptr<SaneSource> source;
};

Manager& M()
{
    // Never deleted, so static destruction at process exit does not tear down the session or an
    // open source.
    static Manager* manager = new Manager;
    return *manager;
}

TW_UINT16 Fail(TW_UINT16 conditionCode)
{
    M().condition = conditionCode;
    return TWRC_FAILURE;
}

// Cuts the text to 33 bytes, so the zero fill always leaves a terminator in the 34-byte field. The
// field is taken by reference because sizeof would otherwise give the size of a pointer.
void Copy(TW_STR32& field, const std::string& text)
{
    std::memset(field, 0, sizeof field);
    std::strncpy(field, text.c_str(), sizeof field - 1);
}

TW_IDENTITY IdentityOf(size_t index)
{
    const Device& d = M().devices[index];
    TW_IDENTITY id{};
    // Position 2 gives Id 1002, and IndexOf turns it back. An Id therefore holds only as long as
    // the device list stays unchanged.
    id.Id = kFirstSourceId + static_cast<TW_UINT32>(index);
    id.Version.MajorNum = 1;
    id.Version.MinorNum = 0;
    id.Version.Language = TWLG_USA;
    id.Version.Country = TWCY_USA;
    Copy(id.Version.Info, d.name);
    id.ProtocolMajor = 1;
    id.ProtocolMinor = 7;
    id.SupportedGroups = DG_CONTROL | DG_IMAGE;
    Copy(id.Manufacturer, d.vendor);
    Copy(id.ProductFamily, d.type);
    // ListDevices drops nameless devices, so this is never empty and IndexOf can find every listed
    // device by product name.
    Copy(id.ProductName, d.model.empty() ? d.name : d.model);
    return id;
}

void ListDevices()
{
    Manager& m = M();
    m.devices.clear();
    const sane::Functions* f = sane::Library();
    // The list belongs to SANE and is valid only until the next get_devices call, so the lock is
    // held until the strings are copied.
    std::lock_guard<std::recursive_mutex> hold(sane::Lock());
    const sane::Device** list = nullptr;
    // Network scanners too: the user picks.
    if (f->get_devices(&list, 0) != sane::StatusGood || !list)
        return;
    // A null entry ends the list; the limit stops the walk after 256 entries.
    for (size_t i = 0; list[i] && i < 256; ++i)
    {
        const sane::Device* d = list[i];
        if (!d->name || !*d->name)
            continue;
        m.devices.push_back(
            {d->name, d->vendor ? d->vendor : "", d->model ? d->model : "", d->type ? d->type : ""});
    }
}

// The device chosen last, else the first; -1 when there is none.
int DefaultIndex()
{
    Manager& m = M();
    if (m.devices.empty())
        return -1;
    char name[512] = {};
    GetPrivateProfileStringA(kDefaultSection, kDefaultKey, "", name, sizeof name, nullptr);
    // A stored device that is no longer listed, or no stored name at all, matches nothing and
    // gives the first device.
    for (size_t i = 0; i < m.devices.size(); ++i)
        if (m.devices[i].name == name)
            return static_cast<int>(i);
    return 0;
}

// The device an identity names: by the Id the manager gave it, else by its product name; the
// default one for an identity with neither.
int IndexOf(const TW_IDENTITY& identity)
{
    Manager& m = M();
    // With three devices, Ids 1000 to 1002 pass. The lower bound is tested first because the
    // unsigned subtraction would wrap for smaller Ids. Other Ids fall through to the product name.
    if (identity.Id >= kFirstSourceId && identity.Id - kFirstSourceId < m.devices.size())
        return static_cast<int>(identity.Id - kFirstSourceId);
    // The caller's field may lack a terminator, so the length is bounded by the field.
    const std::string product(identity.ProductName,
                              strnlen(identity.ProductName, sizeof identity.ProductName));
    if (!product.empty())
    {
        // Compares against names already cut by Copy, so a long name from an earlier identity
        // still matches. Among devices with equal product names the first wins.
        for (size_t i = 0; i < m.devices.size(); ++i)
            if (IdentityOf(i).ProductName == product)
                return static_cast<int>(i);
        // A named product that is not listed is an error for the caller, not a reason to take the
        // default.
        return -1;
    }
    return DefaultIndex();
}

TW_UINT16 Parent(pTW_IDENTITY origin, TW_UINT16 msg, TW_MEMREF data)
{
    Manager& m = M();
    if (msg == MSG_OPENDSM)
    {
        if (m.open)
            return Fail(TWCC_SEQERROR);
        if (!data || !origin)
            return Fail(TWCC_BADVALUE);
        // Held locally until it proves usable, so a failed start leaves the manager closed and
        // unchanged.
        auto session = std::make_unique<sane::Session>();
        if (!session->Ok())
            return Fail(TWCC_BUMMER);
        m.session = std::move(session);
        m.parent = *static_cast<HWND*>(data);
        // An application that brings its own Id keeps it; the counter is not reset on closing, so
        // later ones get new numbers.
        if (origin->Id == 0)
            origin->Id = m.nextApplicationId++;
        ListDevices();
        m.open = true;
        return TWRC_SUCCESS;
    }
    if (msg == MSG_CLOSEDSM)
    {
        // The session ends below, so an open source has to be closed first.
        if (!m.open || m.source)
            return Fail(TWCC_SEQERROR);
        m.devices.clear();
        m.session.reset();
        m.open = false;
        m.parent = nullptr;
        return TWRC_SUCCESS;
    }
    return Fail(TWCC_BADPROTOCOL);
}

TW_UINT16 Identity(TW_UINT16 msg, TW_IDENTITY* identity)
{
    Manager& m = M();
    if (!m.open)
        return Fail(TWCC_SEQERROR);
    if (!identity)
        return Fail(TWCC_BADVALUE);
    switch (msg)
    {
    case MSG_GETDEFAULT:
    {
        const int index = DefaultIndex();
        if (index < 0)
            return Fail(TWCC_NODS);
        *identity = IdentityOf(static_cast<size_t>(index));
        return TWRC_SUCCESS;
    }
    case MSG_GETFIRST:
        m.listed = 0;
        [[fallthrough]];
    case MSG_GETNEXT:
        // The end of the list is not a failure: the condition code and the caller's identity stay
        // untouched.
        if (m.listed >= m.devices.size())
            return TWRC_ENDOFLIST;
        *identity = IdentityOf(m.listed++);
        return TWRC_SUCCESS;
    case MSG_USERSELECT:
    {
        std::vector<SourceChoice> choices;
        for (const Device& d : m.devices)
        {
            std::string label = d.vendor.empty() ? d.model : d.vendor + " " + d.model;
            label += (label.empty() ? "" : " ") + std::string("(") + d.name + ")";
            choices.push_back({d.name, label});
        }
        // The identity passed in decides the line selected at the start; an unknown product gives
        // -1, which selects the first.
        const int chosen = ChooseSource(m.parent, choices, IndexOf(*identity));
        if (chosen < 0)
            return TWRC_CANCEL;
        *identity = IdentityOf(static_cast<size_t>(chosen));
        // Stores the SANE name, not the position, so the choice survives a change in the listing
        // order.
        WritePrivateProfileStringA(kDefaultSection, kDefaultKey,
                                   m.devices[static_cast<size_t>(chosen)].name.c_str(), nullptr);
        return TWRC_SUCCESS;
    }
    case MSG_OPENDS:
    {
        if (m.source)
            return Fail(TWCC_MAXCONNECTIONS);
        const int index = IndexOf(*identity);
        if (index < 0)
            return Fail(TWCC_NODS);
        const TW_IDENTITY id = IdentityOf(static_cast<size_t>(index));
        auto source = std::make_unique<SaneSource>(m.devices[static_cast<size_t>(index)].name, id);
        // The manager takes over the source only once it is open; on failure it is destroyed here
        // and the slot stays free.
        if (!source->Open())
            return Fail(TWCC_OPERATIONERROR);
        m.source = std::move(source);
        *identity = id;
        return TWRC_SUCCESS;
    }
    case MSG_CLOSEDS:
        if (!m.source || m.source->Identity().Id != identity->Id)
            return Fail(TWCC_NODS);
        // The source has to be disabled before it can be closed.
        if (m.source->IsEnabled())
            return Fail(TWCC_SEQERROR);
        m.source.reset();
        return TWRC_SUCCESS;
    default:
        return Fail(TWCC_BADPROTOCOL);
    }
}

} // namespace

void InstallSourceManager()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       win32::RegisterBuiltinOrdinal("twain_32.dll", 1, reinterpret_cast<FARPROC>(DSM_Entry));
                       win32::SetBuiltinModuleLoader("twain_32.dll", [] { return SourceManagerAvailable(); });
                   });
}

bool SourceManagerAvailable()
{
    return sane::Library() != nullptr;
}

UINT SourceEventMessage()
{
    // Windows gives the same number to everyone registering this string, so the sender and the
    // receiver agree on it.
    static const UINT message = RegisterWindowMessageA("BrovistaTwainSourceEvent");
    return message;
}

TW_UINT16 DSM_Entry(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                    TW_MEMREF pData)
{
    Manager& m = M();
    if (pDest)
    {
        if (!m.source || m.source->Identity().Id != pDest->Id)
            return Fail(TWCC_BADDEST);
        // The source's result is returned as it is, without touching the manager's condition code.
        return m.source->Entry(DG, DAT, MSG, pData);
    }
    if (DG != DG_CONTROL)
        return Fail(TWCC_BADPROTOCOL);
    switch (DAT)
    {
    case DAT_PARENT:
        return Parent(pOrigin, MSG, pData);
    case DAT_IDENTITY:
        return Identity(MSG, static_cast<TW_IDENTITY*>(pData));
    case DAT_STATUS:
    {
        if (MSG != MSG_GET || !pData)
            return Fail(TWCC_BADPROTOCOL);
        auto* status = static_cast<TW_STATUS*>(pData);
        status->ConditionCode = m.condition;
        status->Reserved = 0;
        // Reading consumes the code: a second request without a new failure gets TWCC_SUCCESS.
        m.condition = TWCC_SUCCESS;
        return TWRC_SUCCESS;
    }
    default:
        return Fail(TWCC_BADPROTOCOL);
    }
}

} // namespace twain
