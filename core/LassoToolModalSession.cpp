/*
 * Collects the lasso's outline from mouse input and turns it into a selection change. Begin sets
 * the first point; after that AddAnchor opens a segment, Move reshapes it, and Click fixes it or
 * ends the session near the first point. The open segment lives in m_segment until FixSegment
 * moves it into m_outline and notes its end in m_anchors. In edge mode the segments come from the
 * path search through AppendPath. Both the host and the search may be null.
 */
#include "LassoToolModalSession.h"

#include "ActnSelectionPolygon.h"
#include "GRect.h"
#include "LassoSessionHost.h"
#include "Picture.h"
#include "RStr.h"

#include <new>

LassoToolModalSession::LassoToolModalSession(BV::Picture* picture, LassoSessionHost* host,
                                             std::unique_ptr<LassoPathSearch> search)
    : ToolModalSession(picture, LoadRStrGString(49669)), m_search(std::move(search)), m_host(host)
{
}

LassoToolModalSession::~LassoToolModalSession() = default;

bool LassoToolModalSession::Start()
{
    if (m_host)
        m_host->CaptureMouse();
    return true;
}

// Zoom 2.0 gives 10 / 2 + 1 = 6 picture pixels, zoom 0.5 gives 21; at zoom 20 the sum 1.5 is cut
// to 1.
int LassoToolModalSession::CloseTolerance(double zoom)
{
    // About ten screen pixels, at least one picture pixel.
    return zoom > 0 ? static_cast<int>(10.0 / zoom + 1.0) : 1;
}

void LassoToolModalSession::Changed()
{
    if (m_host)
        m_host->OutlineChanged();
}

void LassoToolModalSession::Begin(const GPoint& point, unsigned char mode)
{
    m_mode = mode;
    // Anchor 0 is the first point itself. It stays for as long as the outline does, so
    // RemoveLastAnchor can tell that no fixed segment is left.
    m_anchors.assign(1, 0u);
    m_outline.assign(1, point);
    m_segment.clear();
    if (m_mode == ModeEdge && m_search)
        m_search->SetPicture(m_picture);
    Changed();
}

void LassoToolModalSession::AddSegment(const GPolygon& points)
{
    // A segment without length, such as a rubber band that has not moved, adds neither points nor
    // an anchor.
    if (points.size() < 2 || points.front() == points.back())
        return;
    // The first point is the outline's last one.
    m_outline.insert(m_outline.end(), points.begin() + 1, points.end());
    // An anchor is the outline index of its segment's last point: one point plus a segment of
    // three makes three points and anchor 2.
    m_anchors.push_back(static_cast<unsigned>(m_outline.size() - 1));
}

void LassoToolModalSession::FixSegment()
{
    AddSegment(m_segment);
    m_segment.clear();
}

void LassoToolModalSession::AppendPath(std::unique_ptr<LiveWireResult> result)
{
    // The search answers none while input waits; the segment drawn so far then stays as it is.
    if (!result || !result->path || result->path->empty())
        return;
    const GPolygon& path = *result->path;
    // Both walks stand on the last point they share.
    size_t common = 0;
    while (common < m_segment.size() && common < path.size() && m_segment[common] == path[common])
        ++common;
    // With segment A B C and path A B X, common goes from 2 back to 1: A stays, and B X is
    // appended from the path. With nothing in common the whole path replaces the segment.
    if (common > 0)
        --common;
    if (result->stable)
    {
        // The settled start of the path is fixed; the search starts again at its end.
        const GPoint freeEnd = m_segment.empty() ? path.back() : m_segment.back();
        AddSegment(path);
        m_segment.clear();
        if (m_search)
        {
            // FindPath moves the seed to the end of the part just fixed, so later paths join the
            // outline there. Without an answer the segment stays empty.
            if (auto rest = m_search->FindPath(path.back(), freeEnd))
                m_segment = *rest->path;
        }
    }
    else
    {
        m_segment.resize(common);
        m_segment.insert(m_segment.end(), path.begin() + static_cast<std::ptrdiff_t>(common), path.end());
    }
}

void LassoToolModalSession::Click(const GPoint& point)
{
    if (m_outline.empty())
        return;
    const int tolerance = CloseTolerance(m_host ? m_host->GetZoom() : 1.0);
    const GPoint& first = m_outline.front();
    if (GRect(first.x, first.y, first.x, first.y).Inflated(tolerance).Contains(point))
    {
        // Ends and deletes this session.
        m_picture->PopModalSession(BV::Picture::PopCommit);
        // The session no longer exists here, so no member may be touched after the pop.
        return;
    }
    // PathToNow does not give way to waiting input, so the segment is fixed up to the last free
    // end.
    if (m_mode == ModeEdge && m_search)
        AppendPath(m_search->PathToNow());
    FixSegment();
    Changed();
}

void LassoToolModalSession::Move(const GPoint& point, bool freehand)
{
    if (m_outline.empty())
        return;
    if (freehand)
    {
        // The trail has to start with the outline's last point, because AddSegment skips a
        // segment's first point.
        if (m_segment.empty())
            m_segment.push_back(m_outline.back());
        m_segment.push_back(point);
    }
    else if (m_mode == ModeEdge)
    {
        if (!m_search)
            return;
        AppendPath(m_search->PathTo(point));
        AppendPath(m_search->Continue());
    }
    else if (!m_segment.empty())
    {
        // Only the moving end of the band follows the mouse; AddAnchor set the fixed start.
        m_segment.back() = point;
    }
    Changed();
}

void LassoToolModalSession::AddAnchor(const GPoint& point)
{
    // After a plain click the segment is already empty and this does nothing; a trail drawn since
    // the press is fixed here.
    FixSegment();
    if (m_mode == ModeEdge)
    {
        if (m_search)
            m_search->StartAt(point);
    }
    else
    {
        // The fixed start and the moving end of the next rubber band.
        m_segment.push_back(point);
        m_segment.push_back(point);
    }
    Changed();
}

void LassoToolModalSession::ExtendPath()
{
    if (m_mode != ModeEdge || !m_search)
        return;
    if (auto result = m_search->Continue())
    {
        AppendPath(std::move(result));
        Changed();
    }
}

void LassoToolModalSession::RemoveLastAnchor()
{
    if (m_anchors.size() < 2)
    {
        // Ends and deletes this session.
        m_picture->PopModalSession(BV::Picture::PopCancel);
        return;
    }
    // With anchors 0, 4, 9 the 9 goes, 4 becomes the last one, and the outline is cut to 5 points,
    // indices 0 to 4.
    m_anchors.pop_back();
    const unsigned anchor = m_anchors.back();
    const GPoint anchorPoint = m_outline[anchor];
    // The taken-back segment leaves the outline in both modes, whether or not a segment was
    // pending after it.
    m_outline.resize(anchor + 1);
    if (m_mode == ModeEdge)
    {
        if (m_search)
        {
            if (!m_segment.empty())
            {
                const GPoint freeEnd = m_segment.back();
                m_segment.clear();
                // The open path is searched again from the earlier anchor to the same free end,
                // which also makes that anchor the seed.
                if (auto path = m_search->FindPath(anchorPoint, freeEnd))
                    m_segment = *path->path;
            }
            else
            {
                // The next segment starts at the anchor again.
                m_search->StartAt(anchorPoint);
            }
        }
    }
    else
    {
        // Copied first, since the assignment below overwrites the segment it comes from.
        const GPoint mouse = m_segment.empty() ? anchorPoint : m_segment.back();
        m_segment.assign({anchorPoint, mouse});
    }
    Changed();
}

void LassoToolModalSession::SetMode(unsigned char mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    // Ends and deletes this session: the lasso starts over in the new mode.
    m_picture->PopModalSession(BV::Picture::PopCancel);
}

void LassoToolModalSession::ClearOverlays()
{
    m_outline.clear();
    m_segment.clear();
    m_anchors.clear();
}

PictureAction* LassoToolModalSession::Finish(bool commit, bool)
{
    // The tool forgets the session first; the session itself still uses the host until the end of
    // this method.
    if (m_host)
        m_host->DetachSession();
    PictureAction* result = nullptr;
    if (commit && !m_outline.empty())
    {
        if (m_mode == ModeEdge && m_search)
        {
            AppendPath(m_search->PathToNow());
            FixSegment();
            // The way back to the first point also follows the edges; fixed as a last segment, it
            // closes the outline.
            if (auto back = m_search->FindPath(m_outline.back(), m_outline.front()))
                m_segment = *back->path;
            FixSegment();
        }
        else if (!m_segment.empty())
        {
            // A moving end that still lies on the last point is not added twice.
            if (!(m_segment.back() == m_outline.back()))
                m_outline.push_back(m_segment.back());
        }
        if (!m_host || !m_host->TakeDrawnOutline(m_outline))
        {
            // The action reads the points at its first do, here.
            auto* action = new (std::nothrow)
                ActnSelectionPolygon(m_picture, m_host ? m_host->GetCombineMode() : 0, &m_outline);
            // The action counts only when it is prepared and done; the selection has then already
            // changed when the caller gets it.
            if (action && action->Prepare() && action->Toggle())
                result = action;
            else
                delete action;
        }
    }
    if (m_mode == ModeEdge && m_search)
        m_search->Reset();
    // Only after the action has read the outline; the host's redraw below then finds nothing to
    // show.
    ClearOverlays();
    if (m_host)
    {
        m_host->ReleaseMouse();
        m_host->OutlineChanged();
    }
    return result;
}
