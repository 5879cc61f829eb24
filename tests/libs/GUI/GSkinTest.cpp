// Reading a skin's entries: every value syntax on one small test skin.
#include "GSkin.h"
#include "GBorderPhases.h"
#include "GButtonPhases.h"
#include "LoadSkin.h"
#include "SkinFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using skintest::CutAt;

namespace
{
// Selects which lookup of GSkin a row goes through; the same name may stand in several sections,
// as "Logo" and "OnePosition" do.
enum class Section
{
    Int,
    Snippet,
    Button,
    Border
};

// One entry of the test skin and what its lookup must give. Rows with present false leave the rest
// at its defaults, as only the absence is checked.
struct SyntaxCase
{
    Section section;
    const char* name;
    bool present = false;
    int value = 0; // an integer's value
    int width = 0; // a piece's size
    int height = 0;
    std::vector<int> origins = {}; // top-left corners of the piece's images, x then y
};

// The sizes follow from corners that are both inclusive or exclusive in the skin, but the table
// holds only the outcome: left, top, width and height. "ToEdge" ends exactly at 60 + 4 = 64 and 28
// + 4 = 32 and is kept, while pieces past an edge are dropped whole, not trimmed. With a single
// position, the remaining phases are cut at (0, 0).
const SyntaxCase kCases[] = {
    {Section::Int, "Hex", true, 31},
    {Section::Int, "Trailing", true, 12},
    {Section::Int, "Letters", true, 0},
    {Section::Int, "Signed", true, -5},
    {Section::Int, "Empty", false},
    {Section::Int, "AfterEmpty", true, 7},
    {Section::Int, "Nested", false},
    {Section::Snippet, "Plain", true, 0, 4, 4, {1, 2}},
    {Section::Snippet, "BlankAfter", true, 0, 4, 4, {1, 2}},
    {Section::Snippet, "BlankBefore", false},
    {Section::Snippet, "Collapsed", false},
    {Section::Snippet, "Inverted", false},
    {Section::Snippet, "OnePixel", true, 0, 1, 1, {7, 9}},
    {Section::Snippet, "ToEdge", true, 0, 4, 4, {60, 28}},
    {Section::Snippet, "PastRightEdge", false},
    {Section::Snippet, "PastBottomEdge", false},
    {Section::Snippet, "LeftOfImage", false},
    {Section::Snippet, "Huge", false},
    {Section::Snippet, "ThreeNumbers", false},
    {Section::Snippet, "Logo", true, 0, 2, 2, {0, 0}},
    {Section::Button, "Row", true, 0, 8, 8, {0, 0, 8, 0, 16, 0, 24, 0, 32, 0}},
    {Section::Button, "OnePosition", true, 0, 8, 8, {40, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {Section::Button, "FiveNumbers", false},
    {Section::Button, "SizeOnly", false},
    {Section::Button, "BlankBeforeColon", false},
    {Section::Button, "Close", true, 0, 6, 6, {0, 8, 6, 8, 12, 8, 18, 8, 24, 8}}, // the later entry wins
    {Section::Button, "PhasePastEdge", false},
    {Section::Border, "Logo", true, 0, 10, 4, {0, 20, 10, 20}},
    {Section::Border, "OnePosition", true, 0, 10, 4, {20, 20, 0, 0}},
    {Section::Border, "FiveNumbers", false},
};
} // namespace

TEST(GSkinTest, EntrySyntaxTable)
{
    SkinImageLoaderDouble loader;
    std::unique_ptr<GSkin> skin(LoadSkin(skintest::Fixture("syntax/Syntax.skin").c_str()));
    // One load serves all entries; the pieces are cut from the same image.
    ASSERT_EQ(loader.loads, 1);
    for (const SyntaxCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        std::vector<const GBitmap*> images;
        switch (c.section)
        {
        case Section::Int:
            // An absent integer reads as 0, so here it looks the same as "Letters", which is
            // present but has no digits.
            EXPECT_EQ(skin->GetIntValue(c.name), c.present ? c.value : 0);
            // Integers have no images, so this goes on to the next row of the table, past the
            // checks below the switch.
            continue;
        case Section::Snippet:
            // A missing snippet leaves one null pointer in the list, whereas a missing button or
            // border leaves the list empty; the check for absent entries accepts both.
            images = {skin->GetSnippet(c.name)};
            break;
        case Section::Button:
            if (const GButtonPhases* phases = skin->GetButtonPhases(c.name))
                for (int state = 0; state < GButtonPhases::StateCount; ++state)
                    images.push_back(phases->Get(state));
            break;
        case Section::Border:
            if (const GBorderPhases* phases = skin->GetBorderPhases(c.name))
                images = {phases->GetActive(), phases->GetInactive()};
            break;
        }
        if (!c.present)
        {
            EXPECT_TRUE(images.empty() || images[0] == nullptr);
            continue;
        }
        // Two numbers per image: five button phases need ten. This also catches a button or border
        // that should be present but was not found, as 0 is not 10, before origins is indexed.
        ASSERT_EQ(images.size() * 2, c.origins.size());
        for (size_t i = 0; i < images.size(); ++i)
            EXPECT_TRUE(CutAt(images[i], c.origins[2 * i], c.origins[2 * i + 1], c.width, c.height))
                << "image " << i;
    }
}

TEST(GSkinTest, UndecodableImageGivesAnEmptySkin)
{
    SkinImageLoaderDouble loader;
    std::unique_ptr<GSkin> skin(LoadSkin(skintest::Fixture("undecodable/Bmp.skin").c_str()));
    // The image was asked for once and gave nothing; the skin object still exists, and its lookups
    // return null.
    EXPECT_EQ(loader.loads, 1);
    EXPECT_EQ(skin->GetButtonPhases("ArrowRight"), nullptr);
    EXPECT_EQ(skin->GetSnippet("ScrollBarLeft"), nullptr);
    EXPECT_EQ(skin->GetBorderPhases("TopLeft"), nullptr);
}

TEST(GSkinTest, CopiedButtonPhasesOwnTheirImages)
{
    SkinImageLoaderDouble loader;
    std::unique_ptr<GSkin> skin(LoadSkin(skintest::Fixture("syntax/Syntax.skin").c_str()));
    const GButtonPhases* source = skin->GetButtonPhases("Row");
    ASSERT_NE(source, nullptr);
    GButtonPhases copy(*source);
    // The skin and its images go before the copy is examined, so a copy that only shared pointers
    // would be left with dangling ones.
    skin.reset();
    // The phases of "Row" lie side by side, 8 pixels apart: state 3 starts at x = 24.
    for (int state = 0; state < GButtonPhases::StateCount; ++state)
        EXPECT_TRUE(CutAt(copy.Get(state), 8 * state, 0, 8, 8)) << state;

    // Gets a new bitmap rather than the one in copy, so the two objects do not hold the same
    // image. The null phases must stay null in a copy and not be dereferenced.
    GButtonPhases partial(new GBitmap(*copy.GetNormal()), nullptr, nullptr, nullptr, nullptr);
    GButtonPhases partialCopy(partial);
    EXPECT_TRUE(CutAt(partialCopy.GetNormal(), 0, 0, 8, 8));
    EXPECT_EQ(partialCopy.GetHot(), nullptr);
    EXPECT_EQ(partialCopy.GetDown(), nullptr);
}
