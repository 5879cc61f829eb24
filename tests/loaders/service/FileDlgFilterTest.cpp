// The open and save filters built from the loader service: entries in id order, the general
// entries, the list text and the position lookups.
#include "FileDlgFilter.h"
#include "GImageLoaderBMP.h"
#include "GImageLoaderJPG.h"
#include "GImageLoaderLBM.h"
#include "GImageLoaderPBM.h"
#include "GImageLoaderPCD.h"
#include "GImageLoaderTIF.h"
#include "GImageLoaderWMF.h"
#include "OpenFileDlgFilter.h"
#include "SaveFileDlgFilter.h"
#include "ServiceTestSupport.h"

#include <string>
#include <vector>

using service_test::LoaderTest;

namespace
{

// Builds the open and save filters on the fixture's loader service and compares their text with
// the service's own descriptions. Split cuts a text at its separator so that the tests can address
// single pieces: description and pattern alternate, which puts descriptions at even indexes and
// patterns at odd ones. The open filter built with true starts with two general pairs, while the
// save filter starts straight with its first format.
std::vector<std::string> Split(const GString& text, const char* separator)
{
    std::vector<std::string> parts;
    for (const GString& s : text.Split(separator))
        parts.emplace_back(s.GetData());
    return parts;
}

} // namespace

TEST_F(LoaderTest, OpenFilterListsEveryReadableFormatAfterTheGeneralEntries)
{
    const OpenFileDlgFilter filter(*srv, true);
    ASSERT_EQ(filter.size(), 18u);
    // Strictly less at each step also rules out a format listed twice.
    for (std::size_t i = 1; i < filter.size(); ++i)
        EXPECT_LT(filter[i - 1], filter[i]) << "id order";

    const std::vector<std::string> parts = Split(filter.GetFilterText(), "|");
    ASSERT_EQ(parts.size(), 40u) << filter.GetFilterText().GetData(); // 20 pairs, no empty end
    EXPECT_EQ(parts[0], "All files (*.*)");
    EXPECT_EQ(parts[1], "*.*");
    EXPECT_EQ(parts[2], "All supported graphic formats");
    EXPECT_EQ(parts[3].rfind("*.bmp;*.dib;*.rle;*.wmf;*.emf;*.ico;", 0), 0u) << parts[3];
    EXPECT_EQ(parts[4], "Windows Bitmap (*.bmp;*.dib;*.rle)");
    EXPECT_EQ(parts[5], "*.bmp;*.dib;*.rle");
    // 1-based index n >= 3 is list position n - 3: index 7 is JPEG.
    EXPECT_EQ(filter.FormatAt(7 - 3), ImageFormatJPG);
    // For n = 7 this is piece 13: six pairs take pieces 0 to 11, and the description is piece 12.
    EXPECT_EQ(parts[2 * (7 - 1) + 1], "*.jpg;*.jpe;*.jpeg;*.jfif");
    // Every format's entry pairs its own description with its pattern, in list order.
    for (std::size_t i = 0; i < filter.size(); ++i)
    {
        const std::string pattern = filter.GetPattern(filter[i]).GetData();
        // Two general pairs fill pieces 0 to 3, so entry i starts at 4 + 2 * i; the last one, i =
        // 17, ends at piece 39.
        EXPECT_EQ(parts[4 + 2 * i],
                  std::string(srv->GetFormatDescription(filter[i]).GetData()) + " (" + pattern + ")");
        EXPECT_EQ(parts[5 + 2 * i], pattern);
    }

    // Built with false, the filter must give the rest of the full text. The 4 added to the lengths
    // counts the separator after each of the four general pieces.
    const OpenFileDlgFilter plain(*srv, false);
    EXPECT_EQ(std::string(plain.GetFilterText().GetData()),
              std::string(filter.GetFilterText().GetData())
                  .substr(parts[0].size() + parts[1].size() + parts[2].size() + parts[3].size() + 4));
}

TEST_F(LoaderTest, SaveFilterHoldsTheWritableFormatsAndTheListTextMatchesIt)
{
    const SaveFileDlgFilter filter(*srv);
    ASSERT_EQ(filter.size(), 14u);
    for (GImageFormat missing : {ImageFormatWMF, ImageFormatPCD, ImageFormatPBM, ImageFormatLBM})
        EXPECT_EQ(filter.IndexOfFormat(missing), -1) << int(missing);
    EXPECT_EQ(filter.IndexOfFormat(ImageFormatBMP), 0);
    EXPECT_EQ(filter.FormatAt(filter.IndexOfFormat(ImageFormatTIF)), ImageFormatTIF);
    // The -1 that stands for an absent format leads to ImageFormatNone, and so does 14, one past
    // the last position.
    EXPECT_EQ(filter.FormatAt(-1), ImageFormatNone);
    EXPECT_EQ(filter.FormatAt(14), ImageFormatNone);

    const std::vector<std::string> parts = Split(filter.GetFilterText(), "|");
    ASSERT_EQ(parts.size(), 28u);
    const std::vector<std::string> lines = Split(filter.GetListText(), "\n");
    ASSERT_EQ(lines.size(), 14u);
    // With no general pairs in front, the description of format i is piece 2 * i.
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], parts[2 * i]);
    EXPECT_EQ(lines[0], "Windows Bitmap (*.bmp;*.dib;*.rle)");
    // Looks at the last character itself, so the check does not depend on how Split treats an
    // empty last piece.
    EXPECT_NE(filter.GetListText()[filter.GetListText().GetLength() - 1], '\n');
}
