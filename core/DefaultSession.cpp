/*
 * Answers which commands and controls are blocked when no more specific rule applies. Commands are
 * sorted into id sets by what they need, and each query tests the active picture afresh, so no
 * state has to be updated when pictures change. Control visibility is the only state kept.
 */
#include "DefaultSession.h"

#include "Clipboard.h"
#include "CoreHost.h"
#include "Picture.h"
#include "SessionIdSet.h"

namespace BV
{

namespace
{

const SessionIdSet kNeedPicture{3,        4,  {7, 29}, 31, {33, 36}, 49,        50,         56,  63,  64, 66,
                                {68, 75}, 77, 88,      90, 95,       {97, 104}, {107, 109}, 122, 124, 125};
const SessionIdSet kNeedPlainKind{51, 52};
const SessionIdSet kNeedSelection{67, 76, 89, {92, 94}, 96, 105};
const SessionIdSet kNeedObject{78, 79, 81, {83, 87}, 91, 106};
const CommandID kNeedObjectAndThreeLayers = 80;
const CommandID kNeedTwoLayers = 82;
const CommandID kNeedClipboard = 65;

} // namespace

bool DefaultSession::DisablesCommand(CommandID command) const
{
    // Tested before the picture is fetched: this command depends on the clipboard alone and stays
    // available with no picture open.
    if (command == kNeedClipboard)
        return Clipboard::IsEmpty();
    const Picture* picture = g_coreHost.GetActivePicture();
    if (kNeedPicture.Contains(command))
        return !picture;
    if (kNeedPlainKind.Contains(command))
        return !picture || picture->GetKind() == 1 || picture->GetKind() == 2;
    if (kNeedSelection.Contains(command))
        return !picture || !picture->HasSelection();
    if (kNeedObject.Contains(command))
        return !picture || !picture->GetCurrentObject();
    // With a current object and two layers, command 80 is blocked while 82 is allowed.
    if (command == kNeedObjectAndThreeLayers)
        return !picture || !picture->GetCurrentObject() || picture->GetLayerCount() < 3;
    if (command == kNeedTwoLayers)
        return !picture || picture->GetLayerCount() < 2;
    return false;
}

bool DefaultSession::HidesControl(ControlID control) const
{
    auto it = m_visibility.find(control);
    if (it != m_visibility.end())
        return !it->second;
    return control == 39 || control == 42;
}

bool DefaultSession::SetControlVisible(ControlID control, bool visible)
{
    m_visibility[control] = visible;
    return visible;
}

// Not the exact opposite of HidesControl: control 40 without an entry is not hidden there, yet
// gives false here.
bool DefaultSession::GetControlVisible(ControlID control) const
{
    auto it = m_visibility.find(control);
    return it != m_visibility.end() && it->second;
}

} // namespace BV
