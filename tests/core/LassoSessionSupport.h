// What the lasso session tests share: a picture with a session stack, a host that stands in for the
// lasso tool and its window, and the selection's bytes.
#pragma once
#include "Core.h"
#include "LassoSessionHost.h"
#include "LassoToolModalSession.h"
#include "Picture.h"
#include "PixelMemory.h"
#include "Selection.h"
#include "SessionSrv.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace lassotest
{

// Gives the lasso tests a picture, a session service and a host that counts calls instead of
// acting on a window. SetUp installs the service; a test then calls MakePicture before Begin,
// Running or SelectionBytes, which use the picture without a null check. One host serves every
// session of a test, so its counters add up across sessions and pictures.
class Host : public LassoSessionHost
{
  public:
    double GetZoom() const override { return zoom; }
    void CaptureMouse() override { ++captures; }
    void ReleaseMouse() override { ++releases; }
    unsigned char GetCombineMode() const override { return combineMode; }
    void OutlineChanged() override { ++changes; }
    void DetachSession() override { ++detaches; }

    double zoom = 1.0;
    unsigned char combineMode = 0;
    int captures = 0, releases = 0, changes = 0, detaches = 0;
};

class LassoFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testenv::UsePixelMemory();
        Core::SetSessionSrv(&m_service);
    }
    void TearDown() override
    {
        // The picture goes first, so that its destructor still runs with the session service
        // installed.
        m_picture.reset();
        Core::SetSessionSrv(nullptr);
    }

    BV::Picture& MakePicture(const GPoint& size)
    {
        // A second call destroys the earlier picture, so a reference returned before must no
        // longer be used.
        m_picture = std::make_unique<BV::Picture>(size);
        EXPECT_TRUE(m_picture->PushDefaultModalSession());
        return *m_picture;
    }

    // A pushed session begun at the point; null when the push failed.
    LassoToolModalSession* Begin(const GPoint& point, unsigned char mode,
                                 std::unique_ptr<LassoPathSearch> search = nullptr)
    {
        auto* session = new LassoToolModalSession(m_picture.get(), &m_host, std::move(search));
        if (!m_picture->PushModalSession(session))
            return nullptr;
        session->Begin(point, mode);
        return session;
    }

    bool Running() const { return m_picture->FindModalSession(BV::Session::TypeLassoToolModal) != nullptr; }

    std::vector<unsigned char> SelectionBytes() const
    {
        // Read as one byte per pixel with no padding between rows: pixel (x, y) is at y * width +
        // x.
        const Selection& selection = *m_picture->GetSelection();
        const unsigned char* bits = selection.GetBits();
        return std::vector<unsigned char>(bits, bits + static_cast<size_t>(m_picture->GetWidth()) *
                                                           static_cast<size_t>(m_picture->GetHeight()));
    }

    BV::SessionSrv m_service;
    Host m_host;
    std::unique_ptr<BV::Picture> m_picture;
};

} // namespace lassotest
