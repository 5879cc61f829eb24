/*
 * Connects the brush library, a paint tool and the option bar. A choice in the brush list goes to
 * the tool by name, a change in the library refills the list, and SelectBrush lets a caller make
 * the list show a given brush. InstallBrushTools supplies the functions through which the brush
 * tools clone, name and listen to brushes and create their panels. The brush button runs one
 * toggle function shared by the panels.
 */
#include "PaintToolModeDlg.h"

#include "Brush.h"
#include "GFunctor.h"
#include "GcButton.h"
#include "GcComboBox.h"
#include "GcImage.h"
#include "GcLabel.h"
#include "GcNumEdit.h"
#include "PaintToolMode.h"
#include "SelPaintToolModeDlg.h"
#include "ToolMode.h"

#include <new>
#include <string>
#include <string_view>

namespace
{

// A local static, so it exists from the first use on; it is empty until SetBrushFormToggle fills
// it.
std::function<void()>& BrushFormToggle()
{
    static std::function<void()> toggle;
    return toggle;
}

// A brush listener that runs a function.
class EditedListener : public Brush::Listener
{
  public:
    explicit EditedListener(std::function<void()> edited) : m_edited(std::move(edited)) {}
    void Invoke(Brush*) override
    {
        if (m_edited)
            m_edited();
    }
    // Two std::function objects cannot be compared, so a listener equals only itself.
    bool IsEqual(const Brush::Listener& other) const override { return &other == this; }

  private:
    std::function<void()> m_edited;
};

constexpr int kBrushComboWidth = 160;
constexpr int kBrushComboRows = 30;
constexpr int kStyleComboWidth = 89;
constexpr int kComboHeight = 21;

} // namespace

PaintToolModeDlg::PaintToolModeDlg(ToolMode* tool, BrushSrv* brushes)
    : m_tool(tool), m_brushes(brushes), m_brushCombo(NewComboBox(0, kBrushComboWidth, kComboHeight, 50305)),
      BrushDlg(NewButton("BrushDlg", 50306)), m_styleLabel(NewLabel(50203, true)),
      m_styleCombo(NewComboBox(49520, kStyleComboWidth, kComboHeight, 0))
{
    m_brushCombo->SetDropDownCount(kBrushComboRows);
    // Editable, so that an edited brush can show its name with "*", which no item has.
    m_brushCombo->SetEditable(true);
    m_brushCombo->SetOnChange(
        new GFunctor1_void<PaintToolModeDlg, GcComboBox*>(this, &PaintToolModeDlg::OnBrushSelected));
    BrushDlg->SetOnClick(
        new GFunctor1_void<PaintToolModeDlg, GcButton*>(this, &PaintToolModeDlg::OnBrushDlgClicked));
    m_styleCombo->SetItemIndex(0, false);
    FillBrushCombo();
    if (m_brushes)
    {
        // The pointer is kept because the destructor needs it to take this same callback out
        // again; otherwise the library would call a destroyed panel.
        m_brushSetListener =
            new GFunctor1_void<PaintToolModeDlg, BrushSrv*>(this, &PaintToolModeDlg::OnBrushSetChanged);
        m_brushes->AddChangedCallback(m_brushSetListener);
    }

    // The list gets plain pointers; the unique_ptr members go on owning these controls.
    Controls().push_back(m_brushCombo.get());
    Controls().push_back(BrushDlg.get());
    Controls().push_back(CreateDivider());
    Controls().push_back(m_styleLabel.get());
    Controls().push_back(m_styleCombo.get());
    Controls().push_back(CreateDivider());
    Controls().push_back(m_mixOpCombo.get());
    Controls().push_back(m_transpEdit.get());
}

PaintToolModeDlg::~PaintToolModeDlg()
{
    if (m_brushes && m_brushSetListener)
        m_brushes->RemoveChangedCallback(m_brushSetListener);
}

void PaintToolModeDlg::InstallBrushTools(BrushSrv* brushes)
{
    // An empty library replaces the functions below, which hold the raw brushes pointer and must
    // not run once it is gone.
    if (!brushes)
    {
        BrushToolMode::SetLibrary({});
        return;
    }
    BrushToolMode::Library library;
    library.cloneToolBrush = [brushes](size_t index) -> LayerBrush*
    {
        const Brush* brush = brushes->GetToolBrush(index);
        // The caller gets a clone of its own and has to delete it, so edits to it leave the
        // library's brush alone.
        return brush ? brush->Clone().release() : nullptr;
    };
    library.brushName = [](LayerBrush* brush)
    {
        const auto* own = dynamic_cast<const Brush*>(brush);
        return own ? own->GetName() : GString();
    };
    library.listenToBrush = [](LayerBrush* brush, std::function<void()> edited)
    {
        // A LayerBrush that is not a Brush has no listener to set and is passed over.
        if (auto* own = dynamic_cast<Brush*>(brush))
            own->SetListener(new (std::nothrow) EditedListener(std::move(edited)));
    };
    library.makePaintPanel = [brushes](PaintToolMode* tool) -> BrushToolMode::Panel*
    { return new (std::nothrow) PaintToolModeDlg(tool, brushes); };
    library.makeSelPaintPanel = [brushes](SelPaintToolMode* tool) -> BrushToolMode::Panel*
    { return new (std::nothrow) SelPaintToolModeDlg(tool, brushes); };
    BrushToolMode::SetLibrary(std::move(library));
}

void PaintToolModeDlg::SetBrushFormToggle(std::function<void()> toggle)
{
    BrushFormToggle() = std::move(toggle);
}

bool PaintToolModeDlg::IsLineMode() const
{
    return m_styleCombo->GetItemIndex() == 1;
}

// Walks the items' text line by line, comparing whole names with case. For "Soft" in
// "Hard\r\nSoft\r\n", the first line fails, six characters are dropped and index 1 is returned. Of
// two equal names the first is found.
int PaintToolModeDlg::IndexOfBrush(const GString& name) const
{
    const GString items = m_brushCombo->GetItemsText();
    // The items, one a line ended by CR LF, in list order.
    const std::string_view wanted(name.GetData());
    std::string_view rest(items.GetData());
    for (int index = 0; !rest.empty(); ++index)
    {
        const size_t end = rest.find("\r\n");
        // For a last line without CR LF, end is npos and substr takes all that is left.
        if (rest.substr(0, end) == wanted)
            return index;
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 2);
    }
    return -1;
}

void PaintToolModeDlg::SelectBrush(const GString& name)
{
    // The exact name is tried first, so a library brush whose own name ends in "*" is found as
    // itself.
    if (const int index = IndexOfBrush(name); index >= 0)
    {
        m_brushCombo->SetItemIndex(index, false);
        return;
    }
    // An edited brush: its library name with "*", shown in the box's edit field.
    const std::string_view text(name.GetData());
    // A lone "*" is refused, as nothing would be left to look up. "Soft*" goes on as "Soft".
    if (text.size() < 2 || text.back() != '*')
        return;
    const int index = IndexOfBrush(GString(std::string(text.substr(0, text.size() - 1)).c_str()));
    if (index < 0)
        return;
    // The item comes first and the caption second, so that the name with "*" is the text left in
    // the box.
    m_brushCombo->SetItemIndex(index, false);
    m_brushCombo->SetCaption(name);
}

void PaintToolModeDlg::SyncBrushCombo()
{
    // Selecting the index again moves the open list's highlight onto it.
    m_brushCombo->SetItemIndex(m_brushCombo->GetItemIndex(), false);
}

// The shown name has to be read before ClearItems. If the library no longer has it, SelectBrush
// changes nothing and the first item stays selected. Without a library the list is left empty.
void PaintToolModeDlg::FillBrushCombo()
{
    // The shown brush stays shown when the library still has its name.
    const GString shown = m_brushCombo->GetItemIndex() >= 0 ? m_brushCombo->GetText() : GString();
    m_brushCombo->ClearItems();
    if (!m_brushes)
        return;
    for (const auto& brush : m_brushes->GetBrushes())
        m_brushCombo->AddItem(brush->GetName());
    m_brushCombo->SetItemIndex(0, false);
    if (!shown.IsEmpty())
        SelectBrush(shown);
}

void PaintToolModeDlg::OnBrushSelected(GcComboBox*)
{
    // The name is passed on, not the index, so the tool does not depend on the list's order.
    if (m_tool)
        m_tool->SetBrushByName(m_brushCombo->GetText());
}

void PaintToolModeDlg::OnBrushDlgClicked(GcButton*)
{
    // Until a toggle is set the click does nothing; calling an empty std::function would throw.
    if (BrushFormToggle())
        BrushFormToggle()();
}

void PaintToolModeDlg::OnBrushSetChanged(BrushSrv*)
{
    FillBrushCombo();
}
