// What the text tool's tests share: the tool with its real panel in a tool service, editing on a
// picture in a window that records what each flush repainted.
#pragma once
#include "TextToolMode.h"

#include "Core.h"
#include "GcButton.h"
#include "GcComboBox.h"
#include "GuiTestSupport.h"
#include "Layer.h"
#include "ModalSession.h"
#include "Picture.h"
#include "PictureAction.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "SessionSrv.h"
#include "TextObject.h"
#include "TextToolModalSession.h"
#include "TextToolModeDlg.h"
#include "ToolModeSrv.h"
#include "ToolModeTestView.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace texttest
{

using BV::Picture;
using BV::TextObject;

inline constexpr int kCtrlEnter = 13;
inline constexpr int kEscape = 27;
inline constexpr int kHome = 36;
inline constexpr int kRight = 39;

// A picture window that keeps what each flush repainted of the picture and whether the selection
// outline is shown.
class TextView : public tooltest::TestView
{
  public:
    using TestView::TestView;
    void FlushDamagedRect() override
    {
        flushed.push_back(GetPicture()->GetChangedArea());
        GetPicture()->ClearChangedArea();
    }
    void ShowSelection(bool shown) override { selectionShown = shown; }

    std::vector<GRect> flushed;
    bool selectionShown = true;
};

// The characters of a text object, without its closing line end.
inline std::string TextOf(const TextObject& text)
{
    std::string s;
    for (const TextTag* t = text.GetTags(); t; t = t->next)
        if (t->next || !t->IsLineEnd())
            s += t->GetText();
    return s;
}

// A picture point on the character of that index, in its left or right half (the caret goes
// before or after it).
inline GPoint OnCharacter(const TextObject& text, int index, bool rightHalf)
{
    const TextTag* t = text.GetTags();
    for (int i = 0; i < index && t; ++i)
        t = t->next;
    if (!t)
        return GPoint(-1, -1);
    const int x = rightHalf ? t->x + t->width - 2 : t->x + 1;
    return text.GetPosition() + GPoint(text.GetMargin() + text.GetShiftX() + x,
                                       text.GetMargin() + text.GetShiftY() + t->y + t->height / 2);
}

class TextToolModeTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        GcComboBox::SetHostWindow(m_host.get());
        testenv::UsePixelMemory();
        Core::SetSessionSrv(&m_sessions);
        TextToolMode::SetPanelFactory([this](TextToolMode* tool) -> TextPanel*
                                      { return new TextToolModeDlg(tool, m_fonts ? &*m_fonts : nullptr); });
        m_fonts = std::vector<GString>{GString("Arial"), GString("Liberation Sans")};
        m_tools = std::make_unique<ToolModeSrv>();
        m_tool = new TextToolMode();
        m_tools->AddMode(m_tool);
        Core::SetToolModeSrv(m_tools.get());
        m_picture = std::make_unique<Picture>(GPoint(300, 160));
        ASSERT_TRUE(m_picture->PushDefaultModalSession());
        m_view = std::make_unique<TextView>(m_picture.get());
    }
    void TearDown() override
    {
        if (m_tool->IsEditing())
            m_picture->PopModalSession(Picture::PopCancel);
        m_view.reset();
        m_picture.reset();
        Core::SetToolModeSrv(nullptr);
        // The panels' fields go before the window that holds them.
        m_tools.reset();
        TextToolMode::SetPanelFactory(nullptr);
        Core::SetSessionSrv(nullptr);
        GcComboBox::SetHostWindow(nullptr);
        GuiFixture::TearDown();
    }

    TextToolModeDlg& Panel() { return *dynamic_cast<TextToolModeDlg*>(m_tool->GetPanel()); }
    void Click(const GPoint& p)
    {
        m_tool->OnMouseDown(m_view.get(), p, p, ToolMode::LeftButton, ToolMode::ButtonLeft);
        m_tool->OnMouseUp(m_view.get(), p, p, 0, ToolMode::ButtonLeft);
    }
    bool Key(int key, ShiftState shift = 0)
    {
        ToolKeyInfo info;
        info.key = key;
        info.firstPress = 1;
        info.shift = shift;
        return m_tool->OnKeyDown(m_view.get(), info);
    }
    void Type(const char* text)
    {
        for (const char* c = text; *c; ++c)
            m_tool->OnKeyPress(m_view.get(), *c);
    }
    size_t UndoCount() const { return m_picture->GetTopModalSession()->GetUndoList().size(); }
    GString LastUndoName() const { return m_picture->GetTopModalSession()->GetUndoList().back()->GetName(); }
    TextObject* TextLayer(int index) const { return dynamic_cast<TextObject*>(m_picture->GetLayer(index)); }
    // A picture point on an opaque pixel of the layer.
    static GPoint InkOf(const BV::Layer& layer)
    {
        const PixMapARGB32& pixels = *layer.GetPixels();
        for (int y = 0; y < pixels.GetHeight(); ++y)
            for (int x = 0; x < pixels.GetWidth(); ++x)
                if ((*pixels.GetPixelPtr(x, y) >> 24) == 255)
                    return layer.GetPosition() + GPoint(x, y);
        return GPoint(-1, -1);
    }
    // A confirmed text "Hi" at (20, 20); its layer.
    TextObject* MakeHi()
    {
        Click(GPoint(20, 20));
        Type("Hi");
        EXPECT_TRUE(Key(kCtrlEnter, ToolMode::CtrlKey));
        return TextLayer(m_picture->GetLayerCount() - 1);
    }

    BV::SessionSrv m_sessions;
    std::optional<std::vector<GString>> m_fonts;
    std::unique_ptr<ToolModeSrv> m_tools;
    TextToolMode* m_tool = nullptr;
    std::unique_ptr<Picture> m_picture;
    std::unique_ptr<TextView> m_view;
};

} // namespace texttest
