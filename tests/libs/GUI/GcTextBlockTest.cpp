// The wrapped text block: how it cuts its text into words, the heights its word layout gives for a
// width, where it draws the words, and where it lives before it is placed.
#include "GcTextBlock.h"
#include "GcComponentClasses.h"
#include "GuiTestSupport.h"
#include "TApplication.h"
#include "TForm.h"

#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

class GcTextBlockTest : public guitest::GuiFixture
{
  protected:
    void TearDown() override
    {
        m_block.reset();
        GuiFixture::TearDown();
    }

    GcTextBlock* Block(const char* text)
    {
        m_block = std::make_unique<GcTextBlock>(nullptr);
        m_block->SetCaption(text);
        return m_block.get();
    }
    // The measured width of the first segment with this text.
    int WidthOf(const char* word) const
    {
        for (const auto& segment : m_block->GetSegments())
            if (segment->kind == TextSegment::Word && segment->text == word)
                return segment->width;
        ADD_FAILURE() << "no word " << word;
        return 0;
    }

    std::unique_ptr<GcTextBlock> m_block;
};

TEST_F(GcTextBlockTest, TextIsCutIntoWordsAndLineBreaks)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> segments; // "|" for a line break
    };
    const Case cases[] = {
        {"", {}},
        {"one", {"one", "|"}},
        {"one two\nthree", {"one", "two", "|", "three", "|"}},
        {"a  b", {"a", "", "b", "|"}}, // two spaces: an empty word between
        {"end\n", {"end", "|", "|"}},
        {"\n\nx", {"|", "|", "x", "|"}},
    };
    for (const Case& c : cases)
    {
        GcTextBlock* block = Block(c.text);
        std::vector<std::string> segments;
        for (const auto& segment : block->GetSegments())
        {
            segments.push_back(segment->kind == TextSegment::LineBreak ? "|" : segment->text.GetData());
            if (segment->kind == TextSegment::Word && !segment->text.IsEmpty())
            {
                EXPECT_GT(segment->width, 0) << c.text;
            }
        }
        EXPECT_EQ(segments, c.segments) << c.text;
        EXPECT_EQ(block->GetCaption(), GString(c.text));
    }
}

TEST_F(GcTextBlockTest, HeightForWidthFollowsTheWordLayout)
{
    // Every word of one font is as high as the font; widths are the measured ones.
    Block("aa bb cc dd");
    const int h = m_block->GetSegments().front()->height;
    ASSERT_GT(h, 0);
    const int aa = WidthOf("aa");
    struct Case
    {
        const char* text;
        int width;
        int height;
    };
    const Case cases[] = {
        {"", 200, 0},
        {"aa bb cc dd", 1000, h},
        {"aa bb cc dd\n", 1000, h + 10}, // a closing line break adds an empty line
        {"aa\n\nbb", 1000, h + 10 + h},  // the empty line between is 10 high
        {"aaaaaaaaaaaaaaaaaaaa", 5, h},  // too wide, but the first word of a line never wraps
        {"aa bb cc", aa + 1, 2 * h},     // bb wraps; cc follows the wrapped word untested
        {"aa bb cc dd", aa + 1, 3 * h},  // dd is tested again and wraps
        {"aa\nbb cc", aa + 1, 3 * h},    // after a line break the second word is tested again
    };
    for (const Case& c : cases)
    {
        GcTextBlock* block = Block(c.text);
        EXPECT_EQ(block->GetHeightForWidth(c.width), c.height) << c.text << " at " << c.width;
        EXPECT_TRUE(block->HasHeightForWidth());
        EXPECT_EQ(block->GetWidthForHeight(c.height), 230);
        EXPECT_EQ(block->GetWidthForHeight(7), 230);
    }
}

TEST_F(GcTextBlockTest, PaintsTheWordsWhereTheLayoutPutsThem)
{
    GcTextBlock* block = Block("aa bb cc\nWideWordRunningPastTheEdge");
    const int h = block->GetSegments().front()->height;
    const int aa = WidthOf("aa");
    const int width = aa + 1;
    block->SetBackgroundColor(GColor(255, 255, 255, 255));
    block->SetParentWindow(m_host.get());
    block->SetBounds(10, 10, width, block->GetHeightForWidth(width));
    block->Show();
    ASSERT_EQ(block->GetHeight(), 3 * h);
    const raster::OwnedSurface shot = Shot();
    Save(shot, "textblock-narrow");
    // Ink (anything not white) per line and per column band.
    auto inked = [&](int x0, int x1, int y0, int y1)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += PixelAt(shot, 10 + x, 10 + y) != 0xFFFFFF;
        return n;
    };
    EXPECT_GT(inked(0, aa, 0, h), 0);            // aa
    EXPECT_GT(inked(0, aa, h, 2 * h), 0);        // bb on the second line
    EXPECT_EQ(inked(aa, width, 0, h), 0);        // nothing else on the first line
    EXPECT_GT(inked(0, width, 2 * h, 3 * h), 0); // the wide word, cut at the edge
    // Nothing outside the block.
    for (int y = 0; y < 3 * h; ++y)
        EXPECT_EQ(PixelAt(shot, 10 + width, 10 + y), PixelAt(shot, 200, 200)) << y;

    // A wide block shows the first line whole.
    block->SetBounds(10, 10, 300, block->GetHeightForWidth(300));
    EXPECT_EQ(block->GetHeight(), 2 * h);
    Save(Shot(), "textblock-wide");
}

TEST_F(GcTextBlockTest, WorksWithoutAMainWindowAndDocksIntoOne)
{
    ASSERT_EQ(Application->GetMainForm(), nullptr);
    {
        // Start-up errors come before the main window: the block still measures its text.
        GcTextBlock block(nullptr);
        EXPECT_EQ(block.GetParentWindow(), nullptr);
        block.SetCaption("Measured without a window");
        EXPECT_GT(block.GetHeightForWidth(400), 0);
        EXPECT_GT(block.GetSegments().front()->width, 0);
    }
    TForm* main = nullptr;
    Application->CreateForm(main);
    ASSERT_EQ(Application->GetMainForm(), main);
    {
        GcTextBlock block(nullptr);
        EXPECT_EQ(block.GetParentWindow(), main);
        EXPECT_EQ(block.GetPeer()->GetParent(), main);
        block.SetCaption("Measured in the main window");
        EXPECT_GT(block.GetHeightForWidth(400), 0);
    }
    delete main;
    EXPECT_EQ(Application->GetMainForm(), nullptr);
}

TEST_F(GcTextBlockTest, TemplateCaptionIsTheText)
{
    TiXmlDocument doc;
    doc.Parse("<Component class='TextBlock' name='info' caption='one two'/>");
    std::unique_ptr<GcComponent> made(CreateComponentOfClass("TextBlock", nullptr));
    auto* block = dynamic_cast<GcTextBlock*>(made.get());
    ASSERT_NE(block, nullptr);
    GDlgCompPtrMap names;
    ASSERT_TRUE(block->LoadFromXml(doc.RootElement(), names));
    ASSERT_EQ(block->GetSegments().size(), 3u);
    EXPECT_EQ(block->GetSegments()[1]->text, GString("two"));
    EXPECT_EQ(block->GetName(), GString("info"));
}

} // namespace
