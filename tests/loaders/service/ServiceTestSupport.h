// What the loader-service tests share: a fixture with a scratch folder, the message boxes answered
// and recorded, the option dialogs answering OK, and pictures of known pixels.
#pragma once
#include "Layer.h"
#include "LoaderSrv.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "TLoaderOptionsDlg.h"
#include "TestEnv.h"
#include "msgbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace service_test
{

struct ShownBox
{
    std::string text;
    unsigned type = 0;
};

class ServiceTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testenv::UsePixelMemory();
        dir = testenv::MakeScratchDir("service");
        TLoaderOptionsDlg::SetAnswerForTests(mrOk);
        m_previousHandler = win32::SetMessageBoxHandler(
            [this](HWND, const char* text, const char*, UINT type)
            {
                boxes.push_back({text, type});
                if (answers.empty())
                    return IDYES;
                const int answer = answers.front();
                answers.pop_front();
                return answer;
            });
    }
    void TearDown() override
    {
        win32::SetMessageBoxHandler(m_previousHandler);
        TLoaderOptionsDlg::SetAnswerForTests(mrOk);
    }

    std::string dir;
    std::vector<ShownBox> boxes;
    // The answers of the next boxes in order; Yes once they run out.
    std::deque<int> answers;

  private:
    win32::MessageBoxHandler m_previousHandler;
};

// The same with a loader service on a settings file of the scratch folder.
class LoaderTest : public ServiceTest
{
  protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        srv = std::make_unique<LoaderSrv>(GFileName((dir + "ImportExport.ini").c_str()));
    }
    void TearDown() override
    {
        srv.reset();
        ServiceTest::TearDown();
    }

    std::unique_ptr<LoaderSrv> srv;
};

// The names in a folder, sorted, hidden ones included (a save's temporaries are hidden).
inline std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str()))
    {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Opaque random pixels (B, G, R, 255).
inline std::vector<unsigned char> RandomPixels(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<unsigned char> bytes(size_t(width) * height * 4);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (i % 4 == 3) ? 255 : static_cast<unsigned char>(random());
    return bytes;
}

inline void SetPixels(BV::Layer* layer, const std::vector<unsigned char>& bytes)
{
    std::memcpy(layer->GetPixels()->GetBits(), bytes.data(), bytes.size());
}

inline std::vector<unsigned char> PixelsOf(const BV::Layer* layer)
{
    const unsigned char* bits = layer->GetPixels()->GetBits();
    return std::vector<unsigned char>(bits, bits + size_t(layer->GetWidth()) * layer->GetHeight() * 4);
}

// A one-layer picture of random opaque pixels.
inline BV::Picture* RandomPicture(int width, int height, unsigned seed)
{
    auto* picture = new BV::Picture(GPoint(width, height));
    SetPixels(picture->GetLayer(0), RandomPixels(width, height, seed));
    return picture;
}

} // namespace service_test
