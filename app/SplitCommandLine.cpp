/*
 * Cuts the text in one pass at blanks outside quotes, unless the whole of it is an existing path.
 */
#include "SplitCommandLine.h"

#include <string>
#include <sys/stat.h>

namespace
{

GString WithoutQuotes(const char* begin, const char* end)
{
    std::string s;
    for (const char* p = begin; p < end; ++p)
        if (*p != '"')
            s += *p;
    return GString(s.c_str());
}

} // namespace

void SplitCommandLine(const GString& commandLine, GStringVector& args)
{
    if (commandLine.IsEmpty())
        return;
    // An unquoted path with blanks arrives whole.
    struct stat st;
    if (stat(commandLine.GetData(), &st) == 0)
    {
        args.push_back(commandLine);
        return;
    }
    const char* text = commandLine.GetData();
    const char* end = text + commandLine.GetLength();
    const char* start = text;
    bool quoted = false;
    for (const char* p = text; p < end; ++p)
    {
        // The quote stays in the piece until WithoutQuotes drops it: a "b c" gives a and b c.
        if (*p == '"')
            quoted = !quoted;
        else if (*p == ' ' && !quoted)
        {
            args.push_back(WithoutQuotes(start, p));
            start = p + 1;
        }
    }
    // After a trailing blank start equals end, so no empty last argument is added.
    if (start < end)
        args.push_back(WithoutQuotes(start, end));
}
