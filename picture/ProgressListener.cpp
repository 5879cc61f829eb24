#include "ProgressListener.h"

#include "ReportProgress.h"

#include <cstdint>

ProgressListener::ProgressListener() = default;

void ProgressListener::SetRange(const GPoint& range)
{
    m_start = range.x;
    m_end = range.y;
}

void ProgressListener::progressBegin(int total)
{
    m_total = total;
    m_last = 0;
}

bool ProgressListener::progressStep(int done)
{
    // A total of 0 would divide by zero: nothing to show then. 64 bits keep large totals exact.
    if (m_total == 0)
        return true;
    const int v = static_cast<int>(int64_t(done) * (int64_t(m_end) - m_start) / m_total + m_start);
    if (v != m_last)
    {
        m_last = v;
        ReportProgress(v, 100);
    }
    return true;
}

void ProgressListener::progressEnd()
{
    if (m_end == 100)
        ReportProgress(0, 1);
}
