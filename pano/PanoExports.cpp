// The library's one export. The program's callbacks carry no context, so the run of the table
// handed to InitPano is one of the library: a second InitPano ends the first run.
#include "PanoFunctions.h"
#include "PanoRun.h"

#include <memory>

namespace
{

std::unique_ptr<PanoRun> s_run;

void SetTextEntry(int id, const char* text)
{
    if (s_run)
        s_run->SetText(id, text);
}

int AddImageEntry(const char* file)
{
    return s_run ? s_run->AddImage(file) : 0;
}

int StitchEntry(int* width, int* height)
{
    return s_run ? s_run->Stitch(width, height) : 0;
}

void GetResultEntry(void* picture, PanoRowPointerFunc row)
{
    if (s_run)
        s_run->GetResult(picture, row);
}

void ReleaseEntry()
{
    s_run.reset();
}

} // namespace

extern "C" __attribute__((visibility("default"))) void InitPano(PanoFunctions* functions)
{
    if (!functions)
        return;
    s_run.reset();
    try
    {
        s_run = std::make_unique<PanoRun>(*functions);
    }
    catch (...)
    {
        s_run.reset();
    }
    functions->SetText = SetTextEntry;
    functions->AddImage = AddImageEntry;
    functions->Stitch = StitchEntry;
    functions->GetResult = GetResultEntry;
    functions->Release = ReleaseEntry;
}
