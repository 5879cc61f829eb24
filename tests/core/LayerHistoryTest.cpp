// Histories of the commands that put objects into a picture and take them out again (paste,
// object from image, duplicate, delete, cut, merge, merge all), undone and redone in any order:
// after every step the layer stack must be what a plain model of it says, byte for byte. An object
// that a delete or cut took out and its undo brought back is a new object; the paste, duplicate or
// object-from-image before it must still undo and redo.
#include "Layer.h"
#include "Object.h"
#include "PictureCommands.h"
#include "UndoTestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using BV::Picture;
using namespace undotest;

namespace
{

constexpr int kWidth = 40, kHeight = 30;

// A layer as the model keeps it: where it lies, its size and its pixels, row after row.
struct ModelLayer
{
    GPoint position;
    GPoint size;
    std::vector<uint32_t> pixels;

    bool operator==(const ModelLayer&) const = default;
};

using Stack = std::vector<ModelLayer>;

ModelLayer FromLayer(const BV::Layer& layer)
{
    ModelLayer m{layer.GetPosition(), layer.GetSize(), {}};
    const PixMapARGB32& map = *layer.GetPixels();
    for (int y = 0; y < map.GetHeight(); ++y)
        for (int x = 0; x < map.GetWidth(); ++x)
            m.pixels.push_back(*map.GetPixelPtr(x, y));
    return m;
}

Stack FromPicture(const Picture& picture)
{
    Stack stack;
    for (int i = 0; i < picture.GetLayerCount(); ++i)
        stack.push_back(FromLayer(*picture.GetLayer(i)));
    return stack;
}

// Opaque pixels put over the background: within the picture, each replaces the one below.
void MergeInto(ModelLayer& background, const ModelLayer& object)
{
    for (int y = 0; y < object.size.y; ++y)
        for (int x = 0; x < object.size.x; ++x)
        {
            const int px = object.position.x + x, py = object.position.y + y;
            if (px >= 0 && py >= 0 && px < background.size.x && py < background.size.y)
                background.pixels[py * background.size.x + px] = object.pixels[y * object.size.x + x];
        }
}

std::string Describe(const Stack& stack)
{
    std::ostringstream out;
    for (const ModelLayer& l : stack)
        out << "[" << l.position.x << "," << l.position.y << " " << l.size.x << "x" << l.size.y << " #"
            << std::hex << (l.pixels.empty() ? 0u : l.pixels[0]) << std::dec << "] ";
    return out.str();
}

// The picture and its model side by side: every command goes to both, undo and redo move through
// the model's list of stacks.
class History
{
  public:
    explicit History(uint32_t seed) : m_random(seed)
    {
        m_picture.reset(MakePicture(GPoint(kWidth, kHeight), {}, seed));
        EXPECT_TRUE(m_picture->PushDefaultModalSession());
        m_states.push_back(FromPicture(*m_picture));
    }

    Picture& P() { return *m_picture; }
    const Stack& Model() const { return m_states[m_at]; }
    int Objects() const { return static_cast<int>(Model().size()) - 1; }
    int Random(int from, int to) { return std::uniform_int_distribution<int>(from, to)(m_random); }

    // A new opaque object of random pixels, at a random place (partly outside the picture too),
    // put in at the index (-1: on top).
    bool Paste(int index)
    {
        const GPoint size(Random(2, 12), Random(2, 12));
        auto* object = new BV::Object(GPoint(), size, m_picture.get());
        Paint(*object, m_random());
        const GPoint at(Random(-4, kWidth - 2), Random(-4, kHeight - 2));
        ModelLayer model = FromLayer(*object);
        model.position = at;
        if (!PictureCommands::AddLayer(P(), object, false, at.x, at.y, index))
            return false;
        Stack next = Model();
        next.insert(next.begin() + (index == -1 ? static_cast<int>(next.size()) : index), model);
        return Done(next);
    }
    bool ObjectFromImage()
    {
        if (!PictureCommands::CreateObjectFromBackground(P()))
            return false;
        Stack next = Model();
        ModelLayer copy = next[0];
        copy.position = GPoint(0, 0);
        next.insert(next.begin() + 1, copy);
        return Done(next);
    }
    // A copy of the object right above it, shifted 10 pixels towards the picture's centre or not.
    bool Duplicate(int index, bool offset)
    {
        if (!PictureCommands::CreateObjectFromObject(P(), index, index + 1, offset ? 1 : 0, 1))
            return false;
        Stack next = Model();
        ModelLayer copy = next[index];
        if (offset)
        {
            copy.position.x += kWidth / 2 < copy.position.x ? -10 : 10;
            copy.position.y += kHeight / 2 < copy.position.y ? -10 : 10;
        }
        next.insert(next.begin() + index + 1, copy);
        return Done(next);
    }
    bool Delete(int index)
    {
        if (!PictureCommands::DeleteLayer(P(), P().GetLayer(index)))
            return false;
        Stack next = Model();
        next.erase(next.begin() + index);
        return Done(next);
    }
    bool Cut(int index)
    {
        if (!P().SetCurrentLayer(index) || !PictureCommands::Cut(P()))
            return false;
        Stack next = Model();
        next.erase(next.begin() + index);
        return Done(next);
    }
    bool Merge(int index)
    {
        if (!PictureCommands::MergeLayer(P(), P().GetLayer(index)))
            return false;
        Stack next = Model();
        MergeInto(next[0], next[index]);
        next.erase(next.begin() + index);
        return Done(next);
    }
    bool MergeAll()
    {
        if (!PictureCommands::MergeAllLayers(P()))
            return false;
        Stack next = Model();
        for (size_t i = 1; i < next.size(); ++i)
            MergeInto(next[0], next[i]);
        next.resize(1);
        return Done(next);
    }
    // Whether the picture could undo (redo) exactly when the model could, and did.
    bool Undo()
    {
        const bool expected = m_at > 0;
        if (P().Undo() != expected)
            return false;
        if (expected)
            --m_at;
        return true;
    }
    bool Redo()
    {
        const bool expected = m_at + 1 < m_states.size();
        if (P().Redo() != expected)
            return false;
        if (expected)
            ++m_at;
        return true;
    }

    // One step chosen at random; its name goes to the log.
    bool RandomStep(std::string& log)
    {
        const int objects = Objects();
        switch (Random(0, objects > 0 ? 11 : 4))
        {
        case 0:
        case 1:
            log = "undo";
            return Undo();
        case 2:
            log = "redo";
            return Redo();
        case 3:
        {
            const int index = Random(0, objects + 1);
            log = "paste at " + std::to_string(index == 0 ? -1 : index);
            return Paste(index == 0 ? -1 : index);
        }
        case 4:
            log = "object from image";
            return ObjectFromImage();
        case 5:
        case 6:
        {
            const int index = Random(1, objects);
            const bool offset = Random(0, 1) == 1;
            log = "duplicate " + std::to_string(index) + (offset ? " offset" : "");
            return Duplicate(index, offset);
        }
        case 7:
        case 8:
        {
            const int index = Random(1, objects);
            log = "delete " + std::to_string(index);
            return Delete(index);
        }
        case 9:
        {
            const int index = Random(1, objects);
            log = "cut " + std::to_string(index);
            return Cut(index);
        }
        case 10:
        {
            const int index = Random(1, objects);
            log = "merge " + std::to_string(index);
            return Merge(index);
        }
        default:
            log = "merge all";
            return MergeAll();
        }
    }

  private:
    bool Done(const Stack& next)
    {
        m_states.resize(m_at + 1);
        m_states.push_back(next);
        ++m_at;
        return true;
    }

    std::mt19937 m_random;
    std::unique_ptr<Picture> m_picture;
    std::vector<Stack> m_states;
    size_t m_at = 0;
};

// The picture's layers against the model's, with both stacks described when they differ.
testing::AssertionResult SameAsModel(History& history)
{
    const Stack actual = FromPicture(history.P());
    if (actual == history.Model())
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "picture " << Describe(actual) << "\nmodel   " << Describe(history.Model());
}

class LayerHistoryTest : public ::testing::Test
{
  protected:
    void SetUp() override { UsePixelMemory(); }
};

} // namespace

// Short histories of the report, each done, then undone to its start, redone to its end and
// undone again. An object taken out and brought back by undo is a new object; the object that took
// the memory of the one taken out is held by an undone paste, outside the picture: the add before
// must still take out its object, not look for the one it put in.
TEST_F(LayerHistoryTest, AnAddUndoesAfterItsObjectCameBackFromADeleteCutOrMerge)
{
    using Step = std::function<bool(History&)>;
    const Step paste = [](History& h) { return h.Paste(-1); };
    const Step fromImage = [](History& h) { return h.ObjectFromImage(); };
    const Step undo = [](History& h) { return h.Undo(); };
    struct Case
    {
        std::string name;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"paste, delete, paste", {paste, [](History& h) { return h.Delete(1); }, paste}},
        {"paste, cut, paste", {paste, [](History& h) { return h.Cut(1); }, paste}},
        {"object from image, merge, object from image",
         {fromImage, [](History& h) { return h.Merge(1); }, fromImage}},
        {"paste, duplicate, merge all, paste, duplicate",
         {paste, [](History& h) { return h.Duplicate(1, true); }, [](History& h) { return h.MergeAll(); },
          paste, [](History& h) { return h.Duplicate(1, false); }}},
        {"paste, delete, undo, paste below",
         {paste, [](History& h) { return h.Delete(1); }, undo, [](History& h) { return h.Paste(1); }}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        History history(17);
        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            SCOPED_TRACE("step " + std::to_string(i));
            ASSERT_TRUE(c.steps[i](history)) << "the picture did not do what the model did";
            ASSERT_TRUE(SameAsModel(history));
        }
        for (const bool back : {true, false, true})
        {
            SCOPED_TRACE(back ? "undoing" : "redoing");
            while (back ? history.P().CanUndo() : history.P().CanRedo())
            {
                ASSERT_TRUE(back ? history.Undo() : history.Redo())
                    << "the picture did not do what the model did";
                ASSERT_TRUE(SameAsModel(history));
            }
        }
    }
}

// Long random histories of every kind of step, for a number of seeds.
TEST_F(LayerHistoryTest, RandomHistoriesEndAsTheModel)
{
    for (uint32_t seed = 1; seed <= 40; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        History history(seed);
        std::vector<std::string> log;
        for (int step = 0; step < 150; ++step)
        {
            std::string name;
            const bool done = history.RandomStep(name);
            log.push_back(name);
            const Stack actual = FromPicture(history.P());
            const bool same = actual == history.Model();
            if (!done || !same)
            {
                std::string steps;
                for (const std::string& s : log)
                    steps += s + "; ";
                ADD_FAILURE() << (done ? "the picture differs from the model" : "the picture did not do it")
                              << " after " << steps << "\npicture " << Describe(actual) << "\nmodel   "
                              << Describe(history.Model());
                break;
            }
        }
        // Undone to the start the picture is the one it began as; redone to the end, the last.
        for (const bool back : {true, false})
        {
            SCOPED_TRACE(back ? "undoing all" : "redoing all");
            while (back ? history.P().CanUndo() : history.P().CanRedo())
            {
                ASSERT_TRUE(back ? history.Undo() : history.Redo());
                ASSERT_TRUE(SameAsModel(history));
            }
        }
    }
}
