#include "PicOpSelectionRectangle.h"

#include "Picture.h"
#include "Selection.h"

#include <algorithm>
#include <climits>
#include <cstdint>

PicOpSelectionRectangle::PicOpSelectionRectangle(BV::Picture* picture, unsigned char mode, const GRect& rect,
                                                 int width)
    : BackupSelectionPicOp(picture), m_mode(mode), m_rect(rect), m_width(width)
{
}

ClipRect PicOpSelectionRectangle::GetChangedRect() const
{
    const GRect picture = m_picture->GetRect();
    if (m_mode == 0)
        return picture;
    // Grown in 64 bits: a far-off rectangle or a huge width must not wrap around. A width below 0
    // draws a hard shape, as 0 does, so it must not shrink the area the backup keeps.
    const int64_t grow = std::max<int64_t>(m_width, 0) + 2;
    const GRect r = m_rect.Normalized();
    const auto cut = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); };
    const GRect grown(cut(r.left - grow), cut(r.top - grow), cut(r.right + grow), cut(r.bottom + grow));
    return grown.Intersect(picture);
}

bool PicOpSelectionRectangle::Execute()
{
    return m_picture->GetSelection()->SelectRect(m_mode, m_rect, m_width);
}
