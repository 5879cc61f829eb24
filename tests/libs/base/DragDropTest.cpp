// Clipboard format keys and the drag-and-drop layer: the OLE objects on their own, and whole
// drags between two windows on the headless display.
#include "CEnumFormatEtc.h"
#include "GClipboardFormat.h"
#include "GDataObjectWrapper.h"
#include "GDropSource.h"
#include "GDropSourceTypeHandler.h"
#include "GDropSourceWrapper.h"
#include "GDropTarget.h"
#include "GDropTargetTypeHandler.h"
#include "GDropTargetWrapper.h"

#include "Headless.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// Allocates exactly as many bytes as the string holds and adds no terminator, so the block's size
// is the data's length and embedded zero bytes survive. The block is movable, so its handle is not
// an address and has to be locked before it is written. The caller owns the handle and frees it.
HGLOBAL Block(const std::string& bytes)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

// Reads a block back by its own size instead of stopping at a zero byte, so a copy of the wrong
// length fails the comparison as surely as one with wrong bytes.
std::string Bytes(HGLOBAL h)
{
    const void* p = GlobalLock(h);
    // A handle that cannot be locked, such as a freed one, gives a marker text. An expectation
    // then fails with a readable value instead of reading through a null pointer.
    if (!p)
        return "<dead>";
    std::string out(static_cast<const char*>(p), GlobalSize(h));
    GlobalUnlock(h);
    return out;
}

// Fills in the usual request: no target device, the content aspect, and index -1, which in OLE
// stands for all of the data. Tests vary the remaining parts, the format and the medium.
FORMATETC Described(CLIPFORMAT format, DWORD tymed = TYMED_HGLOBAL)
{
    return FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, tymed};
}

// Offers one block under one key. GetData gives out the same handle on every call and the
// destructor frees it, so whoever asks must copy the block and never free it. The handler has to
// outlive the drag source that holds a pointer to it; the tests declare handlers before the
// source, which makes them go last.
class SourceHandler : public GDropSourceTypeHandler
{
  public:
    SourceHandler(GClipboardFormat key, const std::string& bytes) : m_block(Block(bytes)), m_key(key) {}
    ~SourceHandler() override { GlobalFree(m_block); }
    GClipboardFormat GetFormat() override { return m_key; }
    HGLOBAL GetData() override { return m_block; }
    // Public so that a test can read the block after a drag and see that it is still alive and
    // unchanged.
    HGLOBAL m_block;

  private:
    GClipboardFormat m_key;
};

// Keeps every dropped block as the bytes and length it was given; takes the data unless told to
// refuse it.
class TargetHandler : public GDropTargetTypeHandler
{
  public:
    explicit TargetHandler(GClipboardFormat key) : m_key(key) {}
    GClipboardFormat GetFormat() override { return m_key; }
    // Records the drop before it answers, so a refused drop still counts in drops. That lets a
    // test tell a handler that was asked and said no from one that was never reached. The bytes
    // are copied out by length, which keeps embedded zeros.
    bool Drop(void* data, size_t length, const POINTL* point) override
    {
        drops.emplace_back(static_cast<const char*>(data), length);
        points.push_back(*point);
        return takes;
    }
    std::vector<std::string> drops;
    std::vector<POINTL> points;
    // Changed by a test between drops to switch the answer without building a new handler.
    bool takes = true;

  private:
    GClipboardFormat m_key;
};

} // namespace

// Negative keys stand for the system's own formats and positive keys are looked up in a registry
// filled by name. The mapping is a table, not a sign change: key -3 gives CF_DIB, whose value is
// 8.
TEST(ClipboardFormat, KeysDescribeTheirFormats)
{
    const FORMATETC dib = MakeFormatEtc(-3);
    EXPECT_EQ(dib.cfFormat, CF_DIB);
    EXPECT_EQ(dib.ptd, nullptr);
    EXPECT_EQ(dib.dwAspect, DVASPECT_CONTENT);
    EXPECT_EQ(dib.lindex, -1);
    EXPECT_EQ(dib.tymed, TYMED_HGLOBAL);
    EXPECT_EQ(MakeFormatEtc(-1).cfFormat, CF_TEXT);
    EXPECT_EQ(MakeFormatEtc(-2).cfFormat, CF_BITMAP);
    // A key with no entry gives format 0 instead of an error, so callers have to treat 0 as no
    // format. Key 5 must stay unregistered for this to hold.
    EXPECT_EQ(MakeFormatEtc(5).cfFormat, 0) << "key 5 was never registered";
    EXPECT_EQ(GetClipboardFormatId(5), 0u);

    ASSERT_TRUE(RegisterClipboardFormatName(1, "Brovista Layer 1.0"));
    const unsigned layer = GetClipboardFormatId(1);
    // Ids that the system hands out for registered names lie in the range 0xC000 to 0xFFFF, clear
    // of the predefined formats.
    EXPECT_GE(layer, 0xC000u);
    EXPECT_EQ(MakeFormatEtc(1).cfFormat, layer);
    ASSERT_TRUE(RegisterClipboardFormatName(7, "Brovista Layer 1.0"));
    EXPECT_EQ(GetClipboardFormatId(7), layer) << "the same name gives the same id";
    // Key 1 already has an entry here, so this shows that a failed registration does not overwrite
    // the id with 0.
    EXPECT_FALSE(RegisterClipboardFormatName(1, "")) << "the system gives no id";
    EXPECT_EQ(GetClipboardFormatId(1), layer) << "and the registry is unchanged";
    ASSERT_TRUE(RegisterClipboardFormatName(7, "Something Else"));
    EXPECT_NE(GetClipboardFormatId(7), layer) << "a new name replaces the entry";
}

TEST(ClipboardFormat, DuplicateGlobalCopiesIntoAFixedBlock)
{
    // The length is passed explicitly because a plain literal would end at the zero byte and leave
    // only "a" to copy.
    HGLOBAL original = Block(std::string("a\0b", 3));
    HGLOBAL copy = DuplicateGlobal(original);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    // For a fixed block the handle is the address, so locking it returns the handle itself. A
    // movable copy would give a different value here.
    EXPECT_EQ(GlobalLock(copy), copy) << "fixed";
    // The copy is read before the original is freed and belongs to the caller, who frees it at the
    // end.
    EXPECT_EQ(Bytes(copy), std::string("a\0b", 3));
    GlobalFree(original);
    EXPECT_EQ(DuplicateGlobal(original), nullptr) << "a freed block gives none";
    EXPECT_EQ(DuplicateGlobal(nullptr), nullptr);
    GlobalFree(copy);
}

// Walks the enumerator through its whole contract. The position is the number of entries already
// passed, from 0 to 2 here; a call that gets fewer entries than it asked for returns S_FALSE but
// still moves to the end.
TEST(FormatEnumerator, NextSkipResetClone)
{
    FORMATETC formats[2] = {Described(CF_TEXT), Described(CF_DIB)};
    IEnumFORMATETC* e = nullptr;
    // An empty list, a missing array and a missing place for the result are each refused, and e is
    // not used until a creation has succeeded.
    EXPECT_EQ(CreateFormatEnumerator(0, formats, &e), E_INVALIDARG);
    EXPECT_EQ(CreateFormatEnumerator(2, nullptr, &e), E_INVALIDARG);
    EXPECT_EQ(CreateFormatEnumerator(2, formats, nullptr), E_INVALIDARG);
    ASSERT_EQ(CreateFormatEnumerator(2, formats, &e), S_OK);
    formats[0].cfFormat = 99; // the enumerator has its own copy

    FORMATETC out[3] = {};
    // Starts at a value that no call can return, so the expectations prove that Next wrote the
    // count.
    ULONG fetched = 77;
    // Three are asked for and two exist, so both are delivered with a count of 2 and S_FALSE. A
    // caller that looks only at the result code would lose them.
    EXPECT_EQ(e->Next(3, out, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(out[0].cfFormat, CF_TEXT);
    EXPECT_EQ(out[1].cfFormat, CF_DIB);
    // At the end the count is written as 0, not left at the earlier 2.
    EXPECT_EQ(e->Next(1, out, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(e->Next(0, out, &fetched), E_INVALIDARG);
    EXPECT_EQ(e->Next(1, nullptr, &fetched), E_INVALIDARG);
    EXPECT_EQ(e->Reset(), S_OK);
    EXPECT_EQ(e->Skip(5), S_FALSE);
    EXPECT_EQ(e->Reset(), S_OK);
    // The count may be left out; S_OK alone then says that everything asked for was delivered. The
    // position is now 1.
    EXPECT_EQ(e->Next(1, out, nullptr), S_OK);
    EXPECT_EQ(out[0].cfFormat, CF_TEXT);

    // Both enumerators stand at position 1 from here. The clone reads CF_DIB and reaches 2, so its
    // Skip fails, while the original is still at 1 and can skip one more entry. This shows that
    // they share no position.
    IEnumFORMATETC* clone = nullptr;
    ASSERT_EQ(e->Clone(&clone), S_OK);
    EXPECT_EQ(clone->Next(1, out, &fetched), S_OK) << "the clone goes on from the same position";
    EXPECT_EQ(out[0].cfFormat, CF_DIB);
    EXPECT_EQ(clone->Skip(1), S_FALSE);
    EXPECT_EQ(e->Skip(1), S_OK) << "the original stayed behind; now at the end, not beyond it";
    EXPECT_EQ(e->Skip(1), S_FALSE);

    // Starts as a non-null pointer so that the test can see QueryInterface clear it on failure, as
    // COM requires.
    void* other = &other;
    EXPECT_EQ(e->QueryInterface(IID_IDropTarget, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    void* self = nullptr;
    EXPECT_EQ(e->QueryInterface(IID_IUnknown, &self), S_OK);
    EXPECT_EQ(self, static_cast<void*>(e));
    // Creation gave one reference and QueryInterface a second, so AddRef returns 3 and three
    // releases bring the count to 0. The clone has a count of its own and needs just one release.
    EXPECT_EQ(e->AddRef(), 3u);
    EXPECT_EQ(e->Release(), 2u);
    EXPECT_EQ(e->Release(), 1u);
    EXPECT_EQ(e->Release(), 0u);
    EXPECT_EQ(clone->Release(), 0u);
}

// Covers who owns the memory at each step: the giver keeps its block, each GetData makes a new one
// for the receiver, and the data object frees neither.
TEST(DataObject, EveryGetDataHandsOutItsOwnCopy)
{
    HGLOBAL block = Block("layer bytes");
    // The first entry is text on a GDI medium with no handle behind it, the second a real memory
    // block. The pair makes it possible to test a format that is listed but cannot be delivered.
    FORMATETC formats[2] = {Described(CF_TEXT, TYMED_GDI), Described(CF_DIB)};
    STGMEDIUM media[2] = {};
    media[0].tymed = TYMED_GDI;
    media[1].tymed = TYMED_HGLOBAL;
    media[1].hGlobal = block;
    GDataObjectWrapper* data = GDataObjectWrapper::Create(formats, media, 2);
    ASSERT_NE(data, nullptr);

    FORMATETC ask = Described(CF_DIB);
    ask.lindex = 5; // index and target device are not compared
    STGMEDIUM first{}, second{};
    ASSERT_EQ(data->GetData(&ask, &first), S_OK);
    ASSERT_EQ(data->GetData(&ask, &second), S_OK);
    EXPECT_NE(first.hGlobal, second.hGlobal);
    EXPECT_NE(first.hGlobal, block);
    // A null release object tells the receiver that the memory is its own, so ReleaseStgMedium
    // frees it directly.
    EXPECT_EQ(first.pUnkForRelease, nullptr);
    // Changing the first copy and then reading the second shows that the two share no storage,
    // which different handles alone would not prove.
    static_cast<char*>(GlobalLock(first.hGlobal))[0] = 'X';
    GlobalUnlock(first.hGlobal);
    EXPECT_EQ(Bytes(second.hGlobal), "layer bytes");
    ReleaseStgMedium(&first);
    ReleaseStgMedium(&second);

    // Each row differs from an offered entry in one respect: format, medium or aspect. The last
    // row matches the text entry because the two media masks share TYMED_GDI, yet GetData fails
    // since that entry's medium is not global memory.
    struct Miss
    {
        FORMATETC ask;
        HRESULT get;
    } misses[] = {
        {Described(CF_BITMAP), DV_E_FORMATETC},                                         // not offered
        {Described(CF_DIB, TYMED_GDI), DV_E_FORMATETC},                                 // other medium
        {FORMATETC{CF_DIB, nullptr, DVASPECT_ICON, -1, TYMED_HGLOBAL}, DV_E_FORMATETC}, // other aspect
        {Described(CF_TEXT, TYMED_GDI | TYMED_HGLOBAL), DV_E_FORMATETC}, // offered, not in memory
    };
    for (Miss& m : misses)
    {
        STGMEDIUM medium{};
        EXPECT_EQ(data->GetData(&m.ask, &medium), m.get);
        // A failed call must leave the medium empty, or a receiver that releases it anyway would
        // free something it was never given.
        EXPECT_EQ(medium.hGlobal, nullptr);
    }
    // QueryGetData compares descriptions only, so a yes from it does not promise that GetData will
    // succeed. Callers have to check the result of GetData as well.
    EXPECT_EQ(data->QueryGetData(&misses[3].ask), S_OK) << "offered, though GetData cannot give it";
    EXPECT_EQ(data->QueryGetData(&misses[0].ask), DV_E_FORMATETC);
    // Refused even though ask matches the offered CF_DIB entry: the object does not fill memory
    // supplied by the caller.
    EXPECT_EQ(data->GetDataHere(&ask, &first), DV_E_FORMATETC);
    EXPECT_EQ(data->SetData(&ask, &first, FALSE), E_NOTIMPL);
    FORMATETC canonical = ask;
    // A non-null marker that is never followed; it is there so that the clearing of the field can
    // be seen.
    canonical.ptd = reinterpret_cast<DVTARGETDEVICE*>(&canonical);
    EXPECT_EQ(data->GetCanonicalFormatEtc(&ask, &canonical), E_NOTIMPL);
    EXPECT_EQ(canonical.ptd, nullptr);
    DWORD connection = 0;
    EXPECT_EQ(data->DAdvise(&ask, 0, nullptr, &connection), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(data->DUnadvise(1), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(data->EnumDAdvise(nullptr), OLE_E_ADVISENOTSUPPORTED);

    IEnumFORMATETC* e = nullptr;
    // Only the direction for reading from the object can be listed, which goes with SetData not
    // being implemented.
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, &e), E_NOTIMPL);
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &e), S_OK);
    FORMATETC listed[2] = {};
    EXPECT_EQ(e->Next(2, listed, nullptr), S_OK);
    EXPECT_EQ(listed[1].cfFormat, CF_DIB);
    e->Release();

    // A count of 0 shows that none of the calls above left a reference behind on the object.
    EXPECT_EQ(data->Release(), 0u);
    EXPECT_EQ(Bytes(block), "layer bytes") << "the giver's block outlives the data object";
    GlobalFree(block);
}

TEST(DropSourceWrapper, ButtonAndEscapeDecide)
{
    GDropSourceWrapper* source = new GDropSourceWrapper;
    // Escape wins although the left button is still down; the button is looked at only when Escape
    // was not pressed.
    EXPECT_EQ(source->QueryContinueDrag(TRUE, MK_LBUTTON), DRAGDROP_S_CANCEL);
    EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_LBUTTON | MK_CONTROL), S_OK);
    EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_CONTROL), DRAGDROP_S_DROP);
    // Only the left button keeps a drag going. With just the right one held the left counts as
    // released, which means drop.
    EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_RBUTTON), DRAGDROP_S_DROP);
    // Leaves the drawing of the cursor to OLE for whatever effect the target reports.
    EXPECT_EQ(source->GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
    void* out = nullptr;
    EXPECT_EQ(source->QueryInterface(IID_IDropSource, &out), S_OK);
    // The object starts with one reference and QueryInterface adds another, so two releases are
    // needed.
    EXPECT_EQ(source->Release(), 1u);
    EXPECT_EQ(source->Release(), 0u);
}

// The keys choose a preferred effect and the allowed mask decides whether it stands. Control asks
// for a copy, also together with Shift; anything else asks for a move. When the preferred effect
// is not allowed the other one is used: Shift with only DROPEFFECT_COPY allowed gives a copy.
// Links are not supported, so a source allowing only those gets no effect.
TEST(DropTargetWrapper, DropEffectRules)
{
    const DWORD both = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    struct Case
    {
        DWORD keys, allowed, effect;
    } cases[] = {
        {MK_CONTROL, both, DROPEFFECT_COPY},
        {MK_SHIFT, both, DROPEFFECT_MOVE},
        {0, both, DROPEFFECT_MOVE},
        {MK_CONTROL | MK_SHIFT, both, DROPEFFECT_COPY},
        {MK_CONTROL, DROPEFFECT_MOVE, DROPEFFECT_MOVE},
        {MK_SHIFT, DROPEFFECT_COPY, DROPEFFECT_COPY},
        {0, DROPEFFECT_COPY, DROPEFFECT_COPY},
        {MK_CONTROL, DROPEFFECT_NONE, DROPEFFECT_NONE},
        {0, DROPEFFECT_LINK, DROPEFFECT_NONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GDropTargetWrapper::GetDropEffect(c.keys, c.allowed), c.effect)
            << c.keys << " " << c.allowed;
}

// Calls the wrapper directly, as OLE would, without a window or a drag loop. A refused format is
// reported through the effect, while the result stays S_OK.
TEST(DropTargetWrapper, DataWithoutAHandlersFormatReachesNoHandler)
{
    GDropTarget target;
    TargetHandler text(-1), dib(-3);
    target.AddHandler(&text);
    target.AddHandler(&dib);
    GDropTargetWrapper* wrapper = new GDropTargetWrapper(&target);

    HGLOBAL block = Block("ab");
    FORMATETC format = MakeFormatEtc(-2); // a bitmap: neither handler's
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = block;
    GDataObjectWrapper* data = GDataObjectWrapper::Create(&format, &medium, 1);
    // The effect goes both ways: on entry it holds what the source allows, on return what the
    // target chose. It has to be set again before each call, or the previous answer would act as
    // the new limit.
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    EXPECT_EQ(wrapper->DragEnter(data, MK_LBUTTON, POINTL{1, 2}, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    // DragOver receives no data object, so its answer rests on the handler chosen in DragEnter.
    EXPECT_EQ(wrapper->DragOver(MK_LBUTTON | MK_CONTROL, POINTL{1, 2}, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    EXPECT_EQ(wrapper->Drop(data, MK_CONTROL, POINTL{1, 2}, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_TRUE(text.drops.empty());
    EXPECT_TRUE(dib.drops.empty());
    data->Release();

    // Text offered: the first handler in list order is chosen and gets the bytes at the drop.
    format = MakeFormatEtc(-1);
    // Reuses the medium and its block after the first data object is gone, which works because
    // that object never owned the block.
    data = GDataObjectWrapper::Create(&format, &medium, 1);
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    EXPECT_EQ(wrapper->DragEnter(data, MK_LBUTTON | MK_CONTROL, POINTL{1, 2}, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    EXPECT_EQ(wrapper->GetChosenHandler(), &text);
    EXPECT_EQ(wrapper->DragLeave(), S_OK);
    // Since the choice survives DragLeave, the Drop below finds its handler without another
    // DragEnter.
    EXPECT_EQ(wrapper->GetChosenHandler(), &text) << "kept until the next DragEnter";
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    EXPECT_EQ(wrapper->Drop(data, 0, POINTL{30, 40}, &effect), S_OK);
    // The effect is worked out afresh from the keys held at the drop: DragEnter had Control and
    // answered copy, the drop has no keys and answers move.
    EXPECT_EQ(effect, DROPEFFECT_MOVE);
    ASSERT_EQ(text.drops.size(), 1u);
    EXPECT_EQ(text.drops[0], "ab");
    EXPECT_EQ(text.points[0].x, 30);
    EXPECT_EQ(text.points[0].y, 40);
    data->Release();
    wrapper->Release();
    GlobalFree(block);
}

// The handler gets the block's length with its bytes; a drop it cannot use, or whose data cannot
// be had, reports no effect, so a moving source keeps its original.
TEST(DropTargetWrapper, AnUnusedDropHasNoEffect)
{
    GDropTarget target;
    TargetHandler text(-1);
    target.AddHandler(&text);
    GDropTargetWrapper* wrapper = new GDropTargetWrapper(&target);
    HGLOBAL block = Block(std::string("hi\0there", 8));
    FORMATETC format = MakeFormatEtc(-1);
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = block;
    GDataObjectWrapper* data = GDataObjectWrapper::Create(&format, &medium, 1);

    const DWORD both = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    // Each answer of the handler is paired with both key states, so a refusal is seen to cancel a
    // copy as well as a move.
    struct Case
    {
        bool takes;
        DWORD keys, effect;
    } cases[] = {{true, 0, DROPEFFECT_MOVE},
                 {false, 0, DROPEFFECT_NONE},
                 {false, MK_CONTROL, DROPEFFECT_NONE},
                 {true, MK_CONTROL, DROPEFFECT_COPY}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.takes << " " << c.keys);
        text.takes = c.takes;
        text.drops.clear();
        DWORD effect = both;
        ASSERT_EQ(wrapper->DragEnter(data, MK_LBUTTON, POINTL{0, 0}, &effect), S_OK);
        // DragEnter is called with only the button held in each case, so it answers move
        // throughout; the keys of the case come in at the drop.
        EXPECT_EQ(effect, DROPEFFECT_MOVE) << "offered before anyone looked at the bytes";
        effect = both;
        EXPECT_EQ(wrapper->Drop(data, c.keys, POINTL{5, 6}, &effect), S_OK);
        EXPECT_EQ(effect, c.effect);
        // Exactly one call also when the handler refuses: a refusal is not retried.
        ASSERT_EQ(text.drops.size(), 1u);
        EXPECT_EQ(text.drops[0], std::string("hi\0there", 8)) << "the whole block, zero byte and all";
    }
    data->Release();

    // Offered in memory that GetData cannot hand out: the handler never sees it.
    medium.tymed = TYMED_FILE;
    // The description claims global memory, which is enough for DragEnter to choose the handler,
    // but the medium itself is of another type. The failure therefore appears only when the bytes
    // are fetched at the drop.
    format.tymed = TYMED_FILE | TYMED_HGLOBAL;
    data = GDataObjectWrapper::Create(&format, &medium, 1);
    text.takes = true;
    text.drops.clear();
    DWORD effect = both;
    ASSERT_EQ(wrapper->DragEnter(data, MK_LBUTTON, POINTL{0, 0}, &effect), S_OK);
    ASSERT_EQ(wrapper->GetChosenHandler(), &text);
    effect = both;
    EXPECT_EQ(wrapper->Drop(data, 0, POINTL{5, 6}, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_TRUE(text.drops.empty());
    data->Release();
    wrapper->Release();
    GlobalFree(block);
}

namespace
{

LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Sets up two windows of 100 by 100, the source at x 10 and the target at x 300, both at y 10. The
// gap between x 110 and 300 belongs to neither and serves as the place where nothing accepts a
// drop. OLE is initialised around each test because registering targets and dragging both need it.
class DragFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_display = &display::UseHeadless();
        win32::input::Reset();
        // A window class is registered once for the whole process, and a second registration under
        // the same name would fail, so the flag has to outlive the single fixture.
        static bool registered = false;
        if (!registered)
        {
            WNDCLASSA wc{};
            wc.lpfnWndProc = PlainProc;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.lpszClassName = "DragDropTestWindow";
            ASSERT_NE(RegisterClassA(&wc), 0);
            registered = true;
        }
        OleInitialize(nullptr);
        m_source = Make(10, 10, 100, 100);
        m_target = Make(300, 10, 100, 100);
        // Keyboard input goes to the window with the focus, so the source is made active before
        // any key is injected.
        SetActiveWindow(m_source);
        SetFocus(m_source);
        Pump();
    }
    // The windows go while OLE is still running, and their last messages are pumped before it
    // ends. The input state is reset so that a button or key left down cannot reach the next test.
    void TearDown() override
    {
        DestroyWindow(m_source);
        DestroyWindow(m_target);
        Pump();
        OleUninitialize();
        win32::input::Reset();
    }
    HWND Make(int x, int y, int w, int h)
    {
        return CreateWindowExA(0, "DragDropTestWindow", "drag", WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    void Pump()
    {
        MSG msg;
        // The bound stops a window that keeps posting messages to itself from hanging the test.
        for (int i = 0; i < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
        {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // The user presses on the source, holds the key, moves over the target and lets go there;
    // the drag loop reads that input once it runs.
    void PlayDrag(UINT key, int x, int y)
    {
        // The press is pumped at once so that the button already counts as down when the drag
        // starts; without that the loop would see no button and drop immediately. The remaining
        // events must stay queued for the loop to read.
        m_display->InjectButton(50, 50, 1, true);
        Pump();
        if (key)
            m_display->InjectKey(key, true);
        m_display->InjectMouseMove(x, y);
        // The button goes up before the key does, so the modifier is still held at the moment of
        // the drop and decides the effect.
        m_display->InjectButton(x, y, 1, false);
        if (key)
            m_display->InjectKey(key, false);
    }

    display::Headless* m_display = nullptr;
    HWND m_source = nullptr, m_target = nullptr;
};

} // namespace

// Runs the same drag with no key, Control and Shift, then a refusal, a miss and a cancel.
// DoDragDrop returns 0 when the button was released, with or without an effect, and 1 when the
// drag was cancelled, so a source has to look at the effect before it removes anything.
TEST_F(DragFixture, DropBetweenTwoWindowsFollowsTheKeys)
{
    ASSERT_TRUE(RegisterClipboardFormatName(1, "Brovista Layer 1.0"));
    // The source offers two formats and the target knows only the second, so each drop also shows
    // that the unknown one is passed over.
    SourceHandler layer(1, "LAYER"), dib(-3, "DIBDATA");
    GDropSource source;
    ASSERT_TRUE(source.AddHandler(&layer));
    ASSERT_TRUE(source.AddHandler(&dib));

    GDropTarget target;
    TargetHandler takesDib(-3);
    ASSERT_TRUE(target.AddHandler(&takesDib));
    ASSERT_TRUE(target.Register(m_target));

    struct Case
    {
        UINT key;
        DWORD effect;
    } cases[] = {{0, DROPEFFECT_MOVE}, {VK_LCONTROL, DROPEFFECT_COPY}, {VK_LSHIFT, DROPEFFECT_MOVE}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        takesDib.drops.clear();
        takesDib.points.clear();
        PlayDrag(c.key, 350, 60);
        // DoDragDrop must overwrite this in each outcome; 99 is no effect it could report.
        DWORD effect = 99;
        EXPECT_EQ(source.DoDragDrop(effect), 0);
        EXPECT_EQ(effect, c.effect);
        ASSERT_EQ(takesDib.drops.size(), 1u);
        EXPECT_EQ(takesDib.drops[0], "DIBDATA");
        // The point arrives in screen coordinates: 350, 60 as injected, not 50, 50 as measured
        // from the target's corner.
        EXPECT_EQ(takesDib.points[0].x, 350);
        EXPECT_EQ(takesDib.points[0].y, 60);
        // Clears what the loop left in the queue, such as the release of the modifier key, before
        // the next case begins.
        Pump();
    }
    EXPECT_EQ(Bytes(dib.m_block), "DIBDATA") << "the handler's own block is untouched";

    // The target cannot use what was dropped: the source hears of no drop and keeps its layer.
    takesDib.takes = false;
    takesDib.drops.clear();
    PlayDrag(0, 350, 60);
    DWORD refused = 99;
    EXPECT_EQ(source.DoDragDrop(refused), 0);
    EXPECT_EQ(refused, 0u);
    EXPECT_EQ(takesDib.drops.size(), 1u);
    takesDib.takes = true;
    Pump();

    // Dropped where no window takes it: a drop with no effect.
    PlayDrag(0, 200, 60);
    DWORD effect = 99;
    EXPECT_EQ(source.DoDragDrop(effect), 0);
    EXPECT_EQ(effect, 0u);
    Pump();

    // Escape while dragging cancels.
    m_display->InjectButton(50, 50, 1, true);
    Pump();
    m_display->InjectMouseMove(350, 60);
    m_display->InjectKey(VK_ESCAPE, true);
    m_display->InjectKey(VK_ESCAPE, false);
    takesDib.drops.clear();
    EXPECT_EQ(source.DoDragDrop(effect), 1);
    EXPECT_EQ(effect, 0u);
    EXPECT_TRUE(takesDib.drops.empty());
    // Lets go of the button only after the cancelled drag, so that no press is left over.
    m_display->InjectButton(350, 60, 1, false);
    Pump();
}

// A source without handlers has nothing to offer, so DoDragDrop returns 2 without entering the
// drag loop and still sets the effect to 0.
TEST_F(DragFixture, EmptySourceStartsNoDrag)
{
    GDropTarget target;
    TargetHandler any(-3);
    target.AddHandler(&any);
    ASSERT_TRUE(target.Register(m_target));
    GDropSource source;
    EXPECT_FALSE(source.AddHandler(nullptr));
    SourceHandler a(-1, "a");
    EXPECT_FALSE(source.RemoveHandler(&a));
    // A release is waiting: a drag that started would end in a drop on the target.
    m_display->InjectButton(350, 60, 1, false);
    DWORD effect = 99;
    EXPECT_EQ(source.DoDragDrop(effect), 2);
    EXPECT_EQ(effect, 0u);
    EXPECT_TRUE(any.drops.empty());
    ASSERT_TRUE(source.AddHandler(&a));
    // The list accepts the same handler twice and each removal takes out one entry, so two
    // removals succeed and the third finds nothing.
    ASSERT_TRUE(source.AddHandler(&a));
    EXPECT_TRUE(source.RemoveHandler(&a));
    EXPECT_TRUE(source.RemoveHandler(&a));
    EXPECT_FALSE(source.RemoveHandler(&a));
    Pump();
}

// Follows one registration through its life: one window has at most one target, a target can move
// to another window after Revoke, and the destructor ends whatever is still registered.
TEST_F(DragFixture, RegisterAndRevoke)
{
    GDropTarget never;
    EXPECT_FALSE(never.Register(nullptr));
    EXPECT_FALSE(never.Revoke());
    EXPECT_FALSE(never.AddHandler(nullptr));

    {
        GDropTarget target;
        ASSERT_TRUE(target.Register(m_target));
        ASSERT_NE(target.GetWrapper(), nullptr);
        // What OLE holds for the window is the wrapper, not the GDropTarget itself.
        EXPECT_EQ(win32::ole::RegisteredTarget(m_target), target.GetWrapper());
        EXPECT_EQ(target.GetWrapper()->GetWindow(), m_target);

        // A second target cannot take the window, and going away does not revoke the first.
        {
            GDropTarget second;
            EXPECT_FALSE(second.Register(m_target));
            // The failed Register left the second target with no window, so there is nothing to
            // revoke and its destructor must not touch the first one's registration.
            EXPECT_FALSE(second.Revoke());
        }
        EXPECT_EQ(win32::ole::RegisteredTarget(m_target), target.GetWrapper());

        EXPECT_TRUE(target.Revoke());
        EXPECT_EQ(target.GetWrapper(), nullptr);
        EXPECT_EQ(win32::ole::RegisteredTarget(m_target), nullptr);
        EXPECT_FALSE(target.Revoke());
        // Registered again without a Revoke, so that only the end of the scope can undo it.
        ASSERT_TRUE(target.Register(m_source));
    }
    EXPECT_EQ(win32::ole::RegisteredTarget(m_source), nullptr) << "the destructor revokes";
}
