// Reading single values by path from XML files written into the sandbox.
#include "PathAccessXmlDoc.h"

#include "BoundedChild.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

std::string S(const GString& s)
{
    return std::string(s.GetData(), static_cast<size_t>(s.GetLength()));
}

// Several top-level elements side by side, as skin descriptors have them.
const char* const kDocument = R"(<?xml version="1.0"?>
<!-- skin colours -->
<Colors>
  <DialogBg>15658219</DialogBg>
  <Hex>0x1F</Hex>
  <Word>abc</Word>
  <Negative>-42</Negative>
  <Empty></Empty>
  <Nested><Inner>5</Inner></Nested>
</Colors>
<Colors>
  <OnlyInSecond>9</OnlyInSecond>
</Colors>
<Flags>
  <A>True</A>
  <B>TRUE</B>
  <C>true</C>
  <D>yes</D>
  <E>1</E>
  <F>false</F>
</Flags>
<BorderSize Left="3" Top="0x10" Bottom="x"/>
<Texts>Left<Left x="1"/></Texts>
<TitleBar Height="18">
  <Caption Show="False">
    <Font Family="Arial" Height="11"/>
  </Caption>
</TitleBar>
<A b="attribute">text</A>
)";

class PathAccessXmlDocTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_file = testenv::MakeScratchDir("xml") + "doc.xml";
        ASSERT_TRUE(testenv::WriteFile(m_file, kDocument));
        m_doc = std::make_unique<PathAccessXmlDoc>(m_file.c_str());
    }

    std::string m_file;
    std::unique_ptr<PathAccessXmlDoc> m_doc;
};

TEST_F(PathAccessXmlDocTest, ReadsIntsAndDefaults)
{
    int value = -1;
    EXPECT_TRUE(m_doc->GetInt("Colors:DialogBg", value, 0));
    EXPECT_EQ(value, 15658219);
    EXPECT_EQ(m_doc->GetInt("Colors:DialogBg", 0), 15658219);

    EXPECT_FALSE(m_doc->GetInt("Colors:Missing", value, 7));
    EXPECT_EQ(value, 7);
    EXPECT_EQ(m_doc->GetInt("Colors:Missing", 7), 7);

    struct Case
    {
        const char* path;
        int expected;
    };
    const Case cases[] = {
        {"Colors:Hex", 0x1F},       {"Colors:Negative", -42}, {"Colors:Word", 0}, // found, but no number
        {"Colors:Nested:Inner", 5}, {"BorderSize.Left", 3},   {"BorderSize.Top", 0x10},
        {"BorderSize.Bottom", 0},   {"TitleBar.Height", 18},  {"TitleBar:Caption:Font.Height", 11},
    };
    for (const Case& c : cases)
    {
        int v = 1234;
        EXPECT_TRUE(m_doc->GetInt(c.path, v, 1234)) << c.path;
        EXPECT_EQ(v, c.expected) << c.path;
    }
}

TEST_F(PathAccessXmlDocTest, PathsThatLeadNowhereGiveTheDefault)
{
    const char* const paths[] = {
        "",                // no name at all
        "colors:DialogBg", // names are case-sensitive
        "Colors:dialogbg",
        "Colors:OnlyInSecond", // only the first Colors element is searched
        "DialogBg",            // not at the top
        "Missing:DialogBg",
        "Colors:Empty",     // no content
        "BorderSize.Right", // no such attribute
        "Missing.Left",
        "Texts:Left.x",         // the first child named Left is text, not an element
        "A.b.c",                // more than one full stop
        "TitleBar:Font.Height", // one level is skipped
    };
    for (const char* path : paths)
    {
        GString text("unchanged");
        EXPECT_FALSE(m_doc->GetValue(path, text, "def")) << path;
        EXPECT_EQ(S(text), "def") << path;
        EXPECT_EQ(m_doc->GetInt(path, -9), -9) << path;
        EXPECT_TRUE(m_doc->GetBool(path, true)) << path;
        EXPECT_FALSE(m_doc->GetBool(path, false)) << path;
    }
    EXPECT_EQ(S(m_doc->GetString("A.b.c", "d")), "d");
}

TEST_F(PathAccessXmlDocTest, ReadsTextsAndAttributes)
{
    EXPECT_EQ(S(m_doc->GetString("A", "d")), "text");
    EXPECT_EQ(S(m_doc->GetString("A.b", "d")), "attribute");
    EXPECT_EQ(S(m_doc->GetString("TitleBar:Caption:Font.Family", "d")), "Arial");
    GString text;
    EXPECT_TRUE(m_doc->GetValue("Colors:Word", text, "def"));
    EXPECT_EQ(S(text), "abc");
}

TEST_F(PathAccessXmlDocTest, BoolsAreTrueOnlyForTrueInAnyCase)
{
    struct Case
    {
        const char* path;
        bool expected;
    };
    const Case cases[] = {
        {"Flags:A", true},
        {"Flags:B", true},
        {"Flags:C", true},
        {"Flags:D", false},
        {"Flags:E", false},
        {"Flags:F", false},
        {"TitleBar:Caption.Show", false}, // "False"
    };
    for (const Case& c : cases)
    {
        for (bool def : {false, true})
        {
            bool value = !c.expected;
            EXPECT_TRUE(m_doc->GetBool(c.path, value, def)) << c.path; // found
            EXPECT_EQ(value, c.expected) << c.path;
            EXPECT_EQ(m_doc->GetBool(c.path, def), c.expected) << c.path;
        }
    }
    bool value = true;
    EXPECT_FALSE(m_doc->GetBool("Flags:Missing", value, false));
    EXPECT_FALSE(value);
}

TEST(PathAccessXmlDoc, SyntaxErrorOnTheThirdLineRaisesAndTracesItsLine)
{
    const std::string file = testenv::MakeScratchDir("xml") + "broken.xml";
    ASSERT_TRUE(testenv::WriteFile(file, "<Colors>\n  <A>1</A>\n  <B>2</C>\n</Colors>\n"));
    EXPECT_THROW(PathAccessXmlDoc doc(file.c_str()), ExPathAccessXmlDoc);

    // The traced text, composed from the parser's report on the same file.
    TiXmlDocument parsed;
    ASSERT_FALSE(parsed.LoadFile(file.c_str()));
    const std::string text = S(PathAccessXmlDoc::ComposeErrorText(parsed));
    EXPECT_EQ(text, std::string(parsed.ErrorDesc()) + " line: 3 row: " + std::to_string(parsed.ErrorCol()));
    EXPECT_NE(std::string(parsed.ErrorDesc()), "");
}

TEST(PathAccessXmlDoc, FilesThatCannotBeLoadedRaise)
{
    const std::string dir = testenv::MakeScratchDir("xml");
    ASSERT_TRUE(testenv::WriteFile(dir + "empty.xml", ""));
    ASSERT_TRUE(testenv::WriteFile(dir + "text.xml", "<a><b></a>"));
    for (const std::string& name : {dir + "missing.xml", dir + "empty.xml", dir + "text.xml", dir})
        EXPECT_THROW(PathAccessXmlDoc doc(name.c_str()), ExPathAccessXmlDoc) << name;
}

// The reason a file was refused, as the exception carries it; "<none>" when it was read.
std::string Refusal(const std::string& file)
{
    try
    {
        PathAccessXmlDoc doc(file.c_str());
        return "<none>";
    }
    catch (const ExPathAccessXmlDoc& e)
    {
        return S(e.GetReason());
    }
}

// A document nested far deeper than any skin would run the parser out of stack: it is refused
// before parsing, with the file's name. (The check runs in a child: a crash fails the test.)
TEST(PathAccessXmlDoc, DeeplyNestedDocumentsAreRefusedBeforeParsing)
{
    const std::string dir = testenv::MakeScratchDir("xml");
    std::string deep;
    for (int i = 0; i < 200000; ++i)
        deep += "<General>";
    ASSERT_TRUE(testenv::WriteFile(dir + "General.skin", deep));
    std::string fits = "<IntValues>";
    for (size_t i = 1; i < PathAccessXmlDoc::kMaxDepth; ++i)
        fits += "<A>";
    ASSERT_TRUE(testenv::WriteFile(dir + "Fits.skin", fits + "7"));
    const int result = testenv::RunBounded(
        [&]
        {
            if (Refusal(dir + "General.skin") !=
                "\"" + dir + "General.skin\" nests its elements more than 256 levels deep")
                return 1;
            // As deep as allowed, the parser runs (and finds the end tags missing).
            if (Refusal(dir + "Fits.skin").find("is not well-formed XML") == std::string::npos)
                return 2;
            return 0;
        });
    EXPECT_EQ(result, 0);
}

// Pipes, devices and folders in a document's place are refused at once, the file named.
TEST(PathAccessXmlDoc, PipesDevicesAndFoldersAreRefusedNamingTheFile)
{
    const std::string dir = testenv::MakeScratchDir("xml");
    ASSERT_EQ(mkfifo((dir + "pipe.skin").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", (dir + "zero.skin").c_str()), 0);
    ASSERT_EQ(mkdir((dir + "folder.skin").c_str(), 0700), 0);
    ASSERT_TRUE(testenv::WriteFile(dir + "huge.skin", std::string(PathAccessXmlDoc::kMaxFileBytes + 1, ' ')));
    struct Case
    {
        const char* name;
        const char* said;
    } const cases[] = {
        {"pipe.skin", "is a named pipe, not a regular file"},
        {"zero.skin", "is a character device, not a regular file"},
        {"folder.skin", "is a folder, not a regular file"},
        {"huge.skin", "is larger than 16 MiB"},
        {"missing.skin", "is missing"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string expected = "\"" + dir + c.name + "\" " + c.said;
        EXPECT_EQ(testenv::RunBounded([&] { return Refusal(dir + c.name) == expected ? 0 : 1; }), 0);
    }
}

} // namespace
