// Writing pictures through the loader service: every writable format, the warnings and the
// copies they lead to, the modified flag, the save options, and files that must not be lost.
#include "ExifTags.h"
#include "ExifTestSupport.h"
#include "FormatTestSupport.h"
#include "GImageLoaderBMP.h"
#include "GImageLoaderGIF.h"
#include "GImageLoaderHNI.h"
#include "GImageLoaderICO.h"
#include "GImageLoaderJPG.h"
#include "GImageLoaderNVB.h"
#include "GImageLoaderPCD.h"
#include "GImageLoaderPCX.h"
#include "GImageLoaderPGM.h"
#include "GImageLoaderPNG.h"
#include "GImageLoaderPPM.h"
#include "GImageLoaderPSD.h"
#include "GImageLoaderRAS.h"
#include "GImageLoaderTGA.h"
#include "GImageLoaderTIF.h"
#include "GImageLoaderWMF.h"
#include "GParamSet.h"
#include "LoaderSrv.h"
#include "Object.h"
#include "OracleTools.h"
#include "PeerProcess.h"
#include "RStr.h"
#include "ServiceTestSupport.h"

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace service_test;

namespace
{

// Saves pictures through the loader service and checks the return code, the file left on disk, the
// picture's modified flag and the questions the user was asked. Most tests build a picture, save
// it into the scratch folder, load the file again with Reopen and compare pixels, sizes or layers
// with the picture still in memory. The service, the folder, the recorded message boxes and the
// scripted answers come from the base fixture and are shared within a test, so a test that counts
// boxes over several saves clears them in between. Save's last two arguments matter throughout:
// the first of them suppresses questions, the second lets a complete save clear the modified flag.
class LoaderSrvSave : public LoaderTest
{
  protected:
    // The caller owns the result. A failed load is only recorded here, since a fatal assertion
    // cannot be used in a function that returns a value. Callers therefore assert on the pointer
    // before they use it.
    std::unique_ptr<BV::Picture> Reopen(const std::string& path)
    {
        BV::Picture* loaded = nullptr;
        EXPECT_EQ(srv->Load(GFileName(path.c_str()), loaded, 0, false, false, nullptr), 0) << path;
        return std::unique_ptr<BV::Picture>(loaded);
    }

    // A picture of two layers: random background and an object of 6 x 4 at (2, 3).
    std::unique_ptr<BV::Picture> TwoLayers(int width, int height)
    {
        // The caller gets a picture whose layer count is 2. The object lies wholly inside only if
        // the picture is at least 8 wide and 7 high, because it covers columns 2 to 7 and rows 3
        // to 6.
        std::unique_ptr<BV::Picture> picture(RandomPicture(width, height, 5));
        auto* object = new BV::Object(GPoint(2, 3), GPoint(6, 4), picture.get());
        SetPixels(object, RandomPixels(6, 4, 6));
        EXPECT_TRUE(picture->InsertLayer(object, -1));
        return picture;
    }
};

// Grey pixels of few levels, so that every format keeps them as they are.
std::unique_ptr<BV::Picture> GreyPicture(int width, int height)
{
    auto picture = std::make_unique<BV::Picture>(GPoint(width, height));
    // The cast comes first so that the product is computed in size_t and not in int.
    std::vector<unsigned char> bytes(size_t(width) * height * 4);
    for (size_t i = 0; i < bytes.size() / 4; ++i)
    {
        // The sequence for i = 0 to 4 is 0, 120, 240, 60, 180 and then repeats. The largest value,
        // 4 * 60 = 240, fits a byte. At the width of 23 used below, each row starts three steps
        // further on (23 % 5), so neighbouring rows differ and a shifted or swapped row would
        // show.
        const unsigned char v = static_cast<unsigned char>((i * 37) % 5 * 60);
        bytes[i * 4] = bytes[i * 4 + 1] = bytes[i * 4 + 2] = v;
        // Fully opaque, because the comparison after reloading covers the alpha byte too.
        bytes[i * 4 + 3] = 255;
    }
    SetPixels(picture->GetLayer(0), bytes);
    return picture;
}

TEST_F(LoaderSrvSave, EveryWritableFormatReopensWithTheSamePixels)
{
    struct Case
    {
        GImageFormat format;
        const char* name;
        // The largest difference allowed in a single byte of a pixel.
        int tolerance; // 0: lossless
    };
    const Case cases[] = {
        {ImageFormatBMP, "r.bmp", 0},  {ImageFormatICO, "r.ico", 0},  {ImageFormatGIF, "r.gif", 0},
        {ImageFormatJPG, "r.jpg", 12}, {ImageFormatNVB, "r.nvb", 12}, {ImageFormatHNI, "r.hni", 0},
        {ImageFormatPCX, "r.pcx", 0},  {ImageFormatPNG, "r.png", 0},  {ImageFormatPPM, "r.ppm", 0},
        {ImageFormatPGM, "r.pgm", 0},  {ImageFormatPSD, "r.psd", 0},  {ImageFormatRAS, "r.ras", 0},
        {ImageFormatTGA, "r.tga", 0},  {ImageFormatTIF, "r.tif", 0},
    };
    int writable = 0;
    // Ties the table to the service: the number of formats that can be saved must equal the number
    // of rows. A new saver without a row of its own fails here instead of going untested.
    for (GImageFormat format : srv->GetFormats())
        writable += srv->CanSave(format) ? 1 : 0;
    EXPECT_EQ(writable, int(std::size(cases)));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Grey with five levels: within what every format keeps (256 colours, grey levels).
        std::unique_ptr<BV::Picture> picture = GreyPicture(23, 11);
        picture->SetModified(true);
        const std::string path = dir + c.name;
        // Being fatal, a failed save ends the whole test and not just this round, so the formats
        // after it are not tried. The trace names the format, and the message carries the
        // service's own reason.
        ASSERT_EQ(srv->Save(GFileName(path.c_str()), picture.get(), c.format, nullptr, true, true), 0)
            << srv->GetLastReasonText().GetData();
        std::unique_ptr<BV::Picture> back = Reopen(path);
        ASSERT_TRUE(back);
        // Must hold before the loop below, which indexes both pixel vectors by the length of the
        // first. A smaller picture read back would send it past the end of the second.
        ASSERT_EQ(back->GetSize(), GPoint(23, 11));
        const std::vector<unsigned char> a = PixelsOf(picture->GetLayer(0)), b = PixelsOf(back->GetLayer(0));
        int worst = 0;
        // Keeps the largest single difference over all four bytes of all pixels. One byte that is
        // off by 13 fails a lossy format, and one that is off by 1 fails a lossless one.
        for (size_t i = 0; i < a.size(); ++i)
            worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
        EXPECT_LE(worst, c.tolerance);
    }
    // All saves above were quiet, so not one of them may have put up a message box.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LoaderSrvSave, ColourPicturesSurviveTheLosslessFormats)
{
    // Only the first element spells out its type. The element type of the list is deduced from it,
    // and the remaining braces are converted to that pair.
    for (auto [format, name] : {std::pair{ImageFormatBMP, "c.bmp"},
                                {ImageFormatPNG, "c.png"},
                                {ImageFormatTIF, "c.tif"},
                                {ImageFormatTGA, "c.tga"},
                                {ImageFormatPPM, "c.ppm"},
                                {ImageFormatPSD, "c.psd"},
                                {ImageFormatHNI, "c.hni"},
                                {ImageFormatRAS, "c.ras"},
                                {ImageFormatPCX, "c.pcx"}})
    {
        SCOPED_TRACE(name);
        // The odd width brings row padding into play: 31 pixels at 24 bits take 93 bytes, which a
        // BMP row rounds up to 96. A saver and loader that disagree on the padding would skew the
        // picture.
        std::unique_ptr<BV::Picture> picture(RandomPicture(31, 17, format));
        const std::string path = dir + name;
        ASSERT_EQ(srv->Save(GFileName(path.c_str()), picture.get(), format, nullptr, true, true), 0);
        std::unique_ptr<BV::Picture> back = Reopen(path);
        ASSERT_TRUE(back);
        // Compared inside EXPECT_TRUE so that a mismatch does not print the contents of two
        // vectors of 2108 bytes each.
        EXPECT_TRUE(PixelsOf(back->GetLayer(0)) == PixelsOf(picture->GetLayer(0)));
    }
}

// The flag clears only if two things hold: the caller asks for the save to be remembered, and the
// file lost nothing of the picture. Flattened layers, reduced colours or a turn to grey leave it
// set although the save itself succeeds.
TEST_F(LoaderSrvSave, ModifiedFlagClearsOnlyWhenTheFileHoldsThePicture)
{
    struct Case
    {
        const char* name;
        GImageFormat format;
        bool layered;
        // Passed as Save's last argument. With false the file counts as a mere copy, so even a
        // lossless save leaves the picture modified.
        bool remember;
        bool modifiedAfter;
    };
    // The two PNG rows differ only in remember, and the flag follows it. PSD holds both layers and
    // clears the flag, while JPEG has to flatten them and does not. GIF and PGM have a single
    // layer to store but cannot hold the colours of a random picture.
    const Case cases[] = {
        {"one.png", ImageFormatPNG, false, true, false},    {"copy.png", ImageFormatPNG, false, false, true},
        {"flat.jpg", ImageFormatJPG, true, true, true},     {"layers.psd", ImageFormatPSD, true, true, false},
        {"reduced.gif", ImageFormatGIF, false, true, true}, {"grey.pgm", ImageFormatPGM, false, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<BV::Picture> picture =
            c.layered ? TwoLayers(20, 10) : std::unique_ptr<BV::Picture>(RandomPicture(20, 10, 1));
        // Set beforehand so that a cleared flag can only be the work of Save.
        picture->SetModified(true);
        const std::string path = dir + c.name;
        ASSERT_EQ(srv->Save(GFileName(path.c_str()), picture.get(), c.format, nullptr, true, c.remember), 0);
        EXPECT_EQ(picture->IsModified(), c.modifiedAfter);
        // The picture itself never changes when a flattened copy is written.
        EXPECT_EQ(picture->GetLayerCount(), c.layered ? 2 : 1);
        std::unique_ptr<BV::Picture> back = Reopen(path);
        ASSERT_TRUE(back);
        // The condition reads as (layered and PSD) ? 2 : 1, so the flattened JPEG must come back
        // with one layer.
        EXPECT_EQ(back->GetLayerCount(), c.layered && c.format == ImageFormatPSD ? 2 : 1);
    }
}

TEST_F(LoaderSrvSave, GifOfTwoLayersAsksTwice)
{
    std::unique_ptr<BV::Picture> picture = TwoLayers(30, 20);
    const std::string path = dir + "two.gif";
    // Not quiet this time, so each loss must be announced. The result is still 0, as both
    // questions are answered in favour of going on.
    ASSERT_EQ(srv->Save(GFileName(path.c_str()), picture.get(), ImageFormatGIF, nullptr, false, true), 0);
    ASSERT_EQ(boxes.size(), 2u);
    GString colours;
    // The expected texts are built from the same string resources the service uses, so the test
    // checks how they are put together and in which order, not their wording.
    colours.Format(LoadRStrGString(50319).GetData(), "gif");
    const GString question = LoadRStrGString(50318);
    // The colour warning comes first and names the format, the second box carries the other
    // warning. Both end with the same question after one space.
    EXPECT_EQ(boxes[0].text, std::string(colours.GetData()) + " " + question.GetData());
    EXPECT_EQ(boxes[1].text, std::string(LoadRStrGString(49854).GetData()) + " " + question.GetData());
    // A message box type keeps its buttons in the lowest four bits and its icon in the next four.
    // Yes/No is 0x04 and the warning icon 0x30, so the two masks check each part without regard to
    // other flags.
    EXPECT_EQ(boxes[0].type & 0x0F, unsigned(MB_YESNO));
    EXPECT_EQ(boxes[0].type & 0xF0, unsigned(MB_ICONWARNING));
    // Flattening happens on a copy: the file has one layer while the picture in memory keeps its
    // two.
    EXPECT_EQ(picture->GetLayerCount(), 2);
    std::unique_ptr<BV::Picture> back = Reopen(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetLayerCount(), 1);
    EXPECT_EQ(back->GetSize(), GPoint(30, 20));

    // No to the first question: nothing written, nothing more asked.
    boxes.clear();
    // Declining the first question must end the save at once, which is why one answer is enough
    // and exactly one box is expected.
    answers = {IDNO};
    const std::string declined = dir + "declined.gif";
    // A refusal by the user has a result code of its own, distinct from a failure, and the reason
    // tells who stopped the save.
    EXPECT_EQ(srv->Save(GFileName(declined.c_str()), picture.get(), ImageFormatGIF, nullptr, false, true),
              LoaderSrv::ResultCancelled);
    EXPECT_EQ(srv->GetLastReason(), LoaderSrv::Reason::UserDeclined);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(GFileName(declined.c_str()).FileExists());

    // Quiet: no question, the same flattened file.
    boxes.clear();
    // Uses the path that was just declined, where no file exists yet, so nothing is overwritten.
    EXPECT_EQ(srv->Save(GFileName(declined.c_str()), picture.get(), ImageFormatGIF, nullptr, true, true), 0);
    EXPECT_TRUE(boxes.empty());
}

// An icon side may be at most 255. A larger picture is scaled down as a copy, after one question,
// until its longer side is 255.
TEST_F(LoaderSrvSave, IconsShrinkToFit255)
{
    struct Case
    {
        GPoint size, written;
        size_t questions;
    };
    // The shorter side is cut to a whole number but never falls below 1. For 510 x 255 it is 255 *
    // 255 / 510 = 127.5, written as 127; for 256 x 10 it is 9.96, written as 9; for 600 x 2 it is
    // 0.85, raised to 1. A picture of exactly 255 x 255 fits and raises no question.
    const Case cases[] = {{{510, 255}, {255, 127}, 1},
                          {{600, 2}, {255, 1}, 1},
                          {{2, 600}, {1, 255}, 1},
                          {{255, 255}, {255, 255}, 0},
                          {{256, 10}, {255, 9}, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.size.x) + "x" + std::to_string(c.size.y));
        // The boxes pile up over the rounds, so the count below is only right after clearing.
        boxes.clear();
        std::unique_ptr<BV::Picture> picture(RandomPicture(c.size.x, c.size.y, 3));
        picture->SetModified(true);
        // The rounds share one file name, so from the second on each save also has to replace an
        // existing icon.
        const std::string path = dir + "icon.ico";
        ASSERT_EQ(srv->Save(GFileName(path.c_str()), picture.get(), ImageFormatICO, nullptr, false, true), 0)
            << srv->GetLastReasonText().GetData();
        EXPECT_EQ(boxes.size(), c.questions);
        EXPECT_EQ(picture->GetSize(), c.size);
        // Shrinking loses pixels, so the picture stays modified even though the save was to be
        // remembered. Only the size that fitted as it was clears the flag.
        EXPECT_EQ(picture->IsModified(), c.questions != 0);
        std::unique_ptr<BV::Picture> back = Reopen(path);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetSize(), c.written);
    }
}

TEST_F(LoaderSrvSave, ReadOnlyTargetIsRefusedUntouched)
{
    // Two layers saved as GIF would raise two questions. That makes the empty box list below proof
    // that the target is checked before anything is asked.
    std::unique_ptr<BV::Picture> picture = TwoLayers(20, 12);
    const std::string path = dir + "locked.gif";
    ASSERT_TRUE(testenv::WriteFile(path, "the original bytes"));
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_EQ(srv->Save(GFileName(path.c_str()), picture.get(), ImageFormatGIF, nullptr, false, true),
              LoaderSrv::ResultFailed);
    EXPECT_EQ(srv->GetLastReason(), LoaderSrv::Reason::ReadOnlyTarget);
    EXPECT_EQ(srv->GetLastLoaderCode(), 1);
    // Refused before the user is asked anything.
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(testenv::ReadFile(path), "the original bytes");
    // The folder listing also shows that no temporary file stays behind after the refusal.
    EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"locked.gif"}));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask drops the file type bits that stat returns along with the permissions.
    EXPECT_EQ(st.st_mode & 07777, 0444u);
}

// Saving through a symbolic link must write the file it points to. Writing a new file and renaming
// it over the link would replace the link itself and could also change the permissions, and the
// checks below catch both.
TEST_F(LoaderSrvSave, LinkStaysALinkAndTheFileKeepsItsMode)
{
    const std::string real = dir + "real.png", link = dir + "link.png";
    ASSERT_TRUE(testenv::WriteFile(real, "old"));
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    // The target is relative and is resolved from the folder of the link, not from the current
    // folder.
    ASSERT_EQ(symlink("real.png", link.c_str()), 0);
    std::unique_ptr<BV::Picture> picture(RandomPicture(9, 9, 8));
    ASSERT_EQ(srv->Save(GFileName(link.c_str()), picture.get(), ImageFormatPNG, nullptr, true, true), 0);
    struct stat st;
    // lstat looks at the link itself. stat would follow it and report a regular file even with the
    // link intact.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Read through the real name, so the new pixels must have reached the link's target.
    std::unique_ptr<BV::Picture> back = Reopen(real);
    ASSERT_TRUE(back);
    EXPECT_TRUE(PixelsOf(back->GetLayer(0)) == PixelsOf(picture->GetLayer(0)));
    EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"link.png", "real.png"}));
}

// Runs the save in a child process under a file size limit, then checks from the parent that the
// old file is byte for byte the same. Limit and ignored signal end with the child, so the other
// tests keep writing normally.
TEST_F(LoaderSrvSave, FailedWriteKeepsTheOriginalAndSaysSo)
{
    for (auto [format, name] : {std::pair{ImageFormatBMP, "full.bmp"},
                                {ImageFormatPNG, "full.png"},
                                {ImageFormatTIF, "full.tif"},
                                {ImageFormatJPG, "full.jpg"}})
    {
        SCOPED_TRACE(name);
        const std::string path = dir + name;
        const std::string original(5000, 'o');
        ASSERT_TRUE(testenv::WriteFile(path, original));
        // The disk fills up after 8 KiB: the child's writes beyond it fail.
        testenv::ForkedChild child(
            [&]
            {
                // By default the signal sent on crossing the limit kills the process. Ignored, it
                // lets the write fail with an error, which is what the service has to handle.
                signal(SIGXFSZ, SIG_IGN);
                rlimit limit{8192, 8192};
                setrlimit(RLIMIT_FSIZE, &limit);
                // 300 x 200 random pixels hardly compress: at three bytes each they come to 180000
                // bytes, so each of the four formats runs well past 8192.
                std::unique_ptr<BV::Picture> picture(RandomPicture(300, 200, 2));
                picture->SetModified(true);
                const unsigned char result =
                    srv->Save(GFileName(path.c_str()), picture.get(), format, nullptr, true, true);
                // 1 means that all three conditions held: the save failed, the reason was the
                // encoding, and the picture is still marked modified.
                if (result == LoaderSrv::ResultFailed &&
                    srv->GetLastReason() == LoaderSrv::Reason::EncodeFailed && picture->IsModified())
                    return 1;
                // Shifted by 2 so that no ordinary result looks like success. A save that wrongly
                // returns 0, for example, reports 2.
                return 2 + result;
            },
            false);
        ASSERT_TRUE(child.Started());
        EXPECT_EQ(child.Result(), 1);
        EXPECT_EQ(testenv::ReadFile(path), original);
        // The half-written output must be gone too, leaving only the original in the folder.
        EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{name}));
        // Without this the next round's folder listing would hold two names and fail.
        unlink(path.c_str());
    }
}

TEST_F(LoaderSrvSave, JpegKeepsTheExifTagsOfItsPicture)
{
    // A JPEG with an EXIF block of a camera name and a picture size of 1600 x 1200.
    std::vector<fmt_test::Layer> layers{fmt_test::MakeLayer(40, 30, RandomPixels(40, 30, 3))};
    const std::string plain = dir + "plain.jpg";
    ASSERT_EQ(fmt_test::EncodeFile(plain, ImageFormatJPG, layers), 0);
    exif_test::BlockBuilder builder(false);
    builder.ifd0.push_back(exif_test::BlockBuilder::AsciiEntry(271, "Brovista"));
    // The size stored here deliberately differs from the real 40 x 30, so a value copied unchanged
    // can be told from one brought up to date.
    builder.exif.push_back(builder.LongEntry(40962, 1600));
    builder.exif.push_back(builder.LongEntry(40963, 1200));
    const std::string jpeg = testenv::ReadFile(plain);
    const std::string source = dir + "camera.jpg";
    // The EXIF block goes straight after the two bytes that start a JPEG, behind its own marker FF
    // E1. The rest of the encoded file follows unchanged.
    ASSERT_TRUE(
        testenv::WriteFile(source, jpeg.substr(0, 2) + "\xff\xe1" + builder.Block() + jpeg.substr(2)));

    // The tags are asked for in two places: this setting and the fourth argument of Load. The last
    // part of the test shows that the argument alone can switch them off.
    srv->GetSettings().readExif = true;
    BV::Picture* loaded = nullptr;
    ASSERT_EQ(srv->Load(GFileName(source.c_str()), loaded, 0, true, false, nullptr), 0);
    std::unique_ptr<BV::Picture> picture(loaded);
    ASSERT_NE(picture->GetExifTags(), nullptr);
    // Scaling before the save makes the stored width wrong, so the saver has to rewrite it: 1600
    // in the source must come back as 20.
    ASSERT_TRUE(picture->Scale(GPoint(20, 15), 1));

    const std::string target = dir + "saved.jpg";
    ASSERT_EQ(srv->Save(GFileName(target.c_str()), picture.get(), ImageFormatJPG, nullptr, true, true), 0);
    BV::Picture* again = nullptr;
    ASSERT_EQ(srv->Load(GFileName(target.c_str()), again, 0, true, false, nullptr), 0);
    std::unique_ptr<BV::Picture> back(again);
    ASSERT_NE(back->GetExifTags(), nullptr);
    const ExifTagMap& tags = back->GetExifTags()->GetMainMap();
    const auto make = tags.find(271);
    ASSERT_NE(make, tags.end());
    EXPECT_STREQ(make->second->GetValue().GetData(), "Brovista");
    const auto width = tags.find(40962);
    ASSERT_NE(width, tags.end());
    EXPECT_STREQ(width->second->GetValue().GetData(), "20 pixels");

    // Without asking for EXIF the picture has none.
    ASSERT_EQ(srv->Load(GFileName(target.c_str()), again, 0, false, false, nullptr), 0);
    EXPECT_EQ(again->GetExifTags(), nullptr);
    delete again;
}

// A JPEG keeps the resolution of its picture, whether the file gave it in its JFIF header, in its
// EXIF data or in both, and whether the EXIF data is read and written again or not.
TEST_F(LoaderSrvSave, JpegKeepsTheResolutionOfItsPicture)
{
    REQUIRE_TOOLS("convert-im6.q16", "exiftool");
    // Runs a shell command, expects exit status 0 and returns what it printed. Error output is
    // thrown away so that warnings do not get in the way.
    const auto run = [](const std::string& command)
    {
        int status = 0;
        const std::string out = testenv::RunCommand(command + " 2>/dev/null", &status);
        EXPECT_EQ(status, 0) << command;
        return out;
    };
    const std::string jfif = dir + "jfif.jpg", both = dir + "both.jpg", exif = dir + "exif.jpg";
    run("convert-im6.q16 -size 64x48 gradient:red-blue -density 300 -units PixelsPerInch " + jfif);
    // Three sources come from one picture: the first with the JFIF density alone, the second with
    // EXIF added, the third a copy of that with its JFIF header removed.
    run("cp " + jfif + " " + both);
    run("exiftool -q -overwrite_original -XResolution=300 -YResolution=300 -ResolutionUnit=inches "
        "-Make=Cam " +
        both);
    run("cp " + both + " " + exif);
    run("exiftool -q -overwrite_original -JFIF:all= " + exif);
    // Three files times two settings give six rounds, and each must find 300 in both directions.
    for (const std::string& source : {jfif, both, exif})
        for (bool readExif : {false, true})
        {
            SCOPED_TRACE(source + (readExif ? " with EXIF" : " without EXIF"));
            srv->GetSettings().readExif = readExif;
            BV::Picture* loaded = nullptr;
            ASSERT_EQ(srv->Load(GFileName(source.c_str()), loaded, 0, true, false, nullptr), 0);
            std::unique_ptr<BV::Picture> picture(loaded);
            EXPECT_EQ(picture->GetResolutionX(), 300);
            EXPECT_EQ(picture->GetResolutionY(), 300);
            const std::string target = dir + "saved.jpg";
            ASSERT_EQ(
                srv->Save(GFileName(target.c_str()), picture.get(), ImageFormatJPG, nullptr, true, true), 0);
            // The option -s3 prints bare values, one to a line, so the output can be compared as a
            // whole. An independent tool confirms what the loader alone might get wrong the same
            // way in both directions.
            EXPECT_EQ(run("exiftool -s3 -XResolution -YResolution " + target), "300\n300\n");
            std::unique_ptr<BV::Picture> back = Reopen(target);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->GetResolutionX(), 300);
            EXPECT_EQ(back->GetResolutionY(), 300);
            // A resolution changed in the program is the one written, in the EXIF data too.
            picture->SetResolution(150, 200);
            ASSERT_EQ(
                srv->Save(GFileName(target.c_str()), picture.get(), ImageFormatJPG, nullptr, true, true), 0);
            EXPECT_EQ(run("exiftool -s3 -XResolution -YResolution " + target), "150\n200\n");
            back = Reopen(target);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->GetResolutionX(), 150);
            EXPECT_EQ(back->GetResolutionY(), 200);
        }
}

TEST_F(LoaderSrvSave, FormatsWithoutSaverAreRefused)
{
    std::unique_ptr<BV::Picture> picture(RandomPicture(4, 4, 1));
    // 0 and 19 lie just outside the numbers 1 to 18 that GetFormats returns, so numbers that are
    // no format are refused in the same way as formats that can only be read.
    for (GImageFormat format : {GImageFormat(0), ImageFormatWMF, GImageFormat(8), GImageFormat(13),
                                GImageFormat(16), GImageFormat(19)})
    {
        SCOPED_TRACE(int(format));
        EXPECT_EQ(srv->Save(GFileName((dir + "x.out").c_str()), picture.get(), format, nullptr, true, true),
                  LoaderSrv::ResultFailed);
        EXPECT_EQ(srv->GetLastReason(), LoaderSrv::Reason::CannotSave);
    }
    // The refusal comes before the target is created, so not even an empty file remains.
    EXPECT_TRUE(FilesIn(dir).empty());
}

TEST_F(LoaderSrvSave, CallersEncodeParametersApplyToThisSaveOnly)
{
    std::unique_ptr<BV::Picture> picture(RandomPicture(64, 64, 4));
    const std::string low = dir + "low.jpg", high = dir + "high.jpg";
    GParamSet params;
    params.SetInt("Quality", 5);
    // Parameters passed in take the place of the stored options, here with a very low quality. The
    // next save passes none and must fall back on the stored ones.
    ASSERT_EQ(srv->Save(GFileName(low.c_str()), picture.get(), ImageFormatJPG, &params, true, true), 0);
    ASSERT_EQ(srv->Save(GFileName(high.c_str()), picture.get(), ImageFormatJPG, nullptr, true, true), 0);
    // The coarse file must be less than half as large, a gap wide enough not to depend on the
    // exact encoder.
    EXPECT_LT(testenv::ReadFile(low).size() * 2, testenv::ReadFile(high).size());
    int quality = 0;
    ASSERT_TRUE(srv->GetEncodeOptions(ImageFormatJPG)->GetInt("Quality", quality));
    // The stored quality is untouched. Had the caller's 5 been written into the options, it would
    // show here and in the size of the second file.
    EXPECT_EQ(quality, 95);
}

TEST_F(LoaderSrvSave, FormatQueries)
{
    const ImageFormatVector formats = srv->GetFormats();
    ASSERT_EQ(formats.size(), 18u);
    // The formats come in order and without gaps, so index i holds format i + 1.
    for (size_t i = 0; i < formats.size(); ++i)
        EXPECT_EQ(formats[i], GImageFormat(i + 1));
    EXPECT_EQ(srv->GetFirstExtension(ImageFormatJPG), GString("jpg"));
    EXPECT_EQ(srv->GetFirstExtension(ImageFormatPNG), GString("png"));
    EXPECT_EQ(srv->GetExtensions(ImageFormatTIF), GString("tif;tiff"));
    // 19 and 0 are the nearest numbers on either side of the valid range. Text queries answer them
    // with a word instead of failing.
    EXPECT_EQ(srv->GetFormatDescription(19), GString("Unknown"));
    EXPECT_EQ(srv->GetExtensions(0), GString("Unknown"));
    EXPECT_FALSE(srv->CanSave(ImageFormatWMF));
    EXPECT_TRUE(srv->CanStoreLayers(ImageFormatPSD));
    EXPECT_FALSE(srv->CanStoreLayers(ImageFormatPNG));
    EXPECT_TRUE(srv->IsListedForOpen(ImageFormatPCD));
    EXPECT_FALSE(srv->IsListedForOpen(19));
    // BMP has save options but never offers them.
    EXPECT_NE(srv->GetEncodeOptions(ImageFormatBMP), nullptr);
    EXPECT_FALSE(srv->HasEncodeOptions(ImageFormatBMP));
    EXPECT_FALSE(srv->ShowEncodeOptions(ImageFormatBMP, nullptr));
    EXPECT_TRUE(srv->HasEncodeOptions(ImageFormatJPG));
}

TEST_F(LoaderSrvSave, OptionDialogReplacesTheOptionsOnlyOnOk)
{
    GParamSet* jpeg = srv->GetEncodeOptions(ImageFormatJPG);
    ASSERT_NE(jpeg, nullptr);
    // The dialog shows the quality on its track bar (1 to 100): OK writes what it shows.
    jpeg->SetInt("Quality", 300);
    TLoaderOptionsDlg::SetAnswerForTests(mrCancel);
    // True means that there was a dialog to show, not that it was confirmed, which is why Cancel
    // gives true as well.
    EXPECT_TRUE(srv->ShowEncodeOptions(ImageFormatJPG, nullptr));
    int quality = 0;
    jpeg->GetInt("Quality", quality);
    EXPECT_EQ(quality, 300);
    TLoaderOptionsDlg::SetAnswerForTests(mrOk);
    EXPECT_TRUE(srv->ShowEncodeOptions(ImageFormatJPG, nullptr));
    jpeg->GetInt("Quality", quality);
    EXPECT_EQ(quality, 100);

    // Formats with options but without a dialog, and formats without options.
    EXPECT_FALSE(srv->ShowEncodeOptions(ImageFormatPNG, nullptr));
    EXPECT_FALSE(srv->ShowEncodeOptions(ImageFormatWMF, nullptr));
    for (GImageFormat format :
         {ImageFormatGIF, ImageFormatPPM, ImageFormatPGM, ImageFormatPSD, ImageFormatTGA, ImageFormatTIF})
        EXPECT_TRUE(srv->ShowEncodeOptions(format, nullptr)) << int(format);
}

TEST_F(LoaderSrvSave, SettingsFileKeepsTheSaveOptions)
{
    const std::string settings = dir + "ImportExport.ini";
    // Drops the fixture's service so that the two built below work alone. Nothing after this point
    // may use srv.
    srv.reset();
    {
        LoaderSrv first{GFileName(settings.c_str())};
        first.GetEncodeOptions(ImageFormatJPG)->SetInt("Quality", 77);
        first.GetEncodeOptions(ImageFormatJPG)->SetBool("Progressive", true);
        first.GetEncodeOptions(ImageFormatTGA)->SetInt("Compression", 1);
    }
    // Read after the block has ended, when the first service has been destroyed.
    const std::string text = testenv::ReadFile(settings);
    EXPECT_NE(text.find("[jpg]"), std::string::npos);
    // An entry gives the type and the count before its value, and the section is named after the
    // format.
    EXPECT_NE(text.find("Quality=Int[1]:77"), std::string::npos);
    EXPECT_NE(text.find("[tga]"), std::string::npos);
    // A hand-written key of another type stays in the file but is not read back.
    ASSERT_TRUE(testenv::WriteFile(settings, text + "[png]\nNote=String[1]:hello\n"));
    {
        LoaderSrv second{GFileName(settings.c_str())};
        // The start values differ from those expected, so a read that leaves its argument alone
        // cannot pass.
        int quality = 0, compression = 0;
        bool progressive = false;
        EXPECT_TRUE(second.GetEncodeOptions(ImageFormatJPG)->GetInt("Quality", quality));
        EXPECT_TRUE(second.GetEncodeOptions(ImageFormatJPG)->GetBool("Progressive", progressive));
        EXPECT_TRUE(second.GetEncodeOptions(ImageFormatTGA)->GetInt("Compression", compression));
        EXPECT_EQ(quality, 77);
        EXPECT_TRUE(progressive);
        EXPECT_EQ(compression, 1);
        GString note;
        EXPECT_FALSE(second.GetEncodeOptions(ImageFormatPNG)->GetString("Note", note));
    }
    // By now the second service is gone as well, and the foreign entry must still be in the file.
    EXPECT_NE(testenv::ReadFile(settings).find("Note=String[1]:hello"), std::string::npos);
}

} // namespace
