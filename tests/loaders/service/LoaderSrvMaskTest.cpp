// Selection-mask files: writing, reading back, and the files that must be refused.
#include "Core.h"
#include "LoaderSrv.h"
#include "PeerProcess.h"
#include "RStr.h"
#include "Selection.h"
#include "ServiceTestSupport.h"

#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace service_test;

namespace
{

// Saves selections as mask files through the loader service, reads them back, and checks the
// refusals on both sides. A mask file is a 9-byte header followed by one byte per pixel, row by
// row; Header builds the expected start, both to compare with saved files and to forge bad ones.
// Each refused call is judged by its false result and by the reason the service keeps; the
// bad-file test also checks the message boxes shown and that the selection stays as it was.
class LoaderSrvMask : public LoaderTest
{
  protected:
    std::string Header(int width, int height, const char* magic = "HNMF")
    {
        // Four characters, then width and height as 16-bit values with the high byte first, then a
        // zero: 50 x 40 gives 00 32 00 28 after the magic. The explicit count 4 takes just the
        // magic's characters.
        return std::string(magic, 4) + char(width >> 8) + char(width & 0xFF) + char(height >> 8) +
               char(height & 0xFF) + '\0';
    }
};

TEST_F(LoaderSrvMask, RoundTripThroughTheHnmFile)
{
    std::unique_ptr<BV::Picture> picture(RandomPicture(50, 40, 1));
    Selection* selection = picture->GetSelection();
    ASSERT_TRUE(selection->SelectRect(0, GRect(5, 6, 30, 21), 0));
    // Partly selected bytes too.
    selection->GetBits()[39 * 50 + 49] = 77;
    // The byte was written straight into the selection's memory, which does not move the bounds,
    // so they are worked out again. It is the last pixel, (49, 39), far outside the rectangle
    // selected above.
    selection->UpdateBounds();
    const std::vector<unsigned char> bytes(selection->GetBits(), selection->GetBits() + 50 * 40);

    // The extension becomes "hnm".
    ASSERT_TRUE(srv->SaveMask(GFileName((dir + "pic.jpg").c_str()), picture.get()));
    // Nothing may be written under the name that was passed in, which could be the picture itself.
    EXPECT_FALSE(GFileName((dir + "pic.jpg").c_str()).FileExists());
    const std::string file = testenv::ReadFile(dir + "pic.hnm");
    ASSERT_EQ(file.size(), 9u + 50 * 40);
    EXPECT_EQ(file.substr(0, 9), Header(50, 40));
    EXPECT_TRUE(
        std::equal(bytes.begin(), bytes.end(), reinterpret_cast<const unsigned char*>(file.data()) + 9));

    std::unique_ptr<BV::Picture> other(RandomPicture(50, 40, 2));
    // Starting from a full selection shows that loading replaces the old bytes and does not merge
    // with them.
    other->GetSelection()->SelectAll();
    ASSERT_TRUE(srv->LoadMask(GFileName((dir + "pic.hnm").c_str()), other.get()));
    const Selection* loaded = other->GetSelection();
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), loaded->GetBits()));
    EXPECT_EQ(loaded->GetBoundingRect(), selection->GetBoundingRect());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LoaderSrvMask, MaskOfAnotherSizeIsClippedToThePicture)
{
    // 100 x 100 with each byte its column (mod 256) + 1.
    std::string body;
    // Values run from 1 to 100, so no byte of the mask is zero and a shifted column or row would
    // show.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            body += char(x + 1);
    ASSERT_TRUE(testenv::WriteFile(dir + "big.hnm", Header(100, 100) + body));
    // Narrower than the mask but taller, so one load covers both cutting off columns and running
    // out of rows.
    std::unique_ptr<BV::Picture> picture(RandomPicture(50, 200, 3));
    picture->GetSelection()->SelectAll();
    ASSERT_TRUE(srv->LoadMask(GFileName((dir + "big.hnm").c_str()), picture.get()));
    const unsigned char* bits = picture->GetSelection()->GetBits();
    bool same = true;
    // Columns 0 to 49 hold 1 to 50 in the first 100 rows. The rows below must be 0 although they
    // were selected before, which is also why the bounds end at 50 x 100.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 50; ++x)
            same = same && bits[y * 50 + x] == (y < 100 ? x + 1 : 0);
    EXPECT_TRUE(same);
    EXPECT_EQ(picture->GetSelection()->GetBoundingRect(), GRect(0, 0, 50, 100));
}

TEST_F(LoaderSrvMask, BadFilesAreRefusedAndTheSelectionKept)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        bool exists;
        std::vector<int> messages;
        LoaderSrv::Reason reason;
    };
    // A file that is not a mask brings two messages, 49491 and then 49490; one that is too short
    // or missing brings only the second. The cut header has 6 of its 9 bytes, and the cut body is
    // one byte short of 10 x 10.
    const std::vector<Case> cases = {
        {"zero-width",
         Header(0, 10) + std::string(10, 'x'),
         true,
         {49491, 49490},
         LoaderSrv::Reason::NotAMask},
        {"magic", Header(2, 2, "HNMX") + "abcd", true, {49491, 49490}, LoaderSrv::Reason::NotAMask},
        {"cut-header", Header(2, 2).substr(0, 6), true, {49490}, LoaderSrv::Reason::MaskTooShort},
        {"cut-body", Header(10, 10) + std::string(99, 'x'), true, {49490}, LoaderSrv::Reason::MaskTooShort},
        // 4 GiB announced, 20 bytes there: refused before any memory is taken for it.
        {"forged",
         Header(65535, 65535) + std::string(20, 'x'),
         true,
         {49490},
         LoaderSrv::Reason::MaskTooShort},
        {"missing", "", false, {49490}, LoaderSrv::Reason::FileError},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        boxes.clear();
        const std::string path = dir + c.name + ".hnm";
        if (c.exists)
        {
            ASSERT_TRUE(testenv::WriteFile(path, c.bytes));
        }
        std::unique_ptr<BV::Picture> picture(RandomPicture(10, 10, 4));
        picture->GetSelection()->SelectRect(0, GRect(1, 1, 4, 4), 0);
        const std::vector<unsigned char> before(picture->GetSelection()->GetBits(),
                                                picture->GetSelection()->GetBits() + 100);
        EXPECT_FALSE(srv->LoadMask(GFileName(path.c_str()), picture.get()));
        EXPECT_EQ(srv->GetLastReason(), c.reason);
        // ASSERT, because the loop below uses the box's index on the expected messages as well.
        ASSERT_EQ(boxes.size(), c.messages.size());
        for (size_t i = 0; i < boxes.size(); ++i)
        {
            EXPECT_EQ(boxes[i].text, LoadRStrGString(c.messages[i]).GetData());
            // The mask 0xF0 picks the icon out of the box's type and leaves its buttons out of the
            // comparison.
            EXPECT_EQ(boxes[i].type & 0xF0, unsigned(MB_ICONERROR));
        }
        EXPECT_TRUE(std::equal(before.begin(), before.end(), picture->GetSelection()->GetBits()));
    }
    boxes.clear();
    // Without a picture the call fails quietly: this file brings two messages above, but none
    // here.
    EXPECT_FALSE(srv->LoadMask(GFileName((dir + "zero-width.hnm").c_str()), nullptr));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LoaderSrvMask, ForgedHugeHeaderTakesNoMemory)
{
    const std::string path = dir + "forged.hnm";
    ASSERT_TRUE(testenv::WriteFile(path, Header(65535, 65535) + std::string(4096, 'x')));
    // With little address space to spare, taking 4 GiB for the mask would fail differently.
    testenv::ForkedChild child(
        [&]
        {
            // Made before the limit is set, so that its memory is already counted in the size read
            // below.
            std::unique_ptr<BV::Picture> picture(RandomPicture(10, 10, 4));
            long pages = 0;
            if (FILE* statm = std::fopen("/proc/self/statm", "r"))
            {
                if (std::fscanf(statm, "%ld", &pages) != 1)
                    pages = 0;
                std::fclose(statm);
            }
            // The first number in statm is the process's whole address space in pages. The limit
            // is that size plus 256 MiB, far less than the 65535 x 65535 bytes the header
            // announces.
            const rlim_t room = rlim_t(pages) * sysconf(_SC_PAGESIZE) + (rlim_t(256) << 20);
            rlimit limit{room, room};
            if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
                return 3;
            if (srv->LoadMask(GFileName(path.c_str()), picture.get()))
                return 4;
            // 1 is the wanted refusal and 2 a refusal for another reason; 3 means the limit could
            // not be set and 4 that the mask was accepted.
            return srv->GetLastReason() == LoaderSrv::Reason::MaskTooShort ? 1 : 2;
        },
        false);
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Result(), 1);
}

TEST_F(LoaderSrvMask, SaveRefusesWhatTheFileCannotHold)
{
    std::unique_ptr<BV::Picture> empty(RandomPicture(8, 8, 5));
    // Nothing has been selected in this picture, and the service gives NoPicture as the reason.
    EXPECT_FALSE(srv->SaveMask(GFileName((dir + "empty.hnm").c_str()), empty.get()));
    EXPECT_EQ(srv->GetLastReason(), LoaderSrv::Reason::NoPicture);
    EXPECT_FALSE(srv->SaveMask(GFileName((dir + "none.hnm").c_str()), nullptr));

    // One pixel wider than the 16-bit header holds.
    std::unique_ptr<BV::Picture> wide(new BV::Picture(GPoint(65536, 1)));
    wide->GetSelection()->SelectAll();
    EXPECT_FALSE(srv->SaveMask(GFileName((dir + "wide.hnm").c_str()), wide.get()));
    EXPECT_EQ(srv->GetLastReason(), LoaderSrv::Reason::MaskTooLarge);
    std::unique_ptr<BV::Picture> widest(new BV::Picture(GPoint(65535, 1)));
    widest->GetSelection()->SelectAll();
    EXPECT_TRUE(srv->SaveMask(GFileName((dir + "widest.hnm").c_str()), widest.get()));
    EXPECT_EQ(testenv::ReadFile(dir + "widest.hnm").substr(0, 9), Header(65535, 1));
    // A refused save must leave no file behind, not even an empty one.
    EXPECT_FALSE(GFileName((dir + "wide.hnm").c_str()).FileExists());
    EXPECT_FALSE(GFileName((dir + "empty.hnm").c_str()).FileExists());
}

TEST_F(LoaderSrvMask, SaveNeverLosesTheOldFile)
{
    std::unique_ptr<BV::Picture> picture(RandomPicture(8, 8, 6));
    picture->GetSelection()->SelectAll();
    const std::string path = dir + "locked.hnm";
    ASSERT_TRUE(testenv::WriteFile(path, "old mask"));
    // Taken to read-only after writing; the save must respect this mode and leave the content
    // alone.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_FALSE(srv->SaveMask(GFileName(path.c_str()), picture.get()));
    EXPECT_EQ(srv->GetLastReason(), LoaderSrv::Reason::ReadOnlyTarget);
    EXPECT_EQ(testenv::ReadFile(path), "old mask");

    // A writable one is replaced whole, keeping its mode.
    const std::string open = dir + "open.hnm";
    ASSERT_TRUE(testenv::WriteFile(open, "old mask"));
    // An unusual mode on purpose: a newly created file would hardly get 0604 by itself, so finding
    // it afterwards shows that it was carried over.
    ASSERT_EQ(chmod(open.c_str(), 0604), 0);
    EXPECT_TRUE(srv->SaveMask(GFileName(open.c_str()), picture.get()));
    // 9 bytes of header and 8 x 8 of mask make 73, with nothing left of the old text.
    EXPECT_EQ(testenv::ReadFile(open).size(), 9u + 64);
    struct stat st;
    ASSERT_EQ(stat(open.c_str(), &st), 0);
    // st_mode also holds the file's type; 07777 keeps the permission bits alone.
    EXPECT_EQ(st.st_mode & 07777, 0604u);
}

TEST_F(LoaderSrvMask, TheCoreReachesTheServiceThroughItsInterface)
{
    Core::SetLoaderSrv(srv.get());
    std::unique_ptr<BV::Picture> picture(RandomPicture(6, 6, 7));
    picture->GetSelection()->SelectRect(0, GRect(0, 0, 3, 3), 0);
    picture->GetSelection()->UpdateBounds();
    LoaderService* service = Core::GetLoaderSrv();
    ASSERT_TRUE(service->SaveMask(GFileName((dir + "core.hnm").c_str()), picture.get()));
    // Cleared in between, so the rectangle found afterwards can only have come from the file.
    picture->GetSelection()->Clear();
    ASSERT_TRUE(service->LoadMask(GFileName((dir + "core.hnm").c_str()), picture.get()));
    EXPECT_EQ(picture->GetSelection()->GetBoundingRect(), GRect(0, 0, 3, 3));
    // The fixture owns the service, so Core must not keep the pointer beyond this test.
    Core::SetLoaderSrv(nullptr);
}

} // namespace
