#include "DVDLayoutPicture.h"

#include "RStr.h"
#include "windows.h"

#include <cstring>

namespace
{
constexpr int kLayoutNameId = 50340; // "DVD layout"

bool IsNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}
} // namespace

DVDLayoutPicture::DVDLayoutPicture(const GPoint& size) : Picture(size) {}

DVDLayoutPicture::~DVDLayoutPicture()
{
    if (!m_eventName.IsEmpty())
    {
        // Opening never waits; an event the layout program has already closed is simply gone.
        if (HANDLE event = OpenEventA(EVENT_ALL_ACCESS, FALSE, m_eventName.GetData()))
        {
            SetEvent(event);
            CloseHandle(event);
        }
    }
}

bool DVDLayoutPicture::IsAcceptedEventName(const GString& name)
{
    // By the stored length, so a zero inside the name is seen and refused.
    const char* text = name.GetData();
    const size_t length = static_cast<size_t>(name.GetLength());
    const size_t prefixLength = std::strlen(EventNamePrefix);
    if (length <= prefixLength || length > static_cast<size_t>(MaxEventNameLength) ||
        std::strncmp(text, EventNamePrefix, prefixLength) != 0)
        return false;
    for (size_t i = prefixLength; i < length; ++i)
        if (!IsNameCharacter(text[i]))
            return false;
    return true;
}

bool DVDLayoutPicture::SetEventName(const GString& name)
{
    if (!name.IsEmpty() && !IsAcceptedEventName(name))
        return false;
    m_eventName = name;
    return true;
}

GString DVDLayoutPicture::GetName() const
{
    return LoadRStrGString(kLayoutNameId);
}
