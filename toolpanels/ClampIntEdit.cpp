#include "ClampIntEdit.h"

#include "TCustomEdit.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

int ClampIntText(const char* text, int minimum, int maximum, int fallback, bool& corrected)
{
    corrected = false;
    const std::string typed = text ? text : "";
    long long value = 0;
    if (!typed.empty() && typed != "-" && typed != "-0")
    {
        errno = 0;
        char* end = nullptr;
        value = std::strtoll(typed.c_str(), &end, 10);
        if (end == typed.c_str() || *end != '\0')
        {
            corrected = true;
            return std::clamp(fallback, minimum, maximum);
        }
        // Far out of range still reads as beyond the bound.
        if (errno == ERANGE)
            value = typed[0] == '-' ? (long long)minimum - 1 : (long long)maximum + 1;
    }
    if (value < minimum)
    {
        corrected = true;
        return minimum;
    }
    if (value > maximum)
    {
        corrected = true;
        return maximum;
    }
    return int(value);
}

bool ClampIntEdit(TCustomEdit& edit, int& value, int minimum, int maximum, int fallback)
{
    bool corrected = false;
    value = ClampIntText(edit.GetText().c_str(), minimum, maximum, fallback, corrected);
    if (corrected)
    {
        // Setting the text tells the field's change handler once more, with the mark clear: it
        // returns at once, and the mark set below makes this call's caller apply the value.
        edit.SetText(std::to_string(value).c_str());
        edit.SetModified(true);
    }
    return edit.GetModified();
}
