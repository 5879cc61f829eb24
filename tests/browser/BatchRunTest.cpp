// The batch run window on the headless display: a job over pictures of several formats, a missing
// path and a file that is no picture, logged line by line; the output files checked with
// ImageMagick's identify; a job into its own source folder asking before each original; Cancel;
// destinations that cannot be made.
#include "BatchAction.h"
#include "BatchJob.h"
#include "EffectSrv.h"
#include "EffectTable.h"
#include "GImageLoaderHNI.h"
#include "GImageLoaderPNG.h"
#include "GuiTestSupport.h"
#include "Layer.h"
#include "LoaderSrv.h"
#include "Object.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "TBatchStatusDialog.h"
#include "TMemo.h"
#include "TProgressBar.h"
#include "TestEnv.h"
#include "msgbox.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// Each getter of the job answers from a public member that a test fills in before Run. The dialog
// is given the job's address and GetActions hands out a reference, so a FakeJob has to stay alive
// for the whole run.
class FakeJob : public BatchJob
{
  public:
    GString GetDestinationText() override { return destination.c_str(); }
    int GetInputCount() override { return int(inputs.size()); }
    // The index is not checked: it must lie between 0 and GetInputCount() - 1.
    GString GetInputName(int index) override { return inputs[size_t(index)].c_str(); }
    const BatchActionVector& GetActions() override { return actions; }
    bool IsOverwriteWarned() override { return warn; }

    std::string destination;
    std::vector<std::string> inputs;
    BatchActionVector actions;
    // Governs the question for ordinary existing outputs only; a run that would write over one of
    // its own inputs asks even while this is false.
    bool warn = false;
};

class BatchRunTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        testenv::UsePixelMemory();
        // Names are appended straight to this path, and one test changes into it, so it must end
        // in a slash.
        m_dir = testenv::MakeScratchDir("batchrun");
        m_loader = std::make_unique<LoaderSrv>(GFileName((m_dir + "ImportExport.ini").c_str()));
        // Stands in for the user: each box's text is kept and m_answer is returned. The lambda
        // reads m_answer through this at the time of the call, so a test can change its answer
        // between two runs.
        m_previousBox = win32::SetMessageBoxHandler(
            [this](HWND, const char* text, const char*, UINT)
            {
                m_questions.push_back(text);
                return m_answer;
            });
        // A run changes the process's current folder, so the folder at the start is kept for the
        // tests to compare with and to return to.
        char here[4096];
        ASSERT_TRUE(getcwd(here, sizeof here));
        m_cwd = here;
    }
    void TearDown() override
    {
        // The handler holds a pointer to this fixture, which is gone after the test; left
        // installed, a later message box would call into a destroyed object.
        win32::SetMessageBoxHandler(m_previousBox);
        GuiFixture::TearDown();
    }

    // Runs the job to its end tick by tick; the log's lines.
    std::string Run(FakeJob& job, GImageFormat format, int cancelAfter = -1)
    {
        // The dialog lives only as long as this call, which is why the progress values go into
        // members and the log is returned as a string.
        TBatchStatusDialog dialog(m_host.get(), format, *m_loader, m_effects);
        dialog.SetJob(&job);
        dialog.StartBatch();
        int ticks = 0;
        // The limit turns a run that never finishes into a failed expectation below instead of a
        // test that hangs.
        while (!dialog.IsFinished() && ticks < 1000)
        {
            EXPECT_TRUE(dialog.IsRunning());
            // The timer's handler is called directly, so the run advances one step per pass
            // without waiting for real time.
            dialog.TimerTimer(nullptr);
            // Counted from 1: cancelAfter 1 presses Cancel after the first tick. The default -1 is
            // never equal to ticks, so such a run is not cancelled.
            if (++ticks == cancelAfter)
                dialog.CancelClick(nullptr);
        }
        EXPECT_TRUE(dialog.IsFinished());
        EXPECT_FALSE(dialog.IsRunning());
        m_progress = dialog.ProgressBar->GetPosition();
        m_progressMax = dialog.ProgressBar->GetMax();
        return dialog.Log->GetLines()->GetText().c_str();
    }

    // The path goes between quotes together with a format prefix such as BMP3:, while spec is left
    // to the shell to split into arguments. A failed ASSERT leaves only this helper; the calling
    // test carries on.
    void Convert(const std::string& spec, const std::string& path)
    {
        int status = -1;
        const std::string out =
            testenv::RunCommand("convert-im6.q16 " + spec + " '" + path + "' 2>&1", &status);
        ASSERT_EQ(status, 0) << out;
    }
    // Gives text such as "PNG 40x30". Error output is merged in, so for a missing or broken file
    // the comparison fails and shows the tool's message.
    std::string Identify(const std::string& path)
    {
        return testenv::RunCommand("identify -format '%m %wx%h' '" + path + "' 2>&1");
    }

    std::string m_dir, m_cwd;
    std::unique_ptr<LoaderSrv> m_loader;
    EffectSrv m_effects{GetLibraryEffects()};
    std::vector<std::string> m_questions;
    int m_answer = IDYES;
    int m_progress = -1, m_progressMax = -1;
    win32::MessageBoxHandler m_previousBox;
};

// Every line, the last one too, ends in CR LF, as in the text the log's memo returns.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

TEST_F(BatchRunTest, TwentyFilesToPngScaledTurnedAndWithNoise)
{
    const std::string in = m_dir + "in/", out = m_dir + "out";
    std::filesystem::create_directories(in);
    FakeJob job;
    job.destination = out; // made by the run
    struct Input
    {
        std::string name;
        int w, h;
    };
    std::vector<Input> pictures;
    const char* kinds[] = {"bmp", "png", "jpg", "tif"};
    // The remainder of i by 4 picks the format, so number 3 is "pic3.two.dots.tif". Sizes run from
    // 80x60 to 400x70, all narrower than the 800 pixels the job scales to.
    for (int i = 0; i < 17; ++i)
    {
        const int w = 80 + 20 * i, h = 60 + 10 * (i % 5);
        const std::string name =
            in + "pic" + std::to_string(i) + (i == 3 ? ".two.dots" : "") + "." + kinds[i % 4];
        Convert("-size " + std::to_string(w) + "x" + std::to_string(h) + " gradient:red-blue",
                (i % 4 == 0 ? "BMP3:" : "") + name);
        pictures.push_back({name, w, h});
    }
    // A layered picture of the program's own format: flattened before its actions.
    {
        BV::Picture layered(GPoint(120, 90));
        auto* object = new BV::Object(GPoint(10, 10), GPoint(30, 20), &layered);
        ASSERT_TRUE(layered.InsertLayer(object, 1));
        ASSERT_EQ(m_loader->Save((in + "layers.hni").c_str(), &layered, ImageFormatHNI, nullptr, true, false),
                  0);
        // The size noted is the whole picture's, not the object's: flattened and scaled, 120x90
        // has to become 800x600 before the turn.
        pictures.push_back({in + "layers.hni", 120, 90});
    }
    ASSERT_TRUE(testenv::WriteFile(in + "notes.txt", "no picture at all"));
    // The bad inputs go between good ones to show that the run continues after them: the missing
    // file follows five pictures and is image no. 6, the text file is image no. 12.
    for (size_t i = 0; i < pictures.size(); ++i)
    {
        job.inputs.push_back(pictures[i].name);
        if (i == 4)
            job.inputs.push_back(in + "missing.png");
        if (i == 9)
            job.inputs.push_back(in + "notes.txt");
    }
    ASSERT_EQ(job.inputs.size(), 20u);
    job.actions.push_back(BatchAction::MakeScale());
    job.actions.back()->SetInt(BatchAction::kWidthPixels, 800);
    job.actions.push_back(BatchAction::MakeRotate());
    job.actions.back()->SetInt(BatchAction::kAngle, 90);
    // This effect is made only for its parameter table, from which MakeEffect builds the batch
    // action; the unique_ptr frees it at the end of the test.
    std::unique_ptr<Effect> noise(m_effects.CreateEffect(23, false, -1));
    job.actions.push_back(BatchAction::MakeEffect(*noise->GetParamDescriptors()));
    job.actions.back()->SetTransparency(50);

    const std::string log = Run(job, ImageFormatPNG);

    std::vector<std::string> expected;
    int n = 0;
    // The expected log is rebuilt from the inputs. The number rises for failed files too, and
    // those get neither a "Process" nor a "Write" line. The words are looked for in the whole
    // path, so the scratch folder's own name must contain neither "missing" nor "notes".
    for (const std::string& input : job.inputs)
    {
        expected.push_back("Convert image no. " + std::to_string(++n));
        expected.push_back("   Read: '" + input + "'");
        if (input.find("missing") != std::string::npos)
        {
            expected.push_back("   File " + input + " not found!");
            continue;
        }
        if (input.find("notes") != std::string::npos)
        {
            expected.push_back("   Format unknown: ' " + input + "' !");
            continue;
        }
        std::string base = std::filesystem::path(input).filename().string();
        base = base.substr(0, base.rfind('.'));
        expected.push_back("   Process image...");
        expected.push_back("   Write: '" + out + "/" + base + ".png'");
    }
    expected.push_back("Conversion completed!");
    expected.push_back("18 Images successfully converted.");
    EXPECT_EQ(log, Lines(expected));
    // Progress counts the files dealt with, not those converted: it reaches 20 although two of
    // them failed.
    EXPECT_EQ(m_progress, 20);
    EXPECT_EQ(m_progressMax, 20);
    EXPECT_TRUE(m_questions.empty());

    // 800 wide in the input's shape, then turned: the height is 800.
    for (const Input& p : pictures)
    {
        std::string base = std::filesystem::path(p.name).filename().string();
        base = base.substr(0, base.rfind('.'));
        // Scaling keeps the proportions and rounds to the nearest pixel: 180x60 gives 800 * 60 /
        // 180 = 266.67, so 267. The quarter turn then swaps the sides, and the file is 267x800.
        const int h = int(800.0 * p.h / p.w + 0.5);
        EXPECT_EQ(Identify(out + "/" + base + ".png"), "PNG " + std::to_string(h) + "x800") << p.name;
    }
    EXPECT_TRUE(std::filesystem::exists(out + "/pic3.two.dots.png")) << "only the last extension goes";
    char here[4096];
    ASSERT_TRUE(getcwd(here, sizeof here));
    EXPECT_EQ(std::string(here), m_cwd) << "the current folder as before";
}

TEST_F(BatchRunTest, AJobIntoItsOwnFolderAsksBeforeEachOriginal)
{
    const std::string dir = m_dir + "own";
    std::filesystem::create_directories(dir);
    FakeJob job;
    job.destination = dir;
    for (const char* name : {"a.png", "b.png"})
    {
        Convert("-size 40x30 xc:green", dir + "/" + name);
        job.inputs.push_back(dir + "/" + name);
    }
    // Spelled another way, still an original.
    job.inputs.push_back(dir + "/./a.png");
    // The bytes are kept from before the run, because a rewritten file could have the same size
    // and format and still be a changed picture.
    const std::string before[] = {testenv::ReadFile(dir + "/a.png"), testenv::ReadFile(dir + "/b.png")};
    job.actions.push_back(BatchAction::MakeMirror(BatchAction::kMirrorHorizontal));
    m_answer = IDNO;
    const std::string log = Run(job, ImageFormatPNG);
    // Three questions although warn is off, since each output would replace an input. The third
    // comes from "/./a.png", so originals are not recognised by comparing the spelling of paths
    // alone.
    ASSERT_EQ(m_questions.size(), 3u);
    EXPECT_EQ(m_questions[0], dir + "/a.png is already present.\n Replace existing file?");
    EXPECT_EQ(testenv::ReadFile(dir + "/a.png"), before[0]);
    EXPECT_EQ(testenv::ReadFile(dir + "/b.png"), before[1]);
    EXPECT_EQ(log.find("Write"), std::string::npos);
    // Answering No skips the file without aborting: the run still reports completion, with a count
    // of 0.
    EXPECT_NE(log.find("Conversion completed!\r\n0 Images successfully converted.\r\n"), std::string::npos);

    // Other files follow the switch: off, an existing output that is no input is replaced unasked.
    m_questions.clear();
    // The two files differ in size on purpose: c.png starts as 4x3, so finding 40x30 afterwards
    // proves it was replaced by the converted c.bmp.
    Convert("-size 40x30 xc:red", "BMP3:" + dir + "/c.bmp");
    Convert("-size 4x3 xc:blue", dir + "/c.png");
    FakeJob other;
    other.destination = dir;
    other.inputs = {dir + "/c.bmp"};
    Run(other, ImageFormatPNG);
    EXPECT_TRUE(m_questions.empty());
    EXPECT_EQ(Identify(dir + "/c.png"), "PNG 40x30");
    // On, it is asked; Yes replaces.
    other.warn = true;
    m_answer = IDYES;
    const std::string again = Run(other, ImageFormatPNG);
    EXPECT_EQ(m_questions.size(), 1u);
    EXPECT_NE(again.find("1 Image successfully converted."), std::string::npos);
}

TEST_F(BatchRunTest, CancelStopsBetweenFilesAndBadDestinationsAbort)
{
    const std::string dir = m_dir + "five/";
    std::filesystem::create_directories(dir);
    FakeJob job;
    job.destination = m_dir + "five-out";
    for (int i = 0; i < 5; ++i)
    {
        Convert("-size 20x20 xc:gray", "BMP3:" + dir + std::to_string(i) + ".bmp");
        job.inputs.push_back(dir + std::to_string(i) + ".bmp");
    }
    // Cancel comes after the first tick, by which time 0.bmp has been converted completely; the
    // log therefore ends with one image, and the second output must not exist.
    const std::string log = Run(job, ImageFormatPNG, 1);
    EXPECT_NE(log.find("   Write: '" + m_dir +
                       "five-out/0.png'\r\nConversion aborted!\r\n1 Image successfully converted.\r\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(m_progress, 1);
    EXPECT_EQ(m_progressMax, 5);
    EXPECT_FALSE(std::filesystem::exists(m_dir + "five-out/1.png"));

    FakeJob deep;
    // Only the last folder of a destination is created. Here its parent is absent too, so the run
    // aborts before any file and leaves no "missing" folder behind.
    deep.destination = m_dir + "missing/sub";
    deep.inputs = job.inputs;
    EXPECT_EQ(Run(deep, ImageFormatPNG),
              "Cannot create directory" + m_dir +
                  "missing/sub!\r\nConversion aborted!\r\n0 Images successfully converted.\r\n");
    EXPECT_FALSE(std::filesystem::exists(m_dir + "missing"));
    // The destination stays empty, which is reported with a message of its own rather than as a
    // folder that could not be made.
    FakeJob none;
    none.inputs = job.inputs;
    EXPECT_EQ(Run(none, ImageFormatPNG), "Error: No target directory selected!\r\nConversion aborted!\r\n0 "
                                         "Images successfully converted.\r\n");
    char here[4096];
    ASSERT_TRUE(getcwd(here, sizeof here));
    EXPECT_EQ(std::string(here), m_cwd);
}

TEST_F(BatchRunTest, OutputNames)
{
    const GFileName dest("/out/");
    // The text from the last dot on is replaced, and a final dot with nothing after it goes as
    // well. A dot that opens the name starts no extension, so ".x" is kept whole, and a colon does
    // not separate folders.
    struct Case
    {
        const char* input;
        const char* output;
    } cases[] = {
        {"/a/photo.jpg", "/out/photo.png"},
        {"/a/photo", "/out/photo.png"},
        {"/a/my.holiday.tif", "/out/my.holiday.png"},
        {"/a/photo.", "/out/photo.png"},
        {"/a/.x", "/out/.x.png"},
        {"/a/b:c.jpg", "/out/b:c.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(TBatchStatusDialog::OutputName(c.input, dest, "png").GetData()), c.output)
            << c.input;
}

} // namespace

namespace
{

// The run changes into the destination: relative names still mean the folder it started in.
TEST_F(BatchRunTest, RelativeNamesMeanTheFolderTheRunStartedIn)
{
    std::filesystem::create_directories(m_dir + "rel");
    Convert("-size 30x20 gradient:red-blue", "BMP3:" + m_dir + "rel/a.bmp");
    // From here to the chdir back, relative names resolve in the scratch folder. No ASSERT may
    // stand between the two, because leaving the test early would keep later tests in the wrong
    // folder.
    ASSERT_EQ(chdir(m_dir.c_str()), 0);
    FakeJob job;
    job.destination = "rel-out";
    job.inputs = {"rel/a.bmp"};
    const std::string log = Run(job, ImageFormatPNG);
    ASSERT_EQ(chdir(m_cwd.c_str()), 0);
    EXPECT_NE(log.find("   Read: 'rel/a.bmp'\r\n"), std::string::npos) << log;
    EXPECT_EQ(Identify(m_dir + "rel-out/a.png"), "PNG 30x20") << log;
    // A nested folder would appear if the relative destination were resolved again after the run
    // had changed into it.
    EXPECT_FALSE(std::filesystem::exists(m_dir + "rel-out/rel-out"));
}

} // namespace
