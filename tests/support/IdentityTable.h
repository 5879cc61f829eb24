// Results that must stay byte for byte what an earlier build gave: a table of named cases, each
// with a 64-bit FNV-1a hash of its bytes, kept in a text file under tests/data ("<case> <hash>"
// per line). Run with BROVISTA_RECORD_IDENTITY=1 in the environment, a test writes the table
// instead of comparing; that is done once, with the build whose results are the reference.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace identity
{

// 64-bit FNV-1a, continued from h.
inline uint64_t Fnv1a(const void* data, size_t size, uint64_t h = 14695981039346656037ull)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
    {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

inline uint64_t Fnv1a(const std::string& bytes, uint64_t h = 14695981039346656037ull)
{
    return Fnv1a(bytes.data(), bytes.size(), h);
}

class Table
{
  public:
    // The file's path below tests/data.
    explicit Table(const std::string& name)
        : m_path(std::string(BROVISTA_TEST_DATA) + "/" + name), m_recording(IsRecording())
    {
        if (m_recording)
            return;
        std::ifstream in(m_path);
        std::string line;
        while (std::getline(in, line))
        {
            if (line.empty() || line[0] == '#')
                continue;
            const size_t space = line.rfind(' ');
            if (space == std::string::npos)
                continue;
            m_expected[line.substr(0, space)] = line.substr(space + 1);
        }
        m_loaded = !m_expected.empty();
    }

    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    static bool IsRecording()
    {
        const char* v = std::getenv("BROVISTA_RECORD_IDENTITY");
        return v && std::strcmp(v, "1") == 0;
    }

    // Records the case, or checks it against the table.
    void Check(const std::string& key, uint64_t hash)
    {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
        if (!m_seen.insert(key).second)
            ADD_FAILURE() << "case named twice: " << key;
        if (m_recording)
        {
            m_recorded << key << ' ' << text << '\n';
            return;
        }
        const auto it = m_expected.find(key);
        if (it == m_expected.end())
            ADD_FAILURE() << "no reference result for " << key << " in " << m_path;
        else
            EXPECT_EQ(it->second, text) << key << " is not what it was";
    }

    // Writes the recorded table, or checks that every case of the table was run.
    void Finish()
    {
        if (m_recording)
        {
            std::ofstream out(m_path);
            out << "# Hashes of results of the build that was the reference; see "
                   "tests/support/IdentityTable.h.\n"
                << m_recorded.str();
            EXPECT_TRUE(out.good()) << "cannot write " << m_path;
            return;
        }
        ASSERT_TRUE(m_loaded) << "no reference table at " << m_path;
        for (const auto& [key, hash] : m_expected)
            EXPECT_TRUE(m_seen.count(key)) << "case " << key << " of the table was not run";
    }

  private:
    std::string m_path;
    bool m_recording;
    bool m_loaded = false;
    std::map<std::string, std::string> m_expected;
    std::set<std::string> m_seen;
    std::ostringstream m_recorded;
};

} // namespace identity
