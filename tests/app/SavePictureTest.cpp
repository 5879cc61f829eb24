// Saving pictures from the main window: the overwrite-or-copy question and its remembered answer,
// the copy's name, and the kinds written flattened, which flatten a copy so that the open picture
// keeps its layers whether the save succeeds or fails. Failing saves are made with read-only
// targets, which the loader service refuses for every user.
#include "SavePicture.h"
#include "FileCommands.h"

#include "GImageLoaderJPG.h"
#include "GImageLoaderPNG.h"
#include "GIniFile.h"
#include "GcButton.h"
#include "GcMessageDlg.h"
#include "JpegWizardPreviewBox.h"
#include "Layer.h"
#include "MainFormFilesFixture.h"
#include "Object.h"
#include "OracleTools.h"
#include "PeerProcess.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "RecentFiles.h"
#include "TBitmap.h"
#include "TImage.h"
#include "TJPEGWizard.h"
#include "TLabel.h"
#include "TPreviewBoxEx3.h"
#include "TStaticText.h"
#include "dialogs/filedialog.h"
#include "scripted.h"
#include "windows.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace
{

// Colours without alpha: the builders below add 0xFF000000 for opaque pixels, and most checks mask
// a read pixel with 0xFFFFFF before comparing.
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;

// Columns left of split are red and the rest blue: width 64 with split 32 gives red in columns 0
// to 31 and blue in 32 to 63. The result is a raw pointer for the caller to pass on.
BV::Picture* TwoColourPicture(int width, int height, int split)
{
    auto* picture = new BV::Picture(GPoint(width, height));
    PixMapARGB32* pixels = picture->GetLayer(0)->GetPixels();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            *pixels->GetPixelPtr(x, y) = 0xFF000000u | (x < split ? kRed : kBlue);
    return picture;
}

// A layout picture handed over by the sibling program: written flattened, with its alpha.
class LayoutPicture : public BV::Picture
{
  public:
    using BV::Picture::Picture;
    // The kind is the one thing that differs from a plain picture, so a different outcome in these
    // tests comes from how the save code treats this kind.
    unsigned char GetKind() const override { return kPictureKindLayoutAlpha; }
};

// A red picture with a green object at (4, 4), 6 x 6.
template <class P> P* PictureWithObject(int width, int height)
{
    // P chooses the kind: a plain BV::Picture for the web tests, LayoutPicture where the flattened
    // kind matters.
    auto* picture = new P(GPoint(width, height));
    PixMapARGB32* pixels = picture->GetLayer(0)->GetPixels();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            *pixels->GetPixelPtr(x, y) = 0xFF000000u | kRed;
    // The object covers picture pixels 4 to 9 in both directions, and its own pixels count from 0,
    // so its (0, 0) lies on (4, 4) of the picture. Later checks use (6, 6) as a point inside it
    // and (1, 1) as one outside.
    auto* object = new BV::Object(GPoint(4, 4), GPoint(6, 6), picture);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            *object->GetPixels()->GetPixelPtr(x, y) = 0xFF000000u | kGreen;
    // Index 1 puts the object above the background, which makes two layers. EXPECT is used because
    // ASSERT cannot stand in a function that returns a value.
    EXPECT_TRUE(picture->InsertLayer(object, 1));
    return picture;
}

// Returns a std::string of its own, so that comparisons go by text and the value outlasts a later
// renaming of the picture.
std::string Name(const BV::Picture* picture)
{
    return picture->GetFileName().GetData();
}

class SavePictureTest : public apptest::MainFormFilesFixture
{
  protected:
    // Presses the question's button of the answer; fails when the dialog is not the question.
    std::function<void(TCustomForm*)> Answer(int answer)
    {
        // The returned script runs later, while the dialog is up, and holds this fixture's
        // pointer, so it must be run before the test ends.
        return [this, answer](TCustomForm* form)
        {
            auto* question = dynamic_cast<GcMessageDlg*>(form);
            ASSERT_NE(question, nullptr);
            // Id and captions are recorded for the test to check after the dialog has closed. They
            // add up over several questions in one test unless the test clears them.
            m_questionIds.push_back(question->GetMessageId());
            for (const auto& button : question->GetButtons())
            {
                m_buttonCaptions.push_back(button->GetButtonCaption().GetData());
                // The button is found by its flag, not by its caption. When no button carries the
                // answer, nothing is clicked.
                if (static_cast<int>(button->GetFlags()) == answer)
                    ClickCentre(question, button->GetBoundsRect());
            }
        };
    }
    static void Remember(int answer)
    {
        // The ini object is released when this helper returns, so it is no longer open here when
        // the test goes on to save.
        std::unique_ptr<GIniFile> ini(OpenUserIni());
        ASSERT_TRUE(ini);
        ASSERT_TRUE(ini->WriteInt("MessageDlgResult", "1", answer));
    }
    // Saves the active picture with the Save command while the script answers what shows.
    int SaveCommand(const std::function<void(TCustomForm*)>& script)
    {
        // Returns how many dialogs showed: 1 when the question was asked, 0 when the save went
        // through without it. Message boxes are not in this count; their texts are found in
        // m_boxes.
        return WhileModal([this] { m_form->Files().FileSaveItemClick(nullptr); }, script);
    }
    BV::Picture* Load(const std::string& path)
    {
        // Starts as null so that a failed load can be told by the caller, which checks the pointer
        // with ASSERT. The caller owns the picture and puts it in a unique_ptr.
        BV::Picture* picture = nullptr;
        EXPECT_EQ(m_loader->Load(GFileName(path.c_str()), picture, 0, false, false, nullptr),
                  LoaderSrv::ResultOk);
        return picture;
    }

    // Empty at the start of a test, since gtest builds a new fixture object for each one.
    std::vector<int> m_questionIds;
    std::vector<std::string> m_buttonCaptions;
};

TEST_F(SavePictureTest, TheCopyNameFollowsTheTitle)
{
    struct Case
    {
        const char* name;
        const char* copy;
    };
    // "_copy" goes before the last dot of the title, so x.tar.gz becomes x.tar_copy.gz, and at the
    // end when the title has no dot; the dot in the folder /p.d does not count. A title that
    // already ends in "_copy" stays as it is. That match is case-sensitive, so beach_Copy.JPG
    // still gets the suffix.
    for (const Case& c :
         {Case{"/p/beach.jpg", "/p/beach_copy.jpg"}, Case{"/p/beach_copy.jpg", "/p/beach_copy.jpg"},
          Case{"/p/beach_Copy.JPG", "/p/beach_Copy_copy.JPG"}, Case{"/p.d/readme", "/p.d/readme_copy"},
          Case{"/p/x.tar.gz", "/p/x.tar_copy.gz"}, Case{"Unnamed1", "Unnamed1_copy"}})
        EXPECT_STREQ(CopyFileName(GFileName(c.name)).GetData(), c.copy) << c.name;
}

TEST_F(SavePictureTest, CreateCopyWritesTheCopyAndTheWindowTakesItsName)
{
    // The copy is examined with an outside program, so the check of its format and size does not
    // rest on the loader under test.
    REQUIRE_TOOLS("identify");
    const std::string beach = Write("beach.jpg", TwoColourPicture(64, 48, 32), ImageFormatJPG);
    const std::string original = testenv::ReadFile(beach);
    TPicFrame* frame = m_form->Files().OpenFile(GFileName(beach.c_str()));
    ASSERT_NE(frame, nullptr);

    // No is the flag behind the "Create copy" button.
    EXPECT_EQ(SaveCommand(Answer(GcMessageDlg::No)), 1);
    EXPECT_EQ(m_questionIds, std::vector<int>{kOverwriteQuestionId});
    EXPECT_EQ(m_buttonCaptions, (std::vector<std::string>{"Overwrite", "Create copy", "Cancel"}));
    const std::string copy = m_dir + "beach_copy.jpg";
    int status = 0;
    EXPECT_EQ(testenv::RunCommand("identify -format '%m %wx%h' '" + copy + "'", &status), "JPEG 64x48");
    EXPECT_EQ(status, 0);
    // The answer was to make a copy, so the original must keep its exact bytes while the open
    // picture moves on to the new name.
    EXPECT_EQ(testenv::ReadFile(beach), original);
    EXPECT_EQ(Name(frame->GetPicture()), copy);
    EXPECT_EQ(frame->GetPicture()->GetFormatId(), ImageFormatJPG);
    // rfind with position 0 is a starts-with test: it gives 0 when the caption begins with the
    // copy's path and a comma, and npos otherwise.
    EXPECT_EQ(std::string(frame->GetCaption().GetData()).rfind(copy + ",", 0), 0u)
        << frame->GetCaption().GetData();
    EXPECT_TRUE(m_boxes.empty());

    // Now named as a copy: saved again without a question, over the copy.
    std::filesystem::remove(copy);
    // The copy was removed first, so finding it again proves that this second save wrote it. A
    // question would have raised the count to 1.
    EXPECT_EQ(SaveCommand(Answer(GcMessageDlg::No)), 0);
    EXPECT_TRUE(std::filesystem::exists(copy));
    EXPECT_FALSE(std::filesystem::exists(m_dir + "beach_copy_copy.jpg"));
}

TEST_F(SavePictureTest, TheRememberedAnswerIsTakenWithoutAsking)
{
    const std::string beach = Write("beach.jpg", TwoColourPicture(64, 48, 32), ImageFormatJPG);
    const std::string original = testenv::ReadFile(beach);
    TPicFrame* frame = m_form->Files().OpenFile(GFileName(beach.c_str()));
    ASSERT_NE(frame, nullptr);

    Remember(GcMessageDlg::No);
    // The script would press Cancel, the opposite of the remembered answer. If the question did
    // show, both the count and the missing copy would tell.
    EXPECT_EQ(SaveCommand(Answer(GcMessageDlg::Cancel)), 0);
    EXPECT_TRUE(std::filesystem::exists(m_dir + "beach_copy.jpg"));
    EXPECT_EQ(Name(frame->GetPicture()), m_dir + "beach_copy.jpg");
    EXPECT_EQ(testenv::ReadFile(beach), original);

    // "Overwrite" remembered: the original is written again.
    frame->GetPicture()->SetFileName(beach.c_str());
    *frame->GetPicture()->GetLayer(0)->GetPixels()->GetPixelPtr(0, 0) = 0xFF00FF00u;
    // The name was set back because the first save left the picture named beach_copy.jpg, and such
    // a name is saved without consulting the answer. The pixel was changed so that the rewritten
    // file differs from the original.
    Remember(GcMessageDlg::Yes);
    EXPECT_EQ(SaveCommand(Answer(GcMessageDlg::Cancel)), 0);
    EXPECT_NE(testenv::ReadFile(beach), original);
    EXPECT_EQ(Name(frame->GetPicture()), beach);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(SavePictureTest, CancelWritesNothingAndKeepsTheName)
{
    const std::string beach = Write("beach.png", TwoColourPicture(20, 10, 5), ImageFormatPNG);
    const std::string original = testenv::ReadFile(beach);
    // The function behind the command is called directly in this test, because its result code is
    // what has to be seen.
    BV::Picture* picture = m_form->Files().OpenFile(GFileName(beach.c_str()))->GetPicture();
    unsigned char result = 0xFF;
    EXPECT_EQ(WhileModal([&] { result = SavePictureInPlace(*m_form, picture, kSaveAsk); },
                         Answer(GcMessageDlg::Cancel)),
              1);
    EXPECT_EQ(result, kSaveCancelled);
    EXPECT_FALSE(std::filesystem::exists(m_dir + "beach_copy.png"));
    EXPECT_EQ(testenv::ReadFile(beach), original);
    EXPECT_EQ(Name(picture), beach);
    EXPECT_TRUE(m_boxes.empty());

    // Saving as a copy asks nothing.
    EXPECT_EQ(WhileModal([&] { result = SavePictureInPlace(*m_form, picture, kSaveAsCopy); },
                         Answer(GcMessageDlg::Cancel)),
              0);
    // The same picture, just cancelled, can still be saved: a cancel leaves no state that blocks
    // the next call.
    EXPECT_EQ(result, kSaveDone);
    EXPECT_EQ(Name(picture), m_dir + "beach_copy.png");
}

TEST_F(SavePictureTest, ACopyThatCannotBeWrittenLeavesThePictureItsName)
{
    const std::string beach = Write("beach.png", TwoColourPicture(20, 10, 5), ImageFormatPNG);
    const std::string blocker = Write("beach_copy.png", TwoColourPicture(3, 3, 1), ImageFormatPNG);
    // The 3 x 3 blocker stands where the 20 x 10 copy would go; its bytes are kept to show that
    // the refused save did not touch it.
    const std::string blockerBytes = testenv::ReadFile(blocker);
    ASSERT_EQ(chmod(blocker.c_str(), 0444), 0);
    TPicFrame* frame = m_form->Files().OpenFile(GFileName(beach.c_str()));
    ASSERT_NE(frame, nullptr);
    // Taken before the save, because the caption starts with the picture's path and would change
    // if the new name were set ahead of a successful write.
    const std::string caption = frame->GetCaption().GetData();

    // One dialog, the question. The error that follows is a message box and is checked through
    // m_boxes.
    EXPECT_EQ(SaveCommand(Answer(GcMessageDlg::No)), 1);
    EXPECT_EQ(Name(frame->GetPicture()), beach);
    EXPECT_EQ(std::string(frame->GetCaption().GetData()), caption);
    EXPECT_EQ(testenv::ReadFile(blocker), blockerBytes);
    EXPECT_EQ(m_boxes, std::vector<std::string>{"Error while saving! Image has not been saved."});
    chmod(blocker.c_str(), 0644);
}

TEST_F(SavePictureTest, AFailedSaveOfALayoutPictureKeepsItsLayersNameAndFile)
{
    const std::string layout = Write("layout.png", TwoColourPicture(16, 16, 8), ImageFormatPNG);
    const std::string original = testenv::ReadFile(layout);
    ASSERT_EQ(chmod(layout.c_str(), 0444), 0);
    // No window is opened for this picture, so the test owns it. In the tests that open one, the
    // raw pointer is handed to the window instead.
    std::unique_ptr<LayoutPicture> picture(PictureWithObject<LayoutPicture>(16, 16));
    picture->SetFileName(layout.c_str());
    picture->SetFormatId(ImageFormatPNG);
    // Set so that the checks below can tell whether a save clears the flag. For this kind neither
    // the failed nor the successful save does.
    picture->SetModified(true);

    // The result code is how this failure is reported: unlike the failed copy through the Save
    // command, it leaves no text in m_boxes, which is still empty at the end of the test.
    EXPECT_EQ(SavePicture(*m_form, picture.get(), GFileName(layout.c_str()), ImageFormatPNG, kSaveAsk, true),
              kSaveFailed);
    ASSERT_EQ(picture->GetLayerCount(), 2);
    // Read from the object's own pixels, where (0, 0) is its corner. A picture flattened in place
    // would have lost this layer.
    EXPECT_EQ(*picture->GetLayer(1)->GetPixels()->GetPixelPtr(0, 0), 0xFF000000u | kGreen);
    EXPECT_EQ(Name(picture.get()), layout);
    EXPECT_TRUE(picture->IsModified());
    EXPECT_EQ(testenv::ReadFile(layout), original);

    // Written once the file may be replaced: flattened in the file, the picture still in layers.
    ASSERT_EQ(chmod(layout.c_str(), 0644), 0);
    const std::string other = m_dir + "layout2.png";
    EXPECT_EQ(SavePicture(*m_form, picture.get(), GFileName(other.c_str()), ImageFormatPNG, kSaveAsk, true),
              kSaveDone);
    // The picture keeps both layers and its modified flag, yet takes the new name: name and flag
    // do not move together for this kind.
    EXPECT_EQ(picture->GetLayerCount(), 2);
    EXPECT_TRUE(picture->IsModified());
    EXPECT_EQ(Name(picture.get()), other);
    std::unique_ptr<BV::Picture> written(Load(other));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->GetLayerCount(), 1);
    // (1, 1) lies outside the object's 4 to 9 range and shows the red background; (6, 6) lies
    // inside and shows green. Together they prove that the one layer in the file holds both.
    EXPECT_EQ(*written->GetLayer(0)->GetPixels()->GetPixelPtr(1, 1) & 0xFFFFFFu, kRed);
    EXPECT_EQ(*written->GetLayer(0)->GetPixels()->GetPixelPtr(6, 6) & 0xFFFFFFu, kGreen);
    // Layout pictures are never renamed to a copy.
    EXPECT_FALSE(std::filesystem::exists(m_dir + "layout2_copy.png"));
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(SavePictureTest, AnUntitledPictureIsSavedThroughTheSaveAsDialog)
{
    auto* picture = TwoColourPicture(12, 8, 4);
    picture->SetFileName("Unnamed1");
    // The window takes the picture over. The local pointer is still good for the checks below
    // because the window stays open.
    ASSERT_NE(m_form->Files().OpenPictureWindow(picture), nullptr);
    // These two settings feed the dialog: the format gives the offered name its .png extension,
    // and the folder is the one it opens in.
    g_config.defaultSaveFormat = ImageFormatPNG;
    g_config.saveDir = m_dir.c_str();
    // The current directory is the save folder while the dialog is up, as the script sees. It must
    // be back at this value once the command returns.
    const GFileName before = GetCurrentDir();
    std::string offered;
    std::string folder;
    win32::SetScriptedAnswers(
        [&](HWND dlg, win32::ModalKind kind) -> std::optional<INT_PTR>
        {
            // Other kinds of modal window are left to run their normal course; returning no value
            // means the script gives no answer of its own.
            if (kind != win32::ModalKind::Dialog)
                return std::nullopt;
            char text[MAX_PATH] = "";
            GetDlgItemTextA(dlg, edt1, text, sizeof text);
            offered = text;
            folder = GetCurrentDir().GetData();
            // A bare name: in the folder of the last Save As, with the chosen type's extension.
            SetDlgItemTextA(dlg, edt1, "drawing");
            // Posted, not sent: OK is handled by the dialog's message loop after this function has
            // returned, when the name is already in the edit field.
            PostMessageA(dlg, WM_COMMAND, IDOK, 0);
            return std::nullopt;
        });
    m_form->Files().FileSaveItemClick(nullptr);
    // The script refers to locals of this test, so it is taken out before they go.
    win32::SetScriptedAnswers(nullptr);

    EXPECT_EQ(offered, "Unnamed1.png");
    EXPECT_EQ(folder, m_dir);
    const std::string drawing = m_dir + "drawing.png";
    // The bare "drawing" was completed at both ends: the folder in front and .png behind.
    EXPECT_EQ(Name(picture), drawing);
    EXPECT_EQ(picture->GetFormatId(), ImageFormatPNG);
    std::unique_ptr<BV::Picture> written(Load(drawing));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->GetSize(), GPoint(12, 8));
    EXPECT_EQ(std::string(GetCurrentDir().GetData()), std::string(before.GetData()));
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    ASSERT_TRUE(ini);
    // The file just saved must stand first in the list. at() throws on an empty list, which fails
    // the test instead of reading past the end.
    EXPECT_EQ(RecentFiles(*ini, 10).GetEntries().at(0).second, GString(drawing.c_str()));
    EXPECT_TRUE(m_boxes.empty());
}

// The address space this process has mapped, in bytes.
uint64_t MappedBytes()
{
    // The first number in statm is the total mapped size in pages. With pages of 4096 bytes, 1000
    // pages give 4096000 bytes.
    std::ifstream statm("/proc/self/statm");
    uint64_t pages = 0;
    statm >> pages;
    return pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

TEST_F(SavePictureTest, ALayoutPictureThatCannotBeCopiedIsReportedAndNothingIsWritten)
{
    const std::string layout = Write("layout.png", TwoColourPicture(16, 16, 8), ImageFormatPNG);
    const std::string original = testenv::ReadFile(layout);
    // Large enough that its copy cannot come from what the heap keeps at hand.
    std::unique_ptr<LayoutPicture> picture(PictureWithObject<LayoutPicture>(2000, 2000));
    // The picture has the name of the small file written above, so a save that went wrong halfway
    // would show as a change in that file.
    picture->SetFileName(layout.c_str());
    picture->SetFormatId(ImageFormatPNG);
    // Pixel memory held in the cache could otherwise serve the copy without any new mapping, and
    // the limit set below would not be felt.
    PixMapARGB32::GetMemSrv()->DropCache();
    Pump();
    // In a child whose address space has room for little more than it holds: the copy fails there.
    testenv::ForkedChild child(
        [&]
        {
            // This runs in the forked child, so neither the cache limits nor the address space
            // limit reaches the parent, which saves the same picture afterwards.
            PixMapARGB32::GetMemSrv()->SetCacheLimits({0, 0, 0});
            // The room left is 8 << 20, or 8388608 bytes, while the pixels of a 2000 x 2000 layer
            // at 4 bytes each need 16000000. A copy of the background alone does not fit.
            const rlimit limit{MappedBytes() + (8u << 20), MappedBytes() + (8u << 20)};
            // The child's memory is its own, so a failed EXPECT there would not be seen in the
            // parent. Each check has its own exit code instead, from 10 to 14, and 0 means that
            // they held.
            if (setrlimit(RLIMIT_AS, &limit) != 0)
                return 10;
            const unsigned char result = SavePicture(*m_form, picture.get(), GFileName(layout.c_str()),
                                                     ImageFormatPNG, kSaveAsk, true);
            if (result != kSaveFailed)
                return 11;
            if (picture->GetLayerCount() != 2 || Name(picture.get()) != layout)
                return 12;
            if (m_boxes != std::vector<std::string>{"Insufficient memory for selected operation."})
                return 13;
            return testenv::ReadFile(layout) == original ? 0 : 14;
        },
        false);
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Result(), 0);
    // Here, with memory, the same save goes through and the picture keeps its object.
    EXPECT_EQ(SavePicture(*m_form, picture.get(), GFileName(layout.c_str()), ImageFormatPNG, kSaveAsk, true),
              kSaveDone);
    EXPECT_EQ(picture->GetLayerCount(), 2);
    // The file now holds the 2000 x 2000 picture in place of the 16 x 16 one.
    EXPECT_NE(testenv::ReadFile(layout), original);
}

TEST_F(SavePictureTest, SaveOnALayoutPictureClosesItsWindowAndWritesNothing)
{
    const std::string layout = Write("layout.png", TwoColourPicture(16, 16, 8), ImageFormatPNG);
    const std::string original = testenv::ReadFile(layout);
    // Handed to the window below and not used after the command, since the window is gone by then.
    LayoutPicture* picture = PictureWithObject<LayoutPicture>(16, 16);
    picture->SetFileName(layout.c_str());
    picture->SetFormatId(ImageFormatPNG);
    ASSERT_NE(m_form->Files().OpenPictureWindow(picture), nullptr);
    ASSERT_EQ(m_panel->GetFrames().size(), 1u);

    // No question comes up for this kind, so the script that would ask for a copy is not run.
    EXPECT_EQ(SaveCommand(Answer(GcMessageDlg::No)), 0);
    // Pending messages are run before the frames are counted, to let the closing finish.
    Pump();
    EXPECT_TRUE(m_panel->GetFrames().empty());
    EXPECT_EQ(testenv::ReadFile(layout), original);
    EXPECT_FALSE(std::filesystem::exists(m_dir + "layout_copy.png"));
}

// The wizard's two views show the picture as it is and as the JPEG of the chosen quality holds it,
// pixel for pixel, from the start: a small photo at 1:1 in the middle of each view.
TEST_F(SavePictureTest, SaveForWebShowsThePictureBeforeAndAfterCompression)
{
    // Must come before the wizard opens, so that its preview is the box the script casts to.
    // Setting the maker to null at the end keeps it from reaching later tests.
    JpegWizardPreviewBox::Install();
    const int width = 160, height = 120;
    auto* picture = new BV::Picture(GPoint(width, height));
    // Red grows with x, green with y, and blue is a fine pattern that changes from pixel to pixel,
    // up to 63 * 4 = 252. At (80, 60) red and green are both 127 and blue is (108 & 63) * 4 = 176.
    // Such detail gives the compression something to lose.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            *picture->GetLayer(0)->GetPixels()->GetPixelPtr(x, y) =
                0xFF000000u |
                uint32_t((x * 255 / width) << 16 | (y * 255 / height) << 8 | ((x ^ y) & 0x3F) * 4);
    picture->SetFileName((m_dir + "photo.png").c_str());
    picture->SetFormatId(ImageFormatPNG);
    TPicFrame* frame = m_form->Files().OpenPictureWindow(picture);
    ASSERT_NE(frame, nullptr);
    // Set before the wizard opens, which is to start from this quality.
    m_loader->GetEncodeOptions(ImageFormatJPG)->SetInt("Quality", 30);
    int wizards = 0;
    const auto look = [&](TCustomForm* form)
    {
        auto* wizard = dynamic_cast<TJPEGWizard*>(form);
        ASSERT_NE(wizard, nullptr);
        ++wizards;
        auto* view = dynamic_cast<JpegWizardPreviewBox*>(wizard->GetPreview());
        ASSERT_NE(view, nullptr);
        TPreviewBoxEx3* box = view->GetBox();
        // The "After" view comes from the box's own thread.
        for (int i = 0; i < 500 && box->GetShownCount() == 0; ++i)
        {
            // Messages are pumped so that this thread can take in the result. At most 500 rounds
            // of 10 ms, about 5 seconds, pass before the ASSERT below gives up.
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_GT(box->GetShownCount(), 0);
        EXPECT_EQ(box->GetZoom(), 15) << "not 1:1";
        EXPECT_EQ(std::string(box->GetBeforeLabel()->GetCaption().c_str()), "Original");
        EXPECT_EQ(std::string(box->GetAfterLabel()->GetCaption().c_str()), "Compressed");
        EXPECT_FALSE(box->GetMixLabel()->GetVisible());
        const PixMapARGB32* source = picture->GetLayer(0)->GetPixels();
        const PixMapARGB32* target = wizard->GetTarget();
        ASSERT_NE(target, nullptr);
        // The compressed view differs from the picture: JPEG at 30 loses something.
        EXPECT_NE(std::memcmp(source->GetBits(), target->GetBits(), size_t(width) * height * 4), 0);
        // Counts the picture's pixels whose colour in the view differs from the map, so 0 means an
        // exact match. Alpha is masked out.
        const auto differing = [&](TImage* image, const PixMapARGB32* map)
        {
            TBitmap* bitmap = image->GetPicture()->GetBitmap();
            int wrong = 0;
            for (int y = 0; y < height; ++y)
            {
                // The offset is the picture position at the view's corner. It is negative when
                // there is a margin: with -20, picture column 0 is found in view column 20.
                const auto* row = static_cast<const uint32_t*>(bitmap->GetScanLine(y - box->GetOffsetY()));
                for (int x = 0; x < width; ++x)
                    wrong += (row[x - box->GetOffsetX()] & 0xFFFFFF) != (*map->GetPixelPtr(x, y) & 0xFFFFFF);
            }
            return wrong;
        };
        // Both offsets must be negative, meaning a margin to the left and above, before the views
        // are read with them.
        EXPECT_LT(box->GetOffsetX(), 0);
        EXPECT_LT(box->GetOffsetY(), 0);
        EXPECT_EQ(differing(box->GetBeforeImage(), source), 0);
        EXPECT_EQ(differing(box->GetAfterImage(), target), 0);
        // The figures show at once.
        EXPECT_EQ(std::string(wizard->GetOutputLabel()->GetCaption().c_str()),
                  std::string(TJPEGWizard::OutputText(wizard->GetCompressedSize()).GetData()));
        Save(win32::ReadWindowPixels(wizard->GetHandle()), "jpeg-wizard-views");
        // Cancel ends the wizard, so the test needs no script for a save dialog.
        wizard->SetModalResult(mrCancel);
    };
    WhileModals([this] { m_form->Files().JPEGWizardItemClick(nullptr); }, {look});
    JpegWizardPreview::SetMaker(nullptr);
    // An ASSERT in the script leaves just the script, and a wizard that did not open would run
    // none of its checks. The count catches the second case.
    EXPECT_EQ(wizards, 1);
    frame->CloseWindow();
    Pump();
}

} // namespace

// Save for web: the question for pictures with objects, the JPEG wizard, then the save dialog with
// JPEG chosen. The copy is written; the picture keeps its name, format, layers and modified flag.
TEST_F(SavePictureTest, SaveForWebWritesAJpegCopyAndLeavesThePictureAsItWas)
{
    REQUIRE_TOOLS("identify");
    struct Case
    {
        const char* name;
        bool withObject;
        int answer; // to the objects question; 0: none asked
        bool written;
    };
    for (const Case& c : {Case{"one layer", false, 0, true}, Case{"merged", true, GcMessageDlg::Yes, true},
                          Case{"cancelled", true, GcMessageDlg::Cancel, false}})
    {
        SCOPED_TRACE(c.name);
        const std::string own = m_dir + "beach.png";
        // Each round builds its own picture and window. beach.png is just the picture's name here;
        // no such file is written.
        BV::Picture* picture =
            c.withObject ? PictureWithObject<BV::Picture>(64, 48) : TwoColourPicture(64, 48, 32);
        picture->SetFileName(own.c_str());
        picture->SetFormatId(ImageFormatPNG);
        picture->SetModified(true);
        TPicFrame* frame = m_form->Files().OpenPictureWindow(picture);
        ASSERT_NE(frame, nullptr);
        const std::string web = m_dir + "web.jpg";
        // Clears what an earlier round wrote, so that the file's existence speaks for this round.
        // Removing a missing file is no error.
        std::filesystem::remove(web);
        std::string offered;
        int wizards = 0;
        win32::SetScriptedAnswers(
            [&](HWND dlg, win32::ModalKind kind) -> std::optional<INT_PTR>
            {
                if (kind != win32::ModalKind::Dialog)
                    return std::nullopt;
                char text[MAX_PATH] = "";
                GetDlgItemTextA(dlg, edt1, text, sizeof text);
                offered = text;
                SetDlgItemTextA(dlg, edt1, web.c_str());
                PostMessageA(dlg, WM_COMMAND, IDOK, 0);
                return std::nullopt;
            });
        const auto wizardOk = [&](TCustomForm* form)
        {
            ASSERT_NE(dynamic_cast<TJPEGWizard*>(form), nullptr);
            ++wizards;
            form->SetModalResult(mrOk);
        };
        // The captions add up over the rounds; without this the third round would hold six of
        // them.
        m_buttonCaptions.clear();
        std::vector<std::function<void(TCustomForm*)>> scripts;
        // The scripts stand in the order the dialogs come: the objects question, when there is
        // one, then the wizard. When the question is cancelled the wizard's script is left unused
        // and its count stays 0.
        if (c.answer)
            scripts.push_back(Answer(c.answer));
        scripts.push_back(wizardOk);
        WhileModals([this] { m_form->Files().JPEGWizardItemClick(nullptr); }, scripts);
        win32::SetScriptedAnswers(nullptr);

        if (c.answer)
        {
            EXPECT_EQ(m_buttonCaptions, (std::vector<std::string>{"Merge", "Do not include", "Cancel"}));
        }
        EXPECT_EQ(wizards, c.written ? 1 : 0);
        EXPECT_EQ(std::filesystem::exists(web), c.written);
        if (c.written)
        {
            // The name comes from beach.png with the extension changed to that of the written
            // format.
            EXPECT_EQ(offered, "beach.jpg");
            int status = 0;
            EXPECT_EQ(testenv::RunCommand("identify -format '%m %wx%h' '" + web + "'", &status),
                      "JPEG 64x48");
            std::unique_ptr<BV::Picture> copy(Load(web));
            ASSERT_TRUE(copy);
            // The object merged in: green where it lies (red without one), red around it.
            const uint32_t inside = *copy->GetLayer(0)->GetPixels()->GetPixelPtr(6, 6) & 0xFFFFFF;
            const uint32_t outside = *copy->GetLayer(0)->GetPixels()->GetPixelPtr(1, 1) & 0xFFFFFF;
            // The shift comes before the mask. With the object, 0x00FF00 >> 8 gives 255 for green;
            // without it, column 6 is left of the split at 32, and 0xFF0000 >> 16 gives 255 for
            // red. The bound of 200 leaves room for JPEG loss.
            EXPECT_GT(inside >> (c.withObject ? 8 : 16) & 0xFF, 200u) << std::hex << inside;
            EXPECT_GT(outside >> 16 & 0xFF, 200u);
            std::unique_ptr<GIniFile> ini(OpenUserIni());
            ASSERT_TRUE(ini);
            EXPECT_EQ(RecentFiles(*ini, 10).GetEntries().at(0).second, GString(web.c_str()));
        }
        // These hold in all three rounds, written or cancelled: unlike a save as a copy, this
        // export does not rename the picture.
        EXPECT_EQ(Name(picture), own);
        EXPECT_EQ(picture->GetFormatId(), ImageFormatPNG);
        EXPECT_EQ(picture->GetLayerCount(), c.withObject ? 2 : 1);
        EXPECT_TRUE(picture->IsModified());
        EXPECT_TRUE(m_boxes.empty());
        // Cleared before the window closes, so that the picture no longer counts as having changes
        // to save.
        picture->SetModified(false);
        frame->CloseWindow();
        Pump();
    }
}
