/*
 * Loads libsane at run time and shares one running SANE among the sessions of the process. The
 * function table is built on first request, and that answer, null included, stands until the
 * process ends. Sessions are counted under the lock: the first starts SANE and the last ends it.
 */
#include "SaneLibrary.h"

#include <dlfcn.h>

namespace twain::sane
{

namespace
{

template <class F> bool Take(void* library, const char* name, F& fn)
{
    fn = reinterpret_cast<F>(dlsym(library, name));
    return fn != nullptr;
}

const Functions* LoadOnce()
{
    // Never unloaded: backends may leave threads or handlers behind that an unload would pull
    // out from under them.
    void* library = dlopen("libsane.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    static Functions f;
    const bool ok = Take(library, "sane_init", f.init) && Take(library, "sane_exit", f.exit) &&
                    Take(library, "sane_get_devices", f.get_devices) && Take(library, "sane_open", f.open) &&
                    Take(library, "sane_close", f.close) &&
                    Take(library, "sane_get_option_descriptor", f.get_option_descriptor) &&
                    Take(library, "sane_control_option", f.control_option) &&
                    Take(library, "sane_get_parameters", f.get_parameters) &&
                    Take(library, "sane_start", f.start) && Take(library, "sane_read", f.read) &&
                    Take(library, "sane_cancel", f.cancel) && Take(library, "sane_strstatus", f.strstatus);
    // A table lacking one entry is refused whole, so callers with a non-null table need no check
    // per function.
    return ok ? &f : nullptr;
}

int g_users = 0; // sessions that started the library, under Lock()

} // namespace

const Functions* Library()
{
    static const Functions* const functions = LoadOnce();
    return functions;
}

std::recursive_mutex& Lock()
{
    // Not freed, so it can still be locked during static destruction. Recursive, since a thread
    // already holding it may create a Session.
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

Session::Session()
{
    const Functions* f = Library();
    if (!f)
        return;
    std::lock_guard<std::recursive_mutex> hold(Lock());
    if (g_users == 0)
    {
        Int version = 0;
        // The count stays 0 and m_ok false: the next session tries again, and this one's
        // destructor does nothing.
        if (f->init(&version, nullptr) != StatusGood)
            return;
    }
    ++g_users;
    m_ok = true;
}

Session::~Session()
{
    if (!m_ok)
        return;
    std::lock_guard<std::recursive_mutex> hold(Lock());
    if (--g_users == 0)
        Library()->exit();
}

} // namespace twain::sane
