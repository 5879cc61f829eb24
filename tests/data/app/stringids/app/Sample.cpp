// A source that uses string ids in every way the check reads them; 49999 only in this comment.
#include "RStr.h"

namespace
{
struct Entry
{
    const char* name;
    int captionId;
};
const Entry kTable[] = {{"Present", 49200}, {"Missing", 49201}};
constexpr int kPrefixId = 49202;
const char* const kText = "49203 in a string";
} // namespace

void Use()
{
    LoadRStr(49204);
    LoadRStrGString(7);
    FormatRStr(49205, "x");
    /* 49998 in a block comment */
    int notAnId = 52000;
}
