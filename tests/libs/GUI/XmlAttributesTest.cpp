/*
 * Checks the attribute readers for int, float and bool against one small parsed element. A
 * reader's return value says whether the attribute could be read, while the value itself goes out
 * through the reference argument, which a failed read must leave as it was.
 */
#include "XmlAttributes.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

namespace
{

TEST(XmlAttributesTest, ReadersLeaveTheValueAloneUnlessTheTextIsGood)
{
    TiXmlDocument doc;
    doc.Parse("<C hex='0x1F' dec='-12' empty='' bad='12abc' real='2.5' yes='true' no='false' odd='TRUE'/>");
    const TiXmlElement* e = doc.RootElement();
    ASSERT_NE(e, nullptr);
    struct IntCase
    {
        const char* attribute;
        bool ok;
        int value;
    };
    // Numbers read as far as they go, as the program's string conversion does.
    const IntCase ints[] = {{"hex", true, 31}, {"dec", true, -12},    {"empty", false, 7},
                            {"bad", true, 12}, {"missing", false, 7}, {"real", true, 2}};
    for (const IntCase& c : ints)
    {
        // Starting at 7, the value the failing cases expect, shows that a failed read wrote
        // nothing.
        int value = 7;
        EXPECT_EQ(ReadIntAttribute(e, c.attribute, value), c.ok) << c.attribute;
        EXPECT_EQ(value, c.value) << c.attribute;
    }
    double real = 9;
    EXPECT_TRUE(ReadFloatAttribute(e, "real", real));
    EXPECT_DOUBLE_EQ(real, 2.5);
    real = 9;
    EXPECT_FALSE(ReadFloatAttribute(e, "empty", real));
    EXPECT_FALSE(ReadFloatAttribute(e, "missing", real));
    EXPECT_DOUBLE_EQ(real, 9);

    bool flag = false;
    EXPECT_TRUE(ReadBoolAttribute(e, "yes", flag));
    EXPECT_TRUE(flag);
    // True here means that the text was understood; the flag carries the "no".
    EXPECT_TRUE(ReadBoolAttribute(e, "no", flag));
    EXPECT_FALSE(flag);
    // Set to true first, so a failed read that cleared the flag would show; "TRUE" is refused
    // because case matters.
    flag = true;
    EXPECT_FALSE(ReadBoolAttribute(e, "odd", flag));
    EXPECT_FALSE(ReadBoolAttribute(e, "missing", flag));
    EXPECT_TRUE(flag);
    int untouched = 3;
    EXPECT_FALSE(ReadIntAttribute(nullptr, "hex", untouched));
    EXPECT_EQ(untouched, 3);
}

} // namespace
