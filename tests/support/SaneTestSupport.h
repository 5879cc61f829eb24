// SANE for tests: its "test" backend alone, through a configuration folder of the test program's
// own (SANE reads SANE_CONFIG_DIR once per process, the files in it at every start), the test
// device's settings written into its test.conf, and scanimage with the same settings as the
// oracle, its PNM output read back.
#pragma once
#include "OracleTools.h"
#include "ScopedEnv.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sanetest
{

// The folder with dll.conf naming the test backend and the test.conf of the last Configure.
inline const std::string& ConfigDir()
{
    static const std::string folder = testenv::MakeScratchDir("sane");
    return folder;
}

// Whether libsane is installed (fails the test under CI when not, skips it elsewhere).
inline bool SaneInstalled()
{
    void* library = dlopen("libsane.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;
    dlclose(library);
    return true;
}

// The test device's settings (test.conf lines such as `mode Color`); SANE_CONFIG_DIR points at
// the folder for the object's life.
class TestBackend
{
  public:
    explicit TestBackend(const std::string& settings = {}) : m_env("SANE_CONFIG_DIR", ConfigDir().c_str())
    {
        Configure(settings);
    }
    void Configure(const std::string& settings)
    {
        testenv::WriteFile(ConfigDir() + "dll.conf", "test\n");
        // Two devices, 8-bit grey at 50 dpi, 80 x 100 mm unless the settings say otherwise (the
        // backend's own defaults without a test.conf are no sizes to scan).
        testenv::WriteFile(ConfigDir() + "test.conf",
                           "number_of_devices 2\nmode Gray\ndepth 8\nresolution 50.0\n"
                           "tl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y 100.0\n" +
                               settings);
        m_settings = settings;
    }

  private:
    testenv::ScopedEnv m_env;
    std::string m_settings;
};

// A PNM picture as scanimage writes it: P4 (bits, 1 black), P5 (grey) or P6 (RGB), 8 or 16 bits.
struct Pnm
{
    char kind = 0; // '4', '5' or '6'
    int width = 0, height = 0;
    int maxValue = 1;
    std::vector<uint8_t> data; // the raster as in the file

    // The bytes of a row: scanimage writes SANE's lines as they come, longer than the width says
    // when the device pads them.
    size_t Stride() const
    {
        const size_t channels = kind == '6' ? 3 : 1;
        const size_t bytes =
            kind == '4' ? (size_t(width) + 7) / 8 : size_t(width) * channels * (maxValue > 255 ? 2 : 1);
        return std::max(bytes, data.size() / size_t(height));
    }
    // A sample of an 8- or 16-bit picture, cut to 8 bits as a program taking 8 bits would.
    uint8_t Sample8(int x, int y, int channel) const
    {
        const int channels = kind == '6' ? 3 : 1;
        const size_t at = size_t(x) * channels + channel;
        return data[size_t(y) * Stride() + (maxValue > 255 ? 2 * at : at)];
    }
    // A bit of a P4 picture: 1 black.
    int Bit(int x, int y) const { return (data[size_t(y) * Stride() + x / 8] >> (7 - x % 8)) & 1; }
};

inline bool ParsePnm(const std::string& bytes, Pnm& out)
{
    size_t at = 0;
    auto token = [&]() -> std::string
    {
        while (at < bytes.size())
        {
            if (bytes[at] == '#')
                while (at < bytes.size() && bytes[at] != '\n')
                    ++at;
            else if (std::isspace(static_cast<unsigned char>(bytes[at])))
                ++at;
            else
                break;
        }
        std::string t;
        while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at])))
            t += bytes[at++];
        return t;
    };
    const std::string magic = token();
    if (magic.size() != 2 || magic[0] != 'P' || (magic[1] != '4' && magic[1] != '5' && magic[1] != '6'))
        return false;
    out.kind = magic[1];
    out.width = std::stoi(token());
    out.height = std::stoi(token());
    out.maxValue = out.kind == '4' ? 1 : std::stoi(token());
    ++at; // the one whitespace before the raster
    out.data.assign(bytes.begin() + static_cast<long>(std::min(at, bytes.size())), bytes.end());
    return out.width > 0 && out.height > 0;
}

// scanimage on the test device with these options (and the folder's test.conf), as PNM.
inline bool Scanimage(const std::string& device, const std::string& options, Pnm& out)
{
    const std::string file = testenv::MakeScratchDir("scanimage") + "scan.pnm";
    int status = -1;
    testenv::RunCommand("SANE_CONFIG_DIR=" + ConfigDir() + " scanimage -d " + device + " " + options +
                            " --format=pnm > " + file + " 2>/dev/null",
                        &status);
    return status == 0 && ParsePnm(testenv::ReadFile(file), out);
}

} // namespace sanetest
