// The effect environment: strings by value on any thread, the colour dialog's answers.
#include "TestEffect.h"

#include "EffectEnvProcs.h"
#include "Headless.h"
#include "TForm.h"
#include "TMyColorDialog.h"
#include "TScreen.h"
#include "message.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace
{

TEST(EffectEnvStd, StringsAreTheCallersOwnOnEveryThread)
{
    TestEffect effect;
    EffectEnv& env = effect.GetEnv();
    const GString strength = env.LoadString(50049);
    const GString density = env.LoadString(49378);
    EXPECT_STREQ(strength.GetData(), "Strength");
    EXPECT_STREQ(density.GetData(), "Density");
    EXPECT_STREQ(env.LoadString(1).GetData(), "");

    // Two threads loading different texts at once never see each other's.
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 2; ++t)
        threads.emplace_back(
            [&env, &wrong, t]
            {
                const int id = t == 0 ? 50049 : 49378;
                const std::string expected = t == 0 ? "Strength" : "Density";
                for (int i = 0; i < 2000; ++i)
                    if (env.LoadString(id).GetData() != expected)
                        ++wrong;
            });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(EffectEnvStd, AGradientIsPickedOnlyThroughTheInstalledDialog)
{
    uint32_t table[256];
    for (uint32_t& c : table)
        c = 0x12345678u;
    TestEffect effect;
    effect.GetEnv().PickGradient(table);
    EXPECT_EQ(table[0], 0x12345678u);
    SetGradientPicker(
        [](uint32_t* t)
        {
            for (int i = 0; i < 256; ++i)
                t[i] = uint32_t(i);
            return true;
        });
    effect.GetEnv().PickGradient(table);
    SetGradientPicker(nullptr);
    EXPECT_EQ(table[0], 0u);
    EXPECT_EQ(table[255], 255u);
}

// Closes the colour dialog with the result from within its own message loop: a message posted to
// a window of ours before the dialog opens is dispatched there.
class DialogCloser
{
  public:
    static constexpr UINT kScript = WM_APP + 27;

    DialogCloser() : m_host(std::make_unique<TForm>(nullptr, 0))
    {
        m_host->SetBounds(0, 0, 50, 50);
        TWndMethod previous = m_host->GetWindowProc();
        m_host->SetWindowProc(
            [this, previous](TMessage& m)
            {
                if (m.Msg != kScript)
                {
                    previous(m);
                    return;
                }
                for (int i = 0; i < Screen->GetFormCount(); ++i)
                    if (auto* dialog = dynamic_cast<TMyColorDialog*>(Screen->GetForm(i));
                        dialog && dialog->GetVisible())
                    {
                        dialog->SetModalResult(m_result);
                        return;
                    }
                // Not open yet: look again later, within bounds.
                if (++m_tries < 1000)
                    PostMessageA(m_host->GetHandle(), kScript, 0, 0);
            });
    }
    // The next dialog closes with the result (1 OK, 2 cancel).
    void CloseNextWith(int result)
    {
        m_result = result;
        m_tries = 0;
        PostMessageA(m_host->GetHandle(), kScript, 0, 0);
    }

  private:
    std::unique_ptr<TForm> m_host;
    int m_result = 2;
    int m_tries = 0;
};

TEST(EffectEnvStd, TheColourDialogAnswersTheColourCancelledOrWithFullAlphaConfirmed)
{
    display::UseHeadless();
    DialogCloser closer;
    TestEffect effect;
    closer.CloseNextWith(2);
    EXPECT_EQ(effect.GetEnv().PickColor(0x00123456u), 0x00123456u);
    closer.CloseNextWith(1);
    EXPECT_EQ(effect.GetEnv().PickColor(0x00123456u), 0xFF123456u);
    closer.CloseNextWith(1);
    EXPECT_EQ(effect.GetEnv().PickColor(0xFFABCDEFu), 0xFFABCDEFu);
}

} // namespace
