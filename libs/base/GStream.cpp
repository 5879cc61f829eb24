/*
 * Formats text into a GString, then sends its characters through virtual Write.
 */
#include "GStream.h"

#include "GString.h"

int GStream::Printf(const char* format, ...)
{
    GString text;
    va_list args;
    va_start(args, format);
    text.FormatV(format, args);
    va_end(args);
    return Write(text.GetData(), text.GetLength());
}
