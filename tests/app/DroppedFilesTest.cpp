// Files dropped on the main window from other programs: they open in picture windows, but not while
// the active picture is in a mode (an effect not yet applied, a crop, a text): a new window would
// take the activation and end that mode, and the user's unfinished work with it. The drop is
// refused with a message that names the mode.
#include "FileCommands.h"
#include "GImageLoaderPNG.h"
#include "MainFormFilesFixture.h"
#include "Picture.h"
#include "Session.h"
#include "UndoTestSupport.h"
#include "dropfiles.h"
#include "windows.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

class DroppedFilesTest : public apptest::MainFormFilesFixture
{
  protected:
    // Drops the files on the middle of the main window, as another program does.
    void Drop(const std::vector<std::string>& files)
    {
        RECT r{};
        GetWindowRect(m_form->GetHandle(), &r);
        const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        HDROP drop = win32::dropfiles::MakeDrop(m_form->GetHandle(), at, files);
        ASSERT_NE(drop, nullptr);
        SendMessageA(m_form->GetHandle(), WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
        Pump();
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (SkinForm* form : m_panel->GetFrames())
            names.push_back(dynamic_cast<TPicFrame*>(form)->GetPicture()->GetFileName().GetData());
        return names;
    }
};

TEST_F(DroppedFilesTest, ADropWhileThePictureIsInAModeIsRefusedWithAMessageAndTheModeStays)
{
    const std::string a = Write("a.png", new BV::Picture(GPoint(8, 6)), ImageFormatPNG);
    const std::string b = Write("b.png", new BV::Picture(GPoint(9, 7)), ImageFormatPNG);
    const std::string c = Write("c.png", new BV::Picture(GPoint(5, 4)), ImageFormatPNG);
    TPicFrame* frame = m_form->Files().OpenFile(GFileName(a.c_str()));
    ASSERT_NE(frame, nullptr);
    BV::Picture* picture = frame->GetPicture();

    struct Case
    {
        const char* mode;
        unsigned char type;
    };
    const Case cases[] = {
        {"an effect", BV::Session::TypeEffectModal},
        {"a crop", BV::Session::TypeCropModal},
        {"a text", BV::Session::TypeTextToolModal},
    };
    for (const Case& mode : cases)
    {
        SCOPED_TRACE(mode.mode);
        m_boxes.clear();
        int deleted = 0;
        auto* session = new undotest::TestSession(picture, mode.type, &deleted);
        ASSERT_TRUE(picture->PushModalSession(session));
        Drop({b, c});
        EXPECT_EQ(m_boxes,
                  (std::vector<std::string>{"To open more pictures the mode 'Test' must be finished!"}));
        EXPECT_EQ(Names(), (std::vector<std::string>{a})) << "a dropped file opened";
        EXPECT_EQ(m_form->GetActiveFrame(), frame);
        ASSERT_EQ(deleted, 0) << "the mode was ended";
        EXPECT_EQ(picture->GetTopModalSession(), session);
        EXPECT_FALSE(session->finished);
        // The user ends the mode.
        ASSERT_TRUE(picture->PopModalSession(BV::Picture::PopCancel));
        EXPECT_EQ(deleted, 1);
    }

    // Once the mode is over, the same drop opens both files.
    m_boxes.clear();
    Drop({b, c});
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(Names(), (std::vector<std::string>{a, b, c}));
}

} // namespace
