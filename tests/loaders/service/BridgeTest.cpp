// The program's side of the codec bridge, against a stand-in library that answers by a word in
// the sidecar beside each file: loading and unloading, the three requests, what applying does to
// a picture, buffers and thumbnails, and the sidecar after a save.
#include "Bridge.h"
#include "Core.h"
#include "FormatTestSupport.h"
#include "GImageLoaderPNG.h"
#include "JPX.h"
#include "LayerDeformation.h"
#include "LoaderSrv.h"
#include "Object.h"
#include "Selection.h"
#include "ServiceTestSupport.h"
#include "Thumbnail.h"
#include "globalmem.h"
#include "module.h"

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace service_test;

namespace
{

// The tests drive Bridge, JPX and LoaderSrv against FakeBridge.dll, whose answers depend on the
// text of the .jpx file beside a picture name. BridgeWithFake loads the library, creates the
// service and supplies sidecars and small pictures; LoaderWithFakeBridge also registers the
// service with Core, so that whole loads and saves can run. FakeStats reads counters kept inside
// the library, which show whether a call got that far and with which arguments. Those counters
// belong to the loaded library and not to one bridge, so they are reset wherever a count has to
// start from zero.
struct Stats
{
    // The library fills these through an int32_t pointer, so order, type and number of the fields
    // must match what it writes.
    int32_t instances, attached, detached, deleted, applyCalls, lastApplyInPlace, lastOption, listenerBlocks;
};

// The stand-in's counters, read through a handle of its own on the same library.
class FakeStats
{
  public:
    // Loading a library that is already mapped yields the same module, so this handle sees the
    // counters the bridges change. If the library or the export is missing, m_read stays null and
    // Read does nothing.
    FakeStats() : m_module(LoadLibraryA("FakeBridge.dll"))
    {
        if (m_module)
            m_read = reinterpret_cast<void (*)(int32_t*, bool)>(GetProcAddress(m_module, "FakeBridgeStats"));
        Read(true);
    }
    ~FakeStats()
    {
        if (m_module)
            FreeLibrary(m_module);
    }
    bool Ok() const { return m_read != nullptr; }
    // Returns the counts as they were before a reset, so one call can both check a case and clear
    // the way for the next.
    Stats Read(bool reset = false)
    {
        Stats s{};
        if (m_read)
            m_read(reinterpret_cast<int32_t*>(&s), reset);
        return s;
    }

  private:
    HMODULE m_module;
    // Null means the counters cannot be read; Read then returns zeros, which is why tests check Ok
    // first.
    void (*m_read)(int32_t*, bool) = nullptr;
};

// The common ground of the bridge tests: one loaded bridge, a service with its own settings file
// in the scratch folder, and counters that start at zero.
class BridgeWithFake : public ServiceTest
{
  protected:
    void SetUp() override
    {
        // Must come first, since it prepares the scratch folder whose path is used below.
        ServiceTest::SetUp();
        ASSERT_TRUE(stats.Ok()) << "the stand-in library is missing beside the test program";
        bool ok = false;
        bridge = std::make_unique<Bridge>(ok, "FakeBridge.dll");
        ASSERT_TRUE(ok);
        // Drops what creating the bridge has counted, so a test sees its own calls only.
        stats.Read(true);
        // The loader service whose options the JPX information follows.
        srv = std::make_unique<LoaderSrv>(GFileName((dir + "ImportExport.ini").c_str()));
    }
    void TearDown() override
    {
        // Taken down in reverse order of creation, and both before the base class clears up after
        // the test.
        srv.reset();
        bridge.reset();
        ServiceTest::TearDown();
    }

    // A picture file name in the scratch folder whose sidecar holds the word.
    GFileName FileWith(const std::string& title, const std::string& sidecar)
    {
        // An empty word means no sidecar at all, not an empty one. The picture file itself is not
        // created here; only its name is returned.
        if (!sidecar.empty())
        {
            EXPECT_TRUE(testenv::WriteFile(dir + title + ".jpx", sidecar));
        }
        return GFileName((dir + title + ".png").c_str());
    }

    // 3 x 2 with an object at (1, 1) and a selection of its left column.
    std::unique_ptr<BV::Picture> SmallPicture()
    {
        std::unique_ptr<BV::Picture> picture(RandomPicture(3, 2, 11));
        // Inserted below as layer 1 over the background, layer 0, which is how the tests address
        // the two.
        auto* object = new BV::Object(GPoint(1, 1), GPoint(2, 2), picture.get());
        SetPixels(object, RandomPixels(2, 2, 12));
        EXPECT_TRUE(picture->InsertLayer(object, -1));
        picture->GetSelection()->SelectRect(0, GRect(0, 0, 1, 2), 0);
        // The bounding rectangle is kept apart from the selection's bytes and is brought up to
        // date here, as tests compare it later.
        picture->GetSelection()->UpdateBounds();
        return picture;
    }

    // Declared first and so destroyed last: its own handle keeps the library and its counters
    // loaded while the bridge goes away.
    FakeStats stats;
    std::unique_ptr<Bridge> bridge;
    std::unique_ptr<LoaderSrv> srv;
};

// Rows are packed without padding at four bytes per pixel: in a picture 3 wide, (2, 1) starts at
// byte (1 * 3 + 2) * 4 = 20. Copying the bytes avoids reading a uint32_t through a char buffer.
uint32_t PixelAt(const std::vector<unsigned char>& bytes, int width, int x, int y)
{
    uint32_t value;
    std::memcpy(&value, bytes.data() + (size_t(y) * width + x) * 4, 4);
    return value;
}

TEST(BridgeLibrary, MissingLibraryIsNotOk)
{
    // Starts as true so that the constructor has to write the failure.
    bool ok = true;
    {
        Bridge bridge(ok, "NoSuchBridge.dll");
        EXPECT_FALSE(ok);
        EXPECT_EQ(Bridge::GetInstance(), nullptr);
        bool flag = true;
        // The object exists although loading failed, and its requests must still be callable: they
        // return false and leave the output as it was.
        EXPECT_FALSE(bridge.HasJpxInfo(GFileName("/tmp/a.png"), flag));
        EXPECT_TRUE(flag);
    }
    // A library that is there but has no bridge in it.
    ok = true;
    // Here the library loads but lacks the functions; the outcome has to be the same, with no
    // instance registered.
    Bridge noExports(ok, "NoBridge.dll");
    EXPECT_FALSE(ok);
    EXPECT_EQ(Bridge::GetInstance(), nullptr);
}

TEST(BridgeLibrary, OnlyTheProgramsFolderIsLookedIn)
{
    // A bridge library in the current folder is not the program's: the one beside the program is
    // loaded, and the other is never mapped.
    const std::string folder = testenv::MakeScratchDir("cwd");
    const std::string fake = testenv::ReadFile(win32::ProgramDir() + "/libFakeBridge.so");
    ASSERT_FALSE(fake.empty());
    ASSERT_TRUE(testenv::WriteFile(folder + "libBridge.so", fake));
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // From here to the second chdir no check may leave the test, or later tests would run in the
    // scratch folder.
    ASSERT_EQ(chdir(folder.c_str()), 0);
    bool ok = false;
    std::string maps;
    {
        Bridge bridge(ok);
        // Read while the bridge is alive, because the library may be unmapped once it is
        // destroyed.
        maps = testenv::ReadFile("/proc/self/maps");
    }
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_TRUE(ok) << "the program's own library";
    // The system lists mapped files by path, so these two lines prove which of the two equally
    // named libraries was loaded.
    EXPECT_NE(maps.find(win32::ProgramDir() + "/libBridge.so"), std::string::npos);
    EXPECT_EQ(maps.find(folder + "libBridge.so"), std::string::npos);
}

// A second bridge works beside the first but does not take its place as the instance, and each one
// attaches, detaches and deletes an instance in the library.
TEST(BridgeLibrary, LivesAsTheOneInstanceAndCleansUp)
{
    FakeStats stats;
    ASSERT_TRUE(stats.Ok());
    {
        bool ok = false;
        Bridge first(ok, "FakeBridge.dll");
        ASSERT_TRUE(ok);
        EXPECT_EQ(Bridge::GetInstance(), &first);
        {
            bool again = false;
            Bridge second(again, "FakeBridge.dll");
            EXPECT_TRUE(again);
            EXPECT_EQ(Bridge::GetInstance(), &first);
        }
        // The end of the second bridge must not clear a pointer that belongs to the first.
        EXPECT_EQ(Bridge::GetInstance(), &first);
        // Two created and attached, and only the second, already gone, detached and deleted.
        const Stats s = stats.Read();
        EXPECT_EQ(s.instances, 2);
        EXPECT_EQ(s.attached, 2);
        EXPECT_EQ(s.detached, 1);
        EXPECT_EQ(s.deleted, 1);
    }
    EXPECT_EQ(Bridge::GetInstance(), nullptr);
    // Still readable after both bridges have gone, because stats holds the library loaded.
    const Stats s = stats.Read();
    EXPECT_EQ(s.detached, 2);
    EXPECT_EQ(s.deleted, 2);
}

TEST_F(BridgeWithFake, RequestsAnswerByTheLibrary)
{
    bool flag = true;
    // The return value says whether the question was answered, the flag what the answer is: a
    // missing sidecar is a successful "no".
    EXPECT_TRUE(bridge->HasJpxInfo(FileWith("none", ""), flag));
    EXPECT_FALSE(flag);
    EXPECT_TRUE(bridge->HasJpxInfo(FileWith("turn", "rotate"), flag));
    EXPECT_TRUE(flag);
    // Set to true again so that a failed request writing false would show.
    flag = true;
    EXPECT_FALSE(bridge->HasJpxInfo(FileWith("broken", "fail"), flag));
    EXPECT_TRUE(flag);

    // The size goes in as the picture's own and comes out as the size after applying: 100 x 200
    // turned is 200 x 100.
    GPoint size(100, 200);
    EXPECT_TRUE(bridge->GetJpxSize(FileWith("turn", "rotate"), size));
    EXPECT_EQ(size, GPoint(200, 100));
    size = GPoint(100, 200);
    EXPECT_FALSE(bridge->GetJpxSize(FileWith("broken", "fail"), size));
    EXPECT_EQ(size, GPoint(100, 200));
    // This false differs from the one above: the library did answer, and its 0 x 7 is in size
    // although it is unusable. Callers must go by the return value, not by an unchanged size.
    EXPECT_FALSE(bridge->GetJpxSize(FileWith("empty", "answer 0 7"), size));
    EXPECT_EQ(size, GPoint(0, 7));
}

TEST_F(BridgeWithFake, QuarterTurnResizesTheSelectionAndKeepsObjectsInPlace)
{
    std::unique_ptr<BV::Picture> picture = SmallPicture();
    // Copied before the call, because applying changes the picture itself.
    const std::vector<unsigned char> before = PixelsOf(picture->GetLayer(0));
    const std::vector<unsigned char> object = PixelsOf(picture->GetLayer(1));
    bool applied = false;
    EXPECT_TRUE(bridge->ApplyJpx(FileWith("turn", "rotate"), 1, picture.get(), &applied));
    EXPECT_TRUE(applied);
    ASSERT_EQ(picture->GetSize(), GPoint(2, 3));
    const std::vector<unsigned char> after = PixelsOf(picture->GetLayer(0));
    // A clockwise quarter turn takes (x, y) to (1 - y, x): the top left pixel (0, 0) goes to (1,
    // 0), and the bottom right one (2, 1) to (0, 2).
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(PixelAt(after, 2, 1 - y, x), PixelAt(before, 3, x, y)) << x << "," << y;
    // A canvas change for the rest: the selection has the new size, its bytes from the top-left
    // corner; the object stays where and as it was.
    const Selection* selection = picture->GetSelection();
    ASSERT_EQ(selection->GetSize(), GPoint(2, 3));
    const unsigned char* bits = selection->GetBits();
    // The old rows were 255 0 0 and 255 0 0. Cut to two columns they give 255 0 twice, and the
    // added third row is 0 0; a turned selection would look different.
    EXPECT_EQ(std::vector<unsigned char>(bits, bits + 6), (std::vector<unsigned char>{255, 0, 255, 0, 0, 0}));
    EXPECT_EQ(selection->GetBoundingRect(), GRect(0, 0, 1, 2));
    EXPECT_EQ(picture->GetLayer(1)->GetPosition(), GPoint(1, 1));
    EXPECT_TRUE(PixelsOf(picture->GetLayer(1)) == object);
    // The background's deformation follows its new size.
    EXPECT_EQ(picture->GetLayer(0)->GetDeformation().GetBounds(), GRect(0, 0, 2, 3));
    const Stats s = stats.Read();
    EXPECT_EQ(s.applyCalls, 1);
    // A changed size needs a separate target, so the library is not given the same buffer for
    // input and output.
    EXPECT_EQ(s.lastApplyInPlace, 0);
    EXPECT_EQ(s.lastOption, 1);
    EXPECT_EQ(s.listenerBlocks, 1);
}

TEST_F(BridgeWithFake, SameSizeWorksInPlace)
{
    std::unique_ptr<BV::Picture> picture = SmallPicture();
    const std::vector<unsigned char> before = PixelsOf(picture->GetLayer(0));
    // The address is compared after the call, to show that the layer keeps its pixel buffer when
    // the size stays the same.
    const unsigned char* bits = picture->GetLayer(0)->GetPixels()->GetBits();
    EXPECT_TRUE(bridge->ApplyJpx(FileWith("invert", "same"), 0, picture.get()));
    EXPECT_EQ(picture->GetLayer(0)->GetPixels()->GetBits(), bits);
    const std::vector<unsigned char> after = PixelsOf(picture->GetLayer(0));
    EXPECT_EQ(after[0], static_cast<unsigned char>(~before[0]));
    EXPECT_EQ(picture->GetSelection()->GetBoundingRect(), GRect(0, 0, 1, 2));
    const Stats s = stats.Read();
    EXPECT_EQ(s.lastApplyInPlace, 1);
    EXPECT_EQ(s.lastOption, 0);
}

TEST_F(BridgeWithFake, UntrustworthyAnswersLeaveThePictureAlone)
{
    struct Case
    {
        const char* title;
        const char* sidecar;
        // Whether the answer gets past the program's own checks, so that the library is asked to
        // apply it.
        bool reachesLibrary;
    };
    // -3 times -4 is 12, and 70000 times 70000 wraps to 605032704 in 32 bits, so a test of the
    // product alone would take both for usable sizes.
    const Case cases[] = {
        {"negative", "answer -3 -4", false},       // a positive product of two negatives
        {"overflow", "answer 70000 70000", false}, // beyond the program's limit, wraps in 32 bits
        {"wraps", "answer 65536 65536", false},    // the product is 0 in 32 bits
        {"tall", "answer 1 300000", false},
        {"zero", "answer 0 5", false},
        {"broken", "fail", false},
        {"none", "", false},
        {"refused", "answer 4 4", true}, // the library then fails the apply itself
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        std::unique_ptr<BV::Picture> picture = SmallPicture();
        const std::vector<unsigned char> before = PixelsOf(picture->GetLayer(0));
        bool applied = true;
        // Unusable information is not an error: the call returns true, and only applied, preset to
        // true here, tells that nothing was done.
        EXPECT_TRUE(bridge->ApplyJpx(FileWith(c.title, c.sidecar), 1, picture.get(), &applied));
        EXPECT_FALSE(applied);
        EXPECT_EQ(picture->GetSize(), GPoint(3, 2));
        EXPECT_EQ(picture->GetSelection()->GetSize(), GPoint(3, 2));
        EXPECT_TRUE(PixelsOf(picture->GetLayer(0)) == before);
        // Reading with a reset keeps the cases apart, as each gets a count of its own.
        EXPECT_EQ(stats.Read(true).applyCalls, c.reachesLibrary ? 1 : 0);
    }
}

TEST_F(BridgeWithFake, JpxAppliesWithTheDescriptionFlag)
{
    std::unique_ptr<BV::Picture> picture = SmallPicture();
    srv->GetSettings().jpxImportDescription = false;
    JPX none(FileWith("plain", ""), *srv);
    EXPECT_FALSE(none.HasInfo());
    // Nothing to apply counts as success; WasApplied is what separates it from a real change, and
    // the library is not called.
    EXPECT_TRUE(none.Apply(picture.get()));
    EXPECT_FALSE(none.WasApplied());
    EXPECT_EQ(stats.Read().applyCalls, 0);

    JPX turn(FileWith("turn", "rotate"), *srv);
    EXPECT_TRUE(turn.HasInfo());
    GPoint size(10, 20);
    EXPECT_TRUE(turn.GetSize(size));
    EXPECT_EQ(size, GPoint(20, 10));
    EXPECT_TRUE(turn.Apply(picture.get()));
    EXPECT_TRUE(turn.WasApplied());
    EXPECT_EQ(picture->GetSize(), GPoint(2, 3));
    EXPECT_EQ(stats.Read().lastOption, 0);
    // Changed after turn was created and still followed, so the setting is read on each Apply and
    // not kept from the constructor.
    srv->GetSettings().jpxImportDescription = true;
    EXPECT_TRUE(turn.Apply(picture.get()));
    EXPECT_EQ(stats.Read().lastOption, 1);
}

TEST_F(BridgeWithFake, ApplyToBufferKeepsOrReplacesTheBuffer)
{
    // Allocated with GlobalAlloc because ApplyToBuffer may put another buffer in its place, and
    // the test releases whichever it ends up with through GlobalFree.
    auto newBuffer = [](const GPoint& size, unsigned seed)
    {
        auto* buffer = static_cast<unsigned char*>(GlobalAlloc(GPTR, size_t(size.x) * size.y * 4));
        const std::vector<unsigned char> bytes = RandomPixels(size.x, size.y, seed);
        std::memcpy(buffer, bytes.data(), bytes.size());
        return buffer;
    };
    // Same pixel count: the same buffer, the new size.
    GPoint size(100, 200);
    unsigned char* buffer = newBuffer(size, 1);
    const std::vector<unsigned char> original(buffer, buffer + 100 * 200 * 4);
    unsigned char* const first = buffer;
    EXPECT_TRUE(JPX(FileWith("turn", "rotate"), *srv).ApplyToBuffer(size, buffer));
    // 100 x 200 and 200 x 100 are both 20000 pixels, so the result fits the old buffer and the
    // caller's pointer stays valid.
    EXPECT_EQ(buffer, first);
    EXPECT_EQ(size, GPoint(200, 100));
    const std::vector<unsigned char> turned(buffer, buffer + 200 * 100 * 4);
    // The first pixel of the upright picture ends up at the right end of the first row.
    EXPECT_EQ(PixelAt(turned, 200, 199, 0), PixelAt(original, 100, 0, 0));

    // Another pixel count: a new buffer of the result.
    EXPECT_TRUE(JPX(FileWith("square", "size 150 150"), *srv).ApplyToBuffer(size, buffer));
    // 150 x 150 is 22500 pixels and no longer matches the 20000. Both size and buffer are passed
    // by reference, and the earlier pointer must not be used from here on.
    EXPECT_EQ(size, GPoint(150, 150));
    ASSERT_NE(buffer, nullptr);
    const std::vector<unsigned char> square(buffer, buffer + 150 * 150 * 4);
    EXPECT_EQ(PixelAt(square, 150, 149, 99), PixelAt(turned, 200, 149, 99));
    EXPECT_EQ(PixelAt(square, 150, 0, 100), 0x11111111u);

    // Without information nothing changes.
    const std::vector<unsigned char> kept(buffer, buffer + 150 * 150 * 4);
    unsigned char* const same = buffer;
    EXPECT_TRUE(JPX(FileWith("plain", ""), *srv).ApplyToBuffer(size, buffer));
    EXPECT_EQ(buffer, same);
    EXPECT_EQ(size, GPoint(150, 150));
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), buffer));
    GlobalFree(buffer);
}

TEST(JpxCopyPixels, CommonTopLeftBlockRowByRow)
{
    // The source is numbered 1 to 16 so that each value tells its place; the target is prefilled
    // so that a pixel left out would show.
    std::vector<uint32_t> source(16), target(6, 0xAAAAAAAA);
    for (uint32_t i = 0; i < 16; ++i)
        source[i] = i + 1;
    JPX::CopyPixels(reinterpret_cast<unsigned char*>(target.data()), GPoint(2, 3),
                    reinterpret_cast<const unsigned char*>(source.data()), GPoint(4, 4));
    // Two pixels from each of the first three rows. Rows start at 1, 5 and 9 because the source
    // advances by its own width of 4, not the target's 2.
    EXPECT_EQ(target, (std::vector<uint32_t>{1, 2, 5, 6, 9, 10}));
    std::vector<uint32_t> wide(12, 0);
    // The other way round, a narrow source leaves the two right columns of each row as they were.
    JPX::CopyPixels(reinterpret_cast<unsigned char*>(wide.data()), GPoint(4, 3),
                    reinterpret_cast<const unsigned char*>(target.data()), GPoint(2, 3));
    EXPECT_EQ(wide, (std::vector<uint32_t>{1, 2, 0, 0, 5, 6, 0, 0, 9, 10, 0, 0}));
}

class LoaderWithFakeBridge : public BridgeWithFake
{
  protected:
    void SetUp() override
    {
        BridgeWithFake::SetUp();
        // Core gets a plain pointer, so the service has to exist by now.
        Core::SetLoaderSrv(srv.get());
    }
    void TearDown() override
    {
        // Withdrawn before the base class destroys the service, or Core would keep a dangling
        // pointer.
        Core::SetLoaderSrv(nullptr);
        BridgeWithFake::TearDown();
    }

    // The seed is fixed at 21, so a test can produce the same pixels again for comparison without
    // decoding the file.
    std::string WritePng(const std::string& title, int width, int height)
    {
        const std::string path = dir + title + ".png";
        std::vector<fmt_test::Layer> layers{
            fmt_test::MakeLayer(width, height, RandomPixels(width, height, 21))};
        EXPECT_EQ(fmt_test::EncodeFile(path, ImageFormatPNG, layers), 0);
        return path;
    }

    // The loaded picture arrives as a raw pointer and is owned by the caller from then on. Loading
    // has to succeed even when its sidecar cannot be applied.
    std::unique_ptr<BV::Picture> Open(const std::string& path)
    {
        BV::Picture* loaded = nullptr;
        EXPECT_EQ(srv->Load(GFileName(path.c_str()), loaded, 0, false, false, nullptr), 0);
        return std::unique_ptr<BV::Picture>(loaded);
    }
};

TEST_F(LoaderWithFakeBridge, LoadAppliesTheInformationWhenSwitchedOn)
{
    const std::string path = WritePng("photo", 6, 4);
    FileWith("photo", "rotate");
    srv->GetSettings().applyJPX = false;
    std::unique_ptr<BV::Picture> plain = Open(path);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->GetSize(), GPoint(6, 4));
    // With the setting off the sidecar is not even attached to the picture.
    EXPECT_EQ(plain->GetJPX(), nullptr);

    srv->GetSettings().applyJPX = true;
    std::unique_ptr<BV::Picture> turned = Open(path);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->GetSize(), GPoint(4, 6));
    EXPECT_EQ(turned->GetSelection()->GetSize(), GPoint(4, 6));
    ASSERT_NE(turned->GetJPX(), nullptr);
    EXPECT_EQ(turned->GetJPX()->GetFileName(), GString(path.c_str()));
    // Turning the pixels during the load is not an edit by the user, so the picture must not count
    // as changed.
    EXPECT_FALSE(turned->IsModified());
}

TEST_F(LoaderWithFakeBridge, SaveDeletesOnlyTheSidecarItsPictureShows)
{
    srv->GetSettings().applyJPX = true;
    const std::string photo = WritePng("photo", 6, 4);
    FileWith("photo", "rotate");
    std::unique_ptr<BV::Picture> picture = Open(photo);
    ASSERT_TRUE(picture);

    // Saved as another file whose own sidecar is there: that sidecar stays, and so does ours.
    const std::string other = WritePng("other", 3, 3);
    FileWith("other", "same");
    // The picture carries the information of photo.jpx, so a sidecar that belongs to another title
    // is not its to delete.
    ASSERT_EQ(srv->Save(GFileName(other.c_str()), picture.get(), ImageFormatPNG, nullptr, true, false), 0);
    EXPECT_TRUE(GFileName((dir + "other.jpx").c_str()).FileExists());
    EXPECT_TRUE(GFileName((dir + "photo.jpx").c_str()).FileExists());

    // The setting off: nothing is deleted.
    srv->GetSettings().applyJPX = false;
    ASSERT_EQ(srv->Save(GFileName(photo.c_str()), picture.get(), ImageFormatPNG, nullptr, true, true), 0);
    EXPECT_TRUE(GFileName((dir + "photo.jpx").c_str()).FileExists());

    // Over its own file: its information is in the pixels now, the sidecar goes (and only it).
    srv->GetSettings().applyJPX = true;
    ASSERT_EQ(srv->Save(GFileName(photo.c_str()), picture.get(), ImageFormatPNG, nullptr, true, true), 0);
    EXPECT_FALSE(GFileName((dir + "photo.jpx").c_str()).FileExists());
    EXPECT_TRUE(GFileName((dir + "other.jpx").c_str()).FileExists());
    // The same title in another format shares the sidecar name: "<title>.jpx" is kept as such.
    FileWith("photo", "rotate");
    // The sidecar had to be written anew after the last save removed it. photo.bmp leads to the
    // same photo.jpx, so this save deletes it as well.
    ASSERT_EQ(srv->Save(GFileName((dir + "photo.bmp").c_str()), picture.get(), 1, nullptr, true, true), 0);
    EXPECT_FALSE(GFileName((dir + "photo.jpx").c_str()).FileExists());

    // A picture opened without the information applied keeps the sidecar beside its file.
    const std::string raw = WritePng("raw", 5, 5);
    FileWith("raw", "fail");
    // The word "fail" lets the picture open with nothing applied. Its sidecar still holds
    // something the pixels do not, so saving must leave it.
    std::unique_ptr<BV::Picture> unapplied = Open(raw);
    ASSERT_TRUE(unapplied);
    ASSERT_EQ(srv->Save(GFileName(raw.c_str()), unapplied.get(), ImageFormatPNG, nullptr, true, true), 0);
    EXPECT_TRUE(GFileName((dir + "raw.jpx").c_str()).FileExists());
}

TEST_F(LoaderWithFakeBridge, ThumbnailWithTheInformationApplied)
{
    const std::string path = WritePng("thumb", 40, 20);
    FileWith("thumb", "rotate");
    // Same size and seed as in WritePng, hence the pixels of the file before the turn.
    const std::vector<unsigned char> original = RandomPixels(40, 20, 21);
    Thumbnail record;
    // The record has to describe the file first; ApplyToThumbnail then changes the preview size in
    // it.
    ASSERT_TRUE(srv->ReadImageInfo(GFileName(path.c_str()), record, false, GPoint(0, 0), nullptr));
    // The 0x55 bytes mark what has not been written, so drawing outside the thumbnail would show.
    std::vector<unsigned char> box(170 * 170 * 4, 0x55);

    srv->GetSettings().applyJPX = false;
    EXPECT_FALSE(JPX(GFileName(path.c_str()), *srv).ApplyToThumbnail(GPoint(170, 170), box.data(), record));
    EXPECT_EQ(stats.Read().applyCalls, 0);

    srv->GetSettings().applyJPX = true;
    ASSERT_TRUE(JPX(GFileName(path.c_str()), *srv).ApplyToThumbnail(GPoint(170, 170), box.data(), record));
    // Never enlarged: the picture itself, turned.
    EXPECT_EQ(record.previewWidth, 20);
    EXPECT_EQ(record.previewHeight, 40);
    // The turn takes (x, y) to (19 - y, x), and rows in the box are 170 pixels apart whatever the
    // thumbnail's width. A sample of pixels is compared, and the mask leaves the fourth byte out.
    for (int y = 0; y < 20; y += 7)
        for (int x = 0; x < 40; x += 9)
            EXPECT_EQ(PixelAt(box, 170, 19 - y, x) & 0xFFFFFF, PixelAt(original, 40, x, y) & 0xFFFFFF);
    // Column 20 is the first to the right of the thumbnail and must still hold the marker.
    EXPECT_EQ(PixelAt(box, 170, 20, 0), 0x55555555u);

    const std::string plain = WritePng("plainthumb", 40, 20);
    // With the setting on but no sidecar the answer is false too, so the caller has to draw the
    // ordinary thumbnail.
    EXPECT_FALSE(JPX(GFileName(plain.c_str()), *srv).ApplyToThumbnail(GPoint(170, 170), box.data(), record));
}

} // namespace
