// Random sequences of operations, undos and redos, each checked against a model: a fresh picture
// on which only the operations still done are executed, in their order. Undo and redo must leave
// the picture byte for byte as that model, and keep exactly the temporary files of the actions
// still on the lists.
#include "CalcReversePicOp.h"
#include "DefaultModalSession.h"
#include "PicOpCropPicture.h"
#include "PicOpRotatePicture.h"
#include "PicOpScalePicture.h"
#include "PicOpSelectionRectangle.h"
#include "UndoTestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <sstream>

using BV::Picture;
using namespace undotest;

namespace
{

// Moves an object by an offset; backwards it moves back. The deformation stays (its corners are
// doubles, which an offset there and back need not give back bit for bit).
class ShiftObjectOp : public CalcReversePicOp
{
  public:
    ShiftObjectOp(Picture* picture, int index, const GPoint& offset)
        : CalcReversePicOp(picture), m_index(index), m_offset(offset)
    {
    }
    OperationTarget GetTarget() const override { return otLayer; }
    int GetLayerIndex() const override { return m_index; }
    ClipRect GetTargetRect() const override { return ClipRect(); }
    bool Execute(bool reverse) override
    {
        BV::Layer* layer = m_picture->GetObject(m_index);
        if (!layer)
            return false;
        const GPoint p = layer->GetPosition();
        const int sign = reverse ? -1 : 1;
        layer->SetPosition(GPoint(p.x + sign * m_offset.x, p.y + sign * m_offset.y), false);
        return true;
    }

  private:
    int m_index;
    GPoint m_offset;
};

enum Kind
{
    kScale,
    kCrop,
    kRotate,
    kFill,
    kShift,
    kSelect,
    kGrow,
    kKinds
};

// One operation with all its parameters, so that the model can make it again.
struct Op
{
    Kind kind;
    GPoint point;
    GRect rect;
    int index = 0;
    int mode = 0;
    double angle = 0;
    uint32_t colour = 0;

    PicOp* Make(Picture* p) const
    {
        switch (kind)
        {
        case kScale:
            return new PicOpScalePicture(p, point, static_cast<unsigned char>(mode));
        case kCrop:
            return new PicOpCropPicture(p, rect);
        case kRotate:
            return new PicOpRotatePicture(p, static_cast<unsigned char>(mode), 0, angle);
        case kFill:
            return new FillRectOp(p, index, rect, colour);
        case kShift:
            return new ShiftObjectOp(p, index, point);
        case kGrow:
            return new GrowOp(p, index, mode);
        default:
            return new PicOpSelectionRectangle(p, static_cast<unsigned char>(mode), rect, index);
        }
    }
    // Temporary files an action of this operation holds: its backup, and for a pixel change the
    // record of the deformation bases.
    int Files() const { return kind == kShift ? 0 : kind == kFill || kind == kGrow ? 2 : 1; }
    std::string Text() const
    {
        std::ostringstream s;
        s << "op" << kind << " p(" << point.x << "," << point.y << ") r(" << rect.left << "," << rect.top
          << "," << rect.right << "," << rect.bottom << ") i" << index << " m" << mode << " a" << angle;
        return s.str();
    }
};

TestAction* ActionOf(Picture* picture, const Op& op)
{
    return new TestAction(picture, {[op](Picture* p) { return op.Make(p); }});
}

Op RandomOp(std::mt19937& rng, const Picture& picture)
{
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const GPoint size = picture.GetSize();
    Op op;
    op.kind = static_cast<Kind>(pick(0, kKinds - 1));
    switch (op.kind)
    {
    case kScale:
        op.point = GPoint(pick(4, 40), pick(4, 32));
        op.mode = pick(0, 2);
        break;
    case kCrop:
    {
        // Now and then wholly outside: the crop fails.
        const int l = pick(-4, size.x + 2), t = pick(-4, size.y + 2);
        op.rect = GRect(l, t, l + pick(1, 20), t + pick(1, 16));
        break;
    }
    case kRotate:
        op.angle = pick(-60, 60) / 100.0;
        op.mode = pick(0, 1);
        break;
    case kFill:
    {
        op.index = pick(0, picture.GetLayerCount() - 1);
        const GPoint layer = picture.GetLayer(op.index)->GetSize();
        // Now and then reaching outside the layer: the backup fails.
        const int l = pick(0, layer.x - 1), t = pick(0, layer.y - 1);
        op.rect = GRect(l, t, std::min(layer.x + 1, l + pick(1, 8)), std::min(layer.y, t + pick(1, 8)));
        op.colour = 0xff000000u | static_cast<uint32_t>(rng() & 0xffffffu);
        break;
    }
    case kShift:
        op.index = pick(1, 2);
        op.point = GPoint(pick(-5, 5), pick(-5, 5));
        break;
    case kGrow:
        op.index = pick(1, 2);
        op.mode = pick(1, 2);
        break;
    default:
    {
        op.mode = pick(0, 2);
        op.index = pick(0, 3);
        const int l = pick(-3, size.x), t = pick(-3, size.y);
        op.rect = GRect(l, t, l + pick(0, 15), t + pick(0, 12));
        break;
    }
    }
    return op;
}

Picture* NewScene(uint32_t seed)
{
    Picture* picture = MakePicture(GPoint(24, 18), {GRect(2, 3, 10, 9), GRect(12, 6, 21, 16)}, seed);
    picture->PushDefaultModalSession();
    return picture;
}

class UndoPropertyTest : public ::testing::Test
{
  protected:
    void SetUp() override { UsePixelMemory(); }
};

} // namespace

TEST_F(UndoPropertyTest, RandomHistoriesEndAsTheOperationsStillDone)
{
    std::mt19937 rng(20240611u);
    const int sequences = 3000;
    const int tempBefore = CountTempFiles();
    for (int n = 0; n < sequences; ++n)
    {
        const uint32_t seed = static_cast<uint32_t>(rng());
        std::unique_ptr<Picture> picture(NewScene(seed));
        // Half the sequences with a step limit, which trims only what can no longer be undone.
        const int limit = n % 2 ? std::uniform_int_distribution<int>(1, 4)(rng) : 0;
        if (limit)
        {
            UndoSettings settings;
            settings.limitSteps = true;
            settings.maxSteps = limit;
            picture->SetUndoSettings(settings);
        }

        std::vector<Op> done, undone;
        int undoable = 0;
        std::ostringstream log;
        const int steps = std::uniform_int_distribution<int>(4, 14)(rng);
        for (int s = 0; s < steps; ++s)
        {
            const int what = std::uniform_int_distribution<int>(0, 3)(rng);
            if (what <= 1)
            {
                const Op op = RandomOp(rng, *picture);
                log << "do " << op.Text();
                if (picture->Execute(ActionOf(picture.get(), op)))
                {
                    done.push_back(op);
                    undone.clear();
                    ++undoable;
                    log << " ok";
                }
                log << "\n";
            }
            else if (what == 2)
            {
                log << "undo\n";
                ASSERT_EQ(picture->Undo(), undoable > 0) << log.str();
                if (undoable > 0)
                {
                    undone.push_back(done.back());
                    done.pop_back();
                    --undoable;
                }
            }
            else
            {
                log << "redo\n";
                ASSERT_EQ(picture->Redo(), !undone.empty()) << log.str();
                if (!undone.empty())
                {
                    done.push_back(undone.back());
                    undone.pop_back();
                    ++undoable;
                }
            }
            if (limit)
                undoable = std::min(undoable, limit);
        }
        ASSERT_EQ(picture->GetUndoSteps(), undoable) << log.str();
        ASSERT_EQ(picture->CanRedo(), !undone.empty()) << log.str();

        // The files: those of the actions still undoable and of every undone one.
        int files = 0;
        for (size_t i = done.size() - static_cast<size_t>(undoable); i < done.size(); ++i)
            files += done[i].Files();
        for (const Op& op : undone)
            files += op.Files();
        ASSERT_EQ(CountTempFiles() - tempBefore, files) << log.str();

        std::unique_ptr<Picture> model(NewScene(seed));
        for (const Op& op : done)
            ASSERT_TRUE(model->Execute(ActionOf(model.get(), op))) << op.Text();
        ASSERT_EQ(FirstDifference(ContentSnapshot(*picture), ContentSnapshot(*model)), "same")
            << "sequence " << n << "\n"
            << log.str();

        picture.reset();
        model.reset();
        ASSERT_EQ(CountTempFiles(), tempBefore) << log.str();
    }
}
