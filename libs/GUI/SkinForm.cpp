#include "SkinForm.h"

namespace
{
// Ids 0 down to -14.
const char* SystemCursor(GMouseCursorIcon id)
{
    switch (id)
    {
    case 0:
    case -2:
        return IDC_ARROW;
    case -1:
        return IDC_APPSTARTING;
    case -3:
        return IDC_CROSS;
    case -4:
        return IDC_HAND;
    case -5:
        return IDC_HELP;
    case -6:
        return IDC_IBEAM;
    case -7:
        return IDC_NO;
    case -8:
        return IDC_SIZEALL;
    case -9:
        return IDC_SIZENESW;
    case -10:
        return IDC_SIZENS;
    case -11:
        return IDC_SIZENWSE;
    case -12:
        return IDC_SIZEWE;
    case -13:
        return IDC_UPARROW;
    case -14:
        return IDC_WAIT;
    default:
        return nullptr;
    }
}
} // namespace

SkinForm::SkinForm(TComponent* owner) : TForm(owner) {}

GMap<GMouseCursorIcon, GString>& SkinForm::CursorRegistry()
{
    static GMap<GMouseCursorIcon, GString> registry;
    return registry;
}

bool SkinForm::RegisterMouseCursor(GMouseCursorIcon id, const GString& resourceName)
{
    if (id < 0)
        return false;
    return CursorRegistry().emplace(id, resourceName).second;
}

HCURSOR SkinForm::LoadMouseCursor(GMouseCursorIcon id)
{
    auto& registry = CursorRegistry();
    auto it = registry.find(id);
    if (it == registry.end())
        return nullptr;
    return LoadCursorA(GetModuleHandleA(nullptr), it->second.GetData());
}

bool SkinForm::SetMouseCursor(GMouseCursorIcon id)
{
    HCURSOR cursor = nullptr;
    if (id > 0)
        cursor = LoadMouseCursor(id);
    else if (const char* name = SystemCursor(id))
        cursor = LoadCursorA(nullptr, name);
    if (!cursor)
        return false;
    return ::SetCursor(cursor) != nullptr;
}
