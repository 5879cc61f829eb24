// A libFuzzer target for gradient files (".pgr" of the user's "gradients" folder): each input is a
// file of that folder, read on its own and in a folder scan; what was read is written back and read
// again.
//
// Beyond what the sanitizers catch, findings are: a gradient without stops, stops out of ascending
// order or beyond 0xffff, and a gradient that does not read back as it was written.
#include "FuzzSupport.h"
#include "Gradients.h"
#include "msgbox.h"

#include <memory>
#include <string>

namespace
{
const std::string& Folder()
{
    static const std::string folder = []
    {
        // A failed write would ask; nobody is there to answer.
        win32::SetMessageBoxHandler([](HWND, const char*, const char*, UINT) { return IDOK; });
        return fuzz::SubFolder("gradients") + "/";
    }();
    return folder;
}

void Check(const Gradient& gradient)
{
    if (!gradient.firstStop)
        fuzz::Finding("a gradient without stops");
    for (const GradientStop* stop = gradient.firstStop; stop; stop = stop->next)
    {
        if (stop->position > 0xffff || stop->midpoint > 0xffff)
            fuzz::Finding("a stop at %u with midpoint %u", stop->position, stop->midpoint);
        if (stop->next && stop->next->position < stop->position)
            fuzz::Finding("stops out of order: %u before %u", stop->position, stop->next->position);
    }
}

bool SameStops(const Gradient& a, const Gradient& b)
{
    const GradientStop *x = a.firstStop, *y = b.firstStop;
    for (; x && y; x = x->next, y = y->next)
        if (x->position != y->position || x->midpoint != y->midpoint || x->color != y->color ||
            x->reserved != y->reserved)
            return false;
    return !x && !y;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = Folder() + "Input.pgr";
    fuzz::WriteFile(path, data, size);
    std::unique_ptr<Gradient> gradient(Gradients::ReadFile(GFileName(path.c_str())));
    Gradients library{GFileName(Folder().c_str())};
    if (library.GetCount() != 1)
        fuzz::Finding("a scan of one file gave %d gradients", library.GetCount());
    for (int i = 0; i < library.GetCount(); ++i)
        Check(*library.GetGradient(i));
    if (!gradient)
        return 0;
    Check(*gradient);
    if (!library.WriteFile(gradient.get()))
        fuzz::Fail("writing", path);
    std::unique_ptr<Gradient> again(Gradients::ReadFile(GFileName(path.c_str())));
    if (!again || !SameStops(*gradient, *again))
        fuzz::Finding("a gradient of %d stops does not read back as it was written",
                      Gradients::GetStopCount(gradient.get()));
    return 0;
}
