// Sets (or, with a null value, removes) an environment variable for the life of the object and
// puts the old value back afterwards. The time-zone cache is renewed both ways, so tests of local
// times see the zone they set.
#pragma once
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace testenv
{

class ScopedEnv
{
  public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
        tzset();
    }
    ~ScopedEnv()
    {
        if (m_old)
            setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            unsetenv(m_name.c_str());
        tzset();
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string m_name;
    std::optional<std::string> m_old;
};

} // namespace testenv
