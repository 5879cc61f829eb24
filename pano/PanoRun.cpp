/*
 * Runs one stitching job: files and texts are collected first, then Stitch starts a worker that
 * reads the pictures and runs the pipeline, while the calling thread stays in a loop and makes the
 * status, progress and cancel callbacks itself. The two threads meet in the step fields, which the
 * worker writes and the loop copies under the mutex; a cancel travels the other way through an
 * atomic flag. GetResult hands out rows only after a Stitch that returned 1.
 */
#include "PanoRun.h"

#include "GImage.h"
#include "GImageLoaderPool.h"
#include "GStreamReader.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>
#include <sys/stat.h>

class PanoRun::Steps : public PanoSteps
{
  public:
    explicit Steps(PanoRun& run) : m_run(run) {}
    bool Step(int textId, int first, int second) override
    {
        // The flag is read before the counter moves, so a cancelled step is neither counted nor
        // shown, and the false return makes Work stop reading pictures.
        if (m_run.m_cancel.load())
            return false;
        std::lock_guard<std::mutex> lock(m_run.m_mutex);
        ++m_run.m_stepsDone;
        m_run.m_textId = textId;
        m_run.m_first = first;
        m_run.m_second = second;
        m_run.m_changed.notify_all();
        return true;
    }

  private:
    PanoRun& m_run;
};

bool ReadPanoImage(const std::string& file, PanoImage& image)
{
    struct stat st;
    if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    GImageLoaderPool pool;
    std::unique_ptr<GImage> picture(pool.NewImage());
    if (!picture || picture->ReadHeader(file.c_str(), nullptr) != 0 || picture->GetLayerDescs().empty())
        return false;
    GLayerDesc& desc = picture->GetLayerDescs()[0];
    // The header's size is the file's word: checked in 64 bits against the program's limit
    // before anything is allocated.
    if (desc.width == 0 || desc.height == 0 || !IsSanePictureSize(desc.width, desc.height))
        return false;
    const size_t count = static_cast<size_t>(desc.width) * desc.height;
    // Zeroed on allocation, so pixels the decoder does not write come out black; nothrow turns a
    // lack of memory into a plain false.
    std::unique_ptr<uint32_t[]> pixels(new (std::nothrow) uint32_t[count]());
    if (!pixels)
        return false;
    // Only the first picture of the file is wanted.
    for (size_t i = 1; i < picture->GetLayerDescs().size(); ++i)
        picture->GetLayerDescs()[i].pixels = nullptr;
    desc.bitsPerPixel = 32;
    desc.pixels = reinterpret_cast<unsigned char*>(pixels.get());
    if (picture->GetLayerDescs().size() != 1 || picture->Decode(file.c_str()) != 0)
        return false;
    image.width = static_cast<int>(desc.width);
    image.height = static_cast<int>(desc.height);
    try
    {
        image.bgr.resize(count * 3);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    uint8_t* d = image.bgr.data();
    for (size_t i = 0; i < count; ++i, d += 3)
    {
        const uint32_t p = pixels[i];
        // The lowest byte goes first and the top byte is dropped: 0x00112233 is stored as 0x33,
        // 0x22, 0x11.
        d[0] = uint8_t(p);
        d[1] = uint8_t(p >> 8);
        d[2] = uint8_t(p >> 16);
    }
    return true;
}

PanoRun::PanoRun(const PanoFunctions& program) : m_program(program) {}

PanoRun::~PanoRun()
{
    // Set before the join, so the worker ends at its next step instead of running to the end. The
    // join itself is required: destroying a joinable std::thread terminates the process.
    m_cancel = true;
    if (m_worker.joinable())
        m_worker.join();
}

void PanoRun::SetText(int id, const char* text)
{
    // The program frees its text after the call.
    m_texts[id] = text ? text : "";
}

int PanoRun::AddImage(const char* file)
{
    // Work reads m_files without the mutex, so the list must not change while a worker is
    // unjoined.
    if (!file || !*file || m_worker.joinable())
        return 0;
    struct stat st;
    if (stat(file, &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
    m_files.emplace_back(file);
    return 1;
}

std::string PanoRun::StepText(int id, int first, int second) const
{
    const auto found = m_texts.find(id);
    if (found == m_texts.end())
        return std::string();
    // Only "%d" is filled (and "%%" kept as one sign): a translated text is no format string.
    const int numbers[2] = {first, second};
    // Numbers are used up in order: with 2 and 3, "Match %d to %d" gives "Match 2 to 3". A third
    // "%d" vanishes, and a lone "%" is copied.
    int used = 0;
    std::string out;
    const std::string& text = found->second;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 'd')
        {
            out += used < 2 ? std::to_string(numbers[used++]) : std::string();
            ++i;
        }
        else if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%')
        {
            out += '%';
            ++i;
        }
        else
            out += text[i];
    }
    return out;
}

void PanoRun::Work()
{
    Steps steps(*this);
    std::vector<PanoImage> images(m_files.size());
    bool ok = true;
    // The step is reported before the read, so the program sees the number of the picture being
    // read, counted from 1. A cancel or an unreadable file ends the loop, and the pipeline is then
    // skipped.
    for (size_t i = 0; ok && i < m_files.size(); ++i)
        ok = steps.Step(PanoTextPrepare, int(i) + 1, 0) && ReadPanoImage(m_files[i], images[i]);
    PanoResult result;
    ok = ok && RunPanoPipeline(images, steps, result);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (ok)
        m_result = std::move(result);
    m_succeeded = ok;
    m_finished = true;
    m_changed.notify_all();
}

int PanoRun::Stitch(int* width, int* height)
{
    if (m_files.empty() || m_worker.joinable())
        return 0;
    const int n = static_cast<int>(m_files.size());
    // Work reports one step per file ahead of the pipeline's own, so the end of the progress scale
    // is the sum of both.
    const int maximum = n + PanoStepCount(n);
    if (m_program.PanoReset)
        m_program.PanoReset();
    try
    {
        m_worker = std::thread(&PanoRun::Work, this);
    }
    catch (...)
    {
        return 0;
    }

    // -1 differs from the initial step count of 0, so the first wait does not block and progress
    // is reported from the start.
    int shownText = -1, shownFirst = -1, shownSecond = -1, shownSteps = -1;
    for (;;)
    {
        int steps, textId, first, second;
        bool finished;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Woken by every step, so that each one's text is seen; at the latest after the
            // poll interval, so that a cancel is heard while a long step runs.
            m_changed.wait_for(lock, std::chrono::milliseconds(kPollMilliseconds),
                               [this, shownSteps] { return m_finished || m_stepsDone != shownSteps; });
            // Copied out so that the callbacks below run without the lock; a slow one then does
            // not hold up the worker's next Step.
            steps = m_stepsDone;
            textId = m_textId;
            first = m_first;
            second = m_second;
            finished = m_finished;
        }
        if (finished)
            break;
        if (textId != shownText || first != shownFirst || second != shownSecond)
        {
            shownText = textId;
            shownFirst = first;
            shownSecond = second;
            const std::string text = StepText(textId, first, second);
            if (!text.empty() && m_program.PanoStatusText)
                m_program.PanoStatusText(text.c_str());
        }
        if (steps != shownSteps)
        {
            shownSteps = steps;
            if (m_program.PanoProgress)
                m_program.PanoProgress(std::min(steps, maximum), maximum);
        }
        if (m_program.PanoIsCancelled && m_program.PanoIsCancelled())
        {
            // The program hears at once; the pipeline stops at its next step, and Release waits.
            m_cancel = true;
            // The worker stays joinable here, so AddImage and Stitch return 0 from now on and the
            // destructor does the join.
            return 0;
        }
    }
    // After the join no other thread touches the fields, so m_succeeded and m_result are read
    // without the mutex.
    m_worker.join();
    if (m_program.PanoProgress)
        m_program.PanoProgress(maximum, maximum);
    if (!m_succeeded || m_cancel)
        return 0;
    m_haveResult = true;
    if (width)
        *width = m_result.width;
    if (height)
        *height = m_result.height;
    return 1;
}

void PanoRun::GetResult(void* picture, PanoRowPointerFunc row)
{
    if (!m_haveResult || !row)
        return;
    for (int y = 0; y < m_result.height; ++y)
    {
        unsigned char* target = row(picture, y);
        // A null pointer skips just this row; the rows after it are still copied.
        if (!target)
            continue;
        std::memcpy(target, m_result.pixels.data() + static_cast<size_t>(y) * m_result.width,
                    static_cast<size_t>(m_result.width) * 4);
    }
}
