#include "GFileNameVector.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <type_traits>

namespace
{

std::string S(const GString& s)
{
    return std::string(s.GetData(), static_cast<size_t>(s.GetLength()));
}

// Holders keep the list through the template type and delete it that way.
static_assert(std::is_base_of_v<GVector<GFileName>, GFileNameVector>);
static_assert(std::has_virtual_destructor_v<GVector<GFileName>>);

TEST(GFileNameVector, HoldsCopiesOfPathsInOrder)
{
    GFileName path("/tmp/one/a.jpg");
    GFileNameVector list;
    list.push_back(path);
    path.SetFileName("b.png", false);
    list.push_back(path);
    // A folder put in front becomes the first, the others keep their order.
    list.insert(list.begin(), GFileName("/home/me/shots/"));
    path = "/elsewhere/c.tif";

    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(S(list[0]), "/home/me/shots/");
    EXPECT_EQ(S(list[1]), "/tmp/one/a.jpg");
    EXPECT_EQ(S(list[2]), "/tmp/one/b.png");
    // The entries are paths, with their parts.
    EXPECT_EQ(S(list[1].GetDirectory()), "/tmp/one/");
    EXPECT_EQ(S(list[2].GetExtension()), "png");

    // A copy of the list is independent of the original.
    GFileNameVector copy = list;
    copy[1].SetExtension("gif");
    copy.erase(copy.begin());
    EXPECT_EQ(S(copy[0]), "/tmp/one/a.gif");
    EXPECT_EQ(S(list[1]), "/tmp/one/a.jpg");
    EXPECT_EQ(list.size(), 3u);

    std::unique_ptr<GVector<GFileName>> held(new GFileNameVector{GFileName("/x/y.z")});
    EXPECT_EQ(S(held->front().GetFileName(true)), "y.z");
}

} // namespace
