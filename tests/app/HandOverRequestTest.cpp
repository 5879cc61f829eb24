// Records that arrive from other processes: only the exact size of each code is read, and no
// text field is read past its end.
#include "HandOverRequest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

TEST(HandOverRequest, OnlyTheExactSizeOfEachCodeIsRead)
{
    const std::vector<std::pair<unsigned, unsigned>> sizes = {
        {1, 261}, {2, 261}, {3, 261}, {4, 516}, {5, 776}, {10, 261}, {11, 280}, {12, 262}, {13, 262}};
    std::vector<unsigned char> bytes(2000, 0);
    std::memcpy(bytes.data(), "f.jpg", 5);
    for (const auto& [code, size] : sizes)
    {
        SCOPED_TRACE(code);
        EXPECT_TRUE(HandOverRequest::FromRecord(code, bytes.data(), size));
        for (unsigned wrong : {0u, 1u, size - 1, size + 1, 260u, 2000u})
        {
            if (wrong == size)
                continue;
            EXPECT_FALSE(HandOverRequest::FromRecord(code, bytes.data(), wrong)) << wrong;
        }
        EXPECT_FALSE(HandOverRequest::FromRecord(code, nullptr, size));
    }
    for (unsigned code : {0u, 6u, 7u, 9u, 14u, 0x10005u})
        EXPECT_FALSE(HandOverRequest::FromRecord(code, bytes.data(), 261)) << code;
}

// The template editor's answer reuses code 5 with 260 bytes: it is no layout request.
TEST(HandOverRequest, TemplateEditorAnswerIsNoLayoutRequest)
{
    std::optional<std::vector<unsigned char>> answer = MakeTemplateEditorAnswer("/p/t.tpl");
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->size(), 260u);
    EXPECT_STREQ(reinterpret_cast<const char*>(answer->data()), "/p/t.tpl");
    EXPECT_FALSE(HandOverRequest::FromRecord(kHandOverDvdLayoutBackground, answer->data(), 260));
    EXPECT_FALSE(MakeTemplateEditorAnswer(std::string(260, 'a').c_str()));
}

// A field without a zero byte ends at its last byte; nothing of the next field leaks in.
TEST(HandOverRequest, TextFieldsEndInsideTheirField)
{
    std::vector<unsigned char> r(776, 'A');
    std::memset(r.data() + 260, 'B', 260);
    std::memset(r.data() + 520, 'C', 256);
    std::optional<HandOverRequest> q = HandOverRequest::FromRecord(5, r.data(), 776);
    ASSERT_TRUE(q);
    EXPECT_EQ(std::string(q->file.GetData()), std::string(259, 'A'));
    EXPECT_EQ(std::string(q->secondFile.GetData()), std::string(259, 'B'));
    EXPECT_EQ(std::string(q->layout.GetData()), std::string(255, 'C'));

    // Bytes behind the zero carry no meaning.
    std::vector<unsigned char> f(261, 0xEE);
    std::memcpy(f.data(), "ab\0cd", 5);
    f[260] = 1;
    q = HandOverRequest::FromRecord(1, f.data(), 261);
    ASSERT_TRUE(q);
    EXPECT_EQ(std::string(q->file.GetData()), "ab");
    EXPECT_TRUE(q->last);
}

TEST(HandOverRequest, RecordLayout)
{
    HandOverRequest t;
    t.code = kHandOverTemplateEditor;
    t.file = "f";
    t.editorWindow = 0x1A2B;
    t.left = -5;
    t.top = 8;
    t.right = 10;
    t.bottom = 20;
    std::optional<std::vector<unsigned char>> r = t.ToRecord();
    ASSERT_TRUE(r);
    ASSERT_EQ(r->size(), 280u);
    EXPECT_EQ((*r)[0], 'f');
    EXPECT_EQ((*r)[1], 0);
    const unsigned char tail[20] = {0x2B, 0x1A, 0,  0, 0xFB, 0xFF, 0xFF, 0xFF, 8, 0,
                                    0,    0,    10, 0, 0,    0,    20,   0,    0, 0};
    EXPECT_EQ(std::memcmp(r->data() + 260, tail, 20), 0);

    HandOverRequest v;
    v.code = kHandOverVantorStart;
    v.mode = 3;
    v.page = 9;
    r = v.ToRecord();
    ASSERT_TRUE(r);
    ASSERT_EQ(r->size(), 262u);
    EXPECT_EQ((*r)[260], 3);
    EXPECT_EQ((*r)[261], 9);

    // A forged rectangle the wrong way round is normalised on arrival.
    std::vector<unsigned char> forged(280, 0);
    const int32_t rect[4] = {10, 20, 5, 8};
    std::memcpy(forged.data() + 264, rect, sizeof rect);
    std::optional<HandOverRequest> q = HandOverRequest::FromRecord(11, forged.data(), 280);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->left, 5);
    EXPECT_EQ(q->top, 8);
    EXPECT_EQ(q->right, 10);
    EXPECT_EQ(q->bottom, 20);
}

} // namespace
