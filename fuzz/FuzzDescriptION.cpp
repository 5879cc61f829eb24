// A libFuzzer target for the per-folder picture descriptions ("descript.ion"): each input is that
// file in a folder of the private one, read by a fresh store. The entries read are looked up,
// changed, written and read again.
//
// Beyond what the sanitizers catch, findings are: a store whose entries differ from what the
// parser reads of the same bytes, an entry with a line break or a NUL in it, a named entry that
// does not come back as it was after a write, a file written from what was read back that does not read back
// to itself, and a change that is not found again.
#include "DescriptION.h"
#include "EStreamError.h"
#include "FuzzSupport.h"

#include <string>
#include <vector>

namespace
{
const std::string& Folder()
{
    static const std::string folder = fuzz::SubFolder("described") + "/";
    return folder;
}

void CheckText(const GString& text, const char* what)
{
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] == '\r' || text[i] == '\n' || text[i] == '\0')
            fuzz::Finding("a %s with the byte %d in it", what, int(text[i]));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& folder = Folder();
    const std::string file = folder + DescriptION::FileName();
    fuzz::WriteFile(file, data, size);

    std::vector<GString> names, texts;
    DescriptION::Parse(reinterpret_cast<const char*>(data), size, names, texts);
    try
    {
        DescriptION store;
        store.SetFolder(folder.c_str());
        if (store.GetCount() != int(names.size()))
            fuzz::Finding("the store holds %d entries, the parser read %zu", store.GetCount(), names.size());
        for (int i = 0; i < store.GetCount(); ++i)
        {
            if (!(store.GetName(i) == names[size_t(i)]) || !(store.GetText(i) == texts[size_t(i)]))
                fuzz::Finding("entry %d differs from the parser's", i);
            CheckText(store.GetName(i), "name");
            CheckText(store.GetText(i), "description");
        }

        // Written back, the named entries come back as they were, and the file reads back to itself.
        if (!store.Write())
            fuzz::Finding("writing a loaded folder failed");
        DescriptION again;
        again.SetFolder(folder.c_str());
        if (again.GetCount() != store.GetCount())
            fuzz::Finding("%d entries written, %d read back", store.GetCount(), again.GetCount());
        for (int i = 0; i < again.GetCount() && i < store.GetCount(); ++i)
            if (!store.GetName(i).IsEmpty() &&
                (!(again.GetName(i) == store.GetName(i)) || !(again.GetText(i) == store.GetText(i))))
                fuzz::Finding("entry %d did not read back as it was written", i);
        // What was read back writes and reads back to itself, malformed entries included.
        again.Write();
        DescriptION third;
        third.SetFolder(folder.c_str());
        if (third.GetCount() != again.GetCount())
            fuzz::Finding("a written file does not read back to itself");
        for (int i = 0; i < third.GetCount(); ++i)
            if (!(third.GetName(i) == again.GetName(i)) || !(third.GetText(i) == again.GetText(i)))
                fuzz::Finding("entry %d of a written file does not read back to itself", i);

        // A change to the first named entry is found again, and its removal takes only it.
        for (int i = 0; i < again.GetCount(); ++i)
        {
            const GString name = again.GetName(i);
            // A name with a "/" in it names no file of this folder.
            if (!DescriptION::IsStorableName(name) || name.Find("/") >= 0)
                continue;
            const GString path = GString(folder.c_str()) + name;
            const GString text = GString("changed ") + again.GetText(i);
            const int count = again.GetCount();
            if (!again.SetDescription(path, text))
                fuzz::Finding("a stored name could not be stored again");
            if (!(again.GetDescription(path) == DescriptION::CleanDescription(text)))
                fuzz::Finding("a changed description was not found again");
            if (!again.DeleteDescription(path) || again.GetCount() != count - 1)
                fuzz::Finding("removing an entry did not take exactly one");
            break;
        }
    }
    catch (const EStreamError&)
    {
        // A file that cannot be read or written is the caller's error to show.
    }
    std::remove(file.c_str());
    return 0;
}
