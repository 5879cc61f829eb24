#include "GcPictureFramePanel.h"

#include "SkinForm.h"

#include <algorithm>

GcPictureFramePanel::GcPictureFramePanel(GcComponent* owner, SkinForm* mainWindow)
    : GcContainer(owner, nullptr, 0), m_mainWindow(mainWindow)
{
}

void GcPictureFramePanel::AddFrame(SkinForm* frame)
{
    if (!frame || std::find(m_frames.begin(), m_frames.end(), frame) != m_frames.end())
        return;
    m_frames.push_back(frame);
    m_activeFrame = frame;
}

void GcPictureFramePanel::RemoveFrame(SkinForm* frame)
{
    auto it = std::find(m_frames.begin(), m_frames.end(), frame);
    if (it == m_frames.end())
        return;
    if (m_frames.size() == 1)
    {
        m_activeFrame = nullptr;
        m_maximized = false;
        if (m_mainWindow)
            m_mainWindow->SetChildMaximized(false);
    }
    it = m_frames.erase(it);
    if (m_activeFrame == frame)
        m_activeFrame = m_frames.empty() ? nullptr : (it != m_frames.end() ? *it : m_frames.front());
}

void GcPictureFramePanel::OnFrameMaximized(SkinForm*)
{
    m_maximized = true;
    if (m_mainWindow)
        m_mainWindow->SetChildMaximized(true);
    // The state setter leaves a window already maximized alone, the one that was just maximized
    // among them.
    for (SkinForm* other : m_frames)
        other->SetSkinWindowState(1);
}

void GcPictureFramePanel::OnFrameRestored(SkinForm*)
{
    m_maximized = false;
    if (m_mainWindow)
        m_mainWindow->SetChildMaximized(false);
    for (SkinForm* other : m_frames)
        other->SetSkinWindowState(0);
}
