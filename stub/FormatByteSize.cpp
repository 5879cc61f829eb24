#include "FormatByteSize.h"

namespace cptlib
{
CString FormatByteSize(ULONGLONG size, std::vector<CString> units)
{
    units.resize(4);
    const double value = static_cast<double>(size);
    CString text;
    // Below a kilobyte the size is still shown in kilobytes ("0.5 KB").
    if (value < 1048576.0)
        text.Format("%.1f %s", value / 1024.0, units[0].GetString());
    else if (value < 1073741824.0)
        text.Format("%.1f %s", value / 1048576.0, units[1].GetString());
    else if (value < 1099511627776.0)
        text.Format("%.2f %s", value / 1073741824.0, units[2].GetString());
    else
        text.Format("%.2f %s", value / 1099511627776.0, units[3].GetString());
    return text;
}
} // namespace cptlib
