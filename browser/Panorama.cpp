/*
 * Runs the panorama library over a list of files and turns its result into a picture. Stitch fills
 * a function table with callbacks, lets the library add its own functions, then passes it the
 * texts and the files and asks for the size and the pixels. The callbacks are plain functions
 * without context, so they go through s_current to the run and on to its progress window, while
 * RowPointer hands out the rows of the new picture for the library to fill.
 */
#include "Panorama.h"

#include "GStreamReader.h"
#include "Layer.h"
#include "PanoFunctions.h"
#include "PanoramaLibrary.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixMapARGB32SubPixChannel.h"
#include "RStr.h"
#include "TProgressDialog.h"
#include "file.h"

#include <cstring>

namespace
{

constexpr int kMergingCaption = 50346; // "Merging pictures"

// The texts the library shows, by its ids, with their string ids, in the order registered.
constexpr int kTexts[][2] = {{PanoTextReshape, 50452}, {PanoTextMatch, 50453}, {PanoTextFocal, 50454},
                             {PanoTextRefine, 50455},  {PanoTextBlend, 50456}, {PanoTextDetail, 50457},
                             {PanoTextPrepare, 50458}, {PanoTextCrop, 50459}};

Panorama* s_current = nullptr;
// Static, because CallGetTempPath returns a pointer into it; the next call writes over it.
char s_tempPath[MAX_PATH + 1];

void CallProgress(int position, int maximum)
{
    if (s_current)
        s_current->SetProgress(position, maximum);
}

int CallIsCancelled()
{
    return s_current && s_current->IsCancelled() ? 1 : 0;
}

void CallReset()
{
    if (s_current)
        s_current->ResetProgress();
}

void CallStatusText(const char* text)
{
    if (s_current && text)
        s_current->SetStatusText(GString(text));
}

void CallSpare() {}

const char* CallGetTempPath()
{
    // GetTempPathA returns 0 on failure and the needed size when the buffer is too small; either
    // way the library gets an empty path.
    const DWORD length = GetTempPathA(sizeof s_tempPath, s_tempPath);
    if (length == 0 || length >= sizeof s_tempPath)
        s_tempPath[0] = '\0';
    return s_tempPath;
}

// Row `row` of the picture's background pixels; null outside the picture.
unsigned char* RowPointer(void* target, int row)
{
    auto* picture = static_cast<BV::Picture*>(target);
    BV::Layer* background = picture ? picture->GetLayer(0) : nullptr;
    PixMapARGB32* pixels = background ? background->GetPixels() : nullptr;
    if (!pixels || row < 0 || row >= pixels->GetHeight())
        return nullptr;
    return reinterpret_cast<unsigned char*>(pixels->GetPixelPtr(0, row));
}

} // namespace

Panorama::Panorama()
{
    s_current = this;
}

Panorama::~Panorama()
{
    // The window goes first: reset clears the pointer before deleting, so a callback arriving
    // meanwhile finds no window and does nothing.
    m_progress.reset();
    if (s_current == this)
        s_current = nullptr;
}

Panorama* Panorama::GetCurrent()
{
    return s_current;
}

void Panorama::SetProgress(int position, int maximum)
{
    if (!m_progress)
        return;
    m_progress->SetMax(maximum);
    m_progress->SetPosition(position);
}

void Panorama::SetStatusText(const GString& text)
{
    if (m_progress)
        m_progress->SetStatusText(text);
}

void Panorama::ResetProgress()
{
    if (!m_progress)
        return;
    m_progress->SetPosition(0);
    m_progress->SetStatusText(GString());
}

bool Panorama::IsCancelled() const
{
    return m_progress && m_progress->IsCancelled();
}

BV::Picture* Panorama::Stitch(const std::vector<GString>& files, bool& cancelled)
{
    cancelled = false;
    if (files.empty())
        return nullptr;
    // Asked for before the window is made, so a missing library shows nothing.
    const InitPanoFunc initPano = PanoramaLibrary::GetInitPano();
    if (!initPano)
        return nullptr;
    try
    {
        m_progress = std::make_unique<TProgressDialog>(nullptr, true);
    }
    catch (...)
    {
        return nullptr;
    }

    PanoFunctions table;
    // Functions the library leaves unset stay null, which the tests below depend on.
    std::memset(&table, 0, sizeof table);
    table.PanoProgress = CallProgress;
    table.PanoIsCancelled = CallIsCancelled;
    table.PanoReset = CallReset;
    table.PanoStatusText = CallStatusText;
    table.PanoSpare = CallSpare;
    table.PanoGetTempPath = CallGetTempPath;
    initPano(&table);
    // A library that filled in nothing cannot even be released.
    if (!table.Release)
        return nullptr;

    std::unique_ptr<BV::Picture> picture;
    if (table.SetText)
        for (const auto& text : kTexts)
            table.SetText(text[0], LoadRStrGString(text[1]).GetData());
    bool accepted = table.AddImage != nullptr;
    // The first file refused ends the adding, and nothing is stitched.
    for (size_t i = 0; accepted && i < files.size(); ++i)
        accepted = table.AddImage(files[i].GetData()) != 0;
    if (accepted && table.Stitch)
    {
        m_progress->SetCaption(LoadRStrGString(kMergingCaption));
        m_progress->Show();
        int width = 0;
        int height = 0;
        // The library's size is checked before a picture is made of it.
        if (table.Stitch(&width, &height) && IsSanePictureSize(width, height) && table.GetResult)
        {
            // No exception may leave here, or Release would be skipped.
            try
            {
                picture = std::make_unique<BV::Picture>(GPoint(width, height));
            }
            catch (...)
            {
                picture.reset();
            }
            PixMapARGB32* pixels = picture ? picture->GetLayer(0)->GetPixels() : nullptr;
            // RowPointer checks the row but not the column, so the pixels must have exactly the
            // size the library will write.
            if (pixels && pixels->GetWidth() == width && pixels->GetHeight() == height)
            {
                table.GetResult(picture.get(), RowPointer);
                if (PixMapARGB32SubPixChannel* alpha = pixels->GetSubChannel(3))
                    alpha->Fill(255);
            }
            else
                picture.reset();
        }
    }
    // Reached whether or not a picture came out.
    table.Release();
    cancelled = m_progress->IsCancelled();
    return picture.release();
}
