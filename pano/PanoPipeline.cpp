/*
 * Joins overlapping pictures into one panorama with OpenCV. RunPanoPipeline checks the inputs and
 * turns refusals and failures into false, while a Pipeline object carries one run from start to
 * end. Run finds features on small copies, matches them pairwise, drops pictures that do not join,
 * estimates and refines the cameras, finds gains and seams on still smaller copies, then warps and
 * blends at full size. Finish cuts the result and packs its pixels. Camera values are in pixels of
 * the registration scale until the composing stage rescales them, so the order of the stages
 * matters.
 */
#include "PanoPipeline.h"

#include "LargestRectangle.h"
#include "PanoFunctions.h"

#include <opencv2/core.hpp>
#include <opencv2/core/ocl.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/stitching/detail/autocalib.hpp>
#include <opencv2/stitching/detail/blenders.hpp>
#include <opencv2/stitching/detail/camera.hpp>
#include <opencv2/stitching/detail/exposure_compensate.hpp>
#include <opencv2/stitching/detail/matchers.hpp>
#include <opencv2/stitching/detail/motion_estimators.hpp>
#include <opencv2/stitching/detail/seam_finders.hpp>
#include <opencv2/stitching/detail/warpers.hpp>
#include <opencv2/stitching/warpers.hpp>

#include <algorithm>
#include <cmath>

namespace
{

using cv::Mat;
using cv::Ptr;
using cv::UMat;
using namespace cv::detail;

// The scales the stages work at, in megapixels: registration, seams; composing is at full size.
constexpr double kWorkMegapix = 0.6;
constexpr double kSeamMegapix = 0.1;
// Ratio tests of the nearest two matches: the best nearer than 0.7 of the second (as Lowe has it
// for SIFT), or, for scenes of many alike things whose ambiguous matches pass that one, than 0.35;
// and the confidence a pair needs to count as joined.
constexpr float kMatchConf = 0.3f;
constexpr float kStrictMatchConf = 0.65f;
// Shared by the grouping, the shift test and the bundle adjuster; with differing values the
// adjuster could ignore a pair that had kept a picture in the group.
constexpr float kConfThresh = 1.0f;
// How near to a pure shift a pair's homography must be for the affine path.
constexpr double kShiftLinear = 0.01;
// This term is multiplied by a pixel coordinate: across a work picture 900 pixels wide, 1e-5
// changes the scale by at most 0.009, about as little as kShiftLinear allows.
constexpr double kShiftProjective = 1e-5;
// The width of the blending transition, per cent of the panorama's size.
constexpr double kBlendStrength = 5;

// A refused step unwinds the pipeline.
struct Stopped
{
};

// One object serves one run, since Run appends to m_full and fills the tables. It holds references
// to the inputs and the step receiver, so both must outlive it.
class Pipeline
{
  public:
    Pipeline(const std::vector<PanoImage>& inputs, PanoSteps& steps) : m_inputs(inputs), m_steps(steps) {}

    bool Run(PanoResult& result);

  private:
    void Step(int textId, int first, int second)
    {
        if (!m_steps.Step(textId, first, second))
            throw Stopped();
    }
    // Every pair once, the reverse filled from it, as the estimators expect the table.
    void MatchPairs(FeaturesMatcher& matcher, int textId);
    bool PureShifts() const;
    bool Finish(const Mat& picture, const Mat& mask, PanoResult& result);

    const std::vector<PanoImage>& m_inputs;
    PanoSteps& m_steps;
    // Headers over the callers' pixel buffers, not copies.
    std::vector<Mat> m_full;
    std::vector<ImageFeatures> m_features;
    // An n x n table stored row by row, where n is the size of m_features; entry i * n + j
    // describes picture i against picture j. The two members must change together.
    std::vector<MatchesInfo> m_pairs;
};

void Pipeline::MatchPairs(FeaturesMatcher& matcher, int textId)
{
    const int n = static_cast<int>(m_features.size());
    // Presetting the whole table leaves the diagonal with confidence 0, so no picture counts as
    // joined to itself. With n = 3, pair (0, 2) goes to entry 2 and its reverse to entry 6.
    m_pairs.assign(static_cast<size_t>(n) * n, MatchesInfo());
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
        {
            // The number comes from img_idx, not from the position: once pictures have dropped out
            // the two differ. With pictures 0 and 2 left, position 1 is still told as picture 3.
            Step(textId, m_features[i].img_idx + 1, m_features[j].img_idx + 1);
            MatchesInfo& forward = m_pairs[static_cast<size_t>(i) * n + j];
            matcher(m_features[i], m_features[j], forward);
            forward.src_img_idx = i;
            forward.dst_img_idx = j;
            MatchesInfo& backward = m_pairs[static_cast<size_t>(j) * n + i];
            backward = forward;
            backward.src_img_idx = j;
            backward.dst_img_idx = i;
            // A pair with too few matches has no homography, and inverting an empty matrix would
            // throw.
            if (!forward.H.empty())
                backward.H = forward.H.inv();
            for (cv::DMatch& m : backward.matches)
                std::swap(m.queryIdx, m.trainIdx);
        }
    matcher.collectGarbage();
}

// Tells whether the joined pairs differ by little more than a translation. The shift terms
// themselves are not tested; one joined pair outside the limits decides for the projective path,
// and so does having no joined pair.
bool Pipeline::PureShifts() const
{
    bool any = false;
    for (const MatchesInfo& pair : m_pairs)
    {
        if (pair.src_img_idx < 0 || pair.confidence < kConfThresh || pair.H.empty())
            continue;
        Mat h;
        pair.H.convertTo(h, CV_64F);
        // A homography is defined only up to a factor, so it is scaled to make its last element 1
        // before the comparison; a last element near 0 rules that out.
        if (std::abs(h.at<double>(2, 2)) < 1e-12)
            return false;
        h /= h.at<double>(2, 2);
        if (std::abs(h.at<double>(0, 0) - 1) > kShiftLinear ||
            std::abs(h.at<double>(1, 1) - 1) > kShiftLinear || std::abs(h.at<double>(0, 1)) > kShiftLinear ||
            std::abs(h.at<double>(1, 0)) > kShiftLinear || std::abs(h.at<double>(2, 0)) > kShiftProjective ||
            std::abs(h.at<double>(2, 1)) > kShiftProjective)
            return false;
        any = true;
    }
    return any;
}

bool Pipeline::Finish(const Mat& picture, const Mat& mask, PanoResult& result)
{
    Step(PanoTextCrop, 0, 0);
    // The mask's step is passed as the stride because its rows may be padded or belong to a larger
    // matrix.
    const MaskRect r =
        LargestRectangle(mask.ptr<uint8_t>(0), mask.cols, mask.rows, static_cast<int64_t>(mask.step));
    if (r.width <= 0 || r.height <= 0)
        return false;
    Mat part;
    // The blended picture has signed 16-bit channels that can overshoot at edges; the conversion
    // clamps them to 0..255 instead of wrapping around.
    picture(cv::Rect(r.left, r.top, r.width, r.height)).convertTo(part, CV_8U);
    result.width = r.width;
    result.height = r.height;
    result.pixels.resize(static_cast<size_t>(r.width) * r.height);
    for (int y = 0; y < r.height; ++y)
    {
        const uint8_t* s = part.ptr<uint8_t>(y);
        uint32_t* d = result.pixels.data() + static_cast<size_t>(y) * r.width;
        // Blue, green, red 10, 20, 30 become 0xFF1E140A, which lies in little-endian memory as
        // blue, green, red, alpha.
        for (int x = 0; x < r.width; ++x, s += 3)
            d[x] = 0xFF000000u | (uint32_t(s[2]) << 16) | (uint32_t(s[1]) << 8) | s[0];
    }
    return true;
}

bool Pipeline::Run(PanoResult& result)
{
    const int n = static_cast<int>(m_inputs.size());
    // The matrices point into the input vectors. The const_cast is needed because this Mat
    // constructor takes a non-const pointer; later code must not write through m_full.
    for (const PanoImage& image : m_inputs)
        m_full.emplace_back(image.height, image.width, CV_8UC3, const_cast<uint8_t*>(image.bgr.data()));
    // A single picture skips registration. Its mask is fully set, so the cut returns the whole
    // picture, and the crop is the one step told, as PanoStepCount(1) says.
    if (n == 1)
    {
        Mat mask(m_full[0].size(), CV_8U, cv::Scalar(255));
        return Finish(m_full[0], mask, result);
    }

    // Registration at a small scale.
    double workScale = 1;
    double seamScale = 1;
    double seamWorkAspect = 1;
    std::vector<Mat> seamImages(n);
    Ptr<cv::Feature2D> finder = cv::SIFT::create();
    m_features.resize(n);
    for (int i = 0; i < n; ++i)
    {
        Step(PanoTextPrepare, i + 1, 0);
        const double area = double(m_full[i].size().area());
        // The first picture sets the scales for all, so one set of camera values fits every
        // picture. At 4000 x 3000, workScale is about 0.224 (894 x 671), seamScale about 0.091
        // (365 x 274) and seamWorkAspect about 0.41. The limit of 1 keeps small pictures from
        // being enlarged.
        if (i == 0)
        {
            workScale = std::min(1.0, std::sqrt(kWorkMegapix * 1e6 / area));
            seamScale = std::min(1.0, std::sqrt(kSeamMegapix * 1e6 / area));
            seamWorkAspect = seamScale / workScale;
        }
        Mat work;
        cv::resize(m_full[i], work, cv::Size(), workScale, workScale, cv::INTER_AREA);
        computeImageFeatures(finder, work, m_features[i]);
        m_features[i].img_idx = i;
        cv::resize(m_full[i], seamImages[i], cv::Size(), seamScale, seamScale, cv::INTER_AREA);
    }
    finder.release();

    // Pictures that join no other drop out; the largest joined group is stitched. When the usual
    // ratio test leaves some out, the strict one is tried, and the one that joins more is kept.
    const std::vector<ImageFeatures> allFeatures = m_features;
    float matchConf = kMatchConf;
    {
        BestOf2NearestMatcher matcher(false, kMatchConf);
        MatchPairs(matcher, PanoTextMatch);
    }
    // This call also shrinks m_features and m_pairs to the group, which is why allFeatures was
    // copied first. The returned indices lead back to the input pictures.
    std::vector<int> kept = leaveBiggestComponent(m_features, m_pairs, kConfThresh);
    if (kept.size() < size_t(n))
    {
        std::vector<ImageFeatures> usualFeatures = std::move(m_features);
        std::vector<MatchesInfo> usualPairs = std::move(m_pairs);
        m_features = allFeatures;
        BestOf2NearestMatcher matcher(false, kStrictMatchConf);
        MatchPairs(matcher, PanoTextMatch);
        std::vector<int> strictKept = leaveBiggestComponent(m_features, m_pairs, kConfThresh);
        // On a tie the usual result is put back. matchConf remembers the winner, so that the
        // affine path matches again with the same ratio.
        if (strictKept.size() > kept.size())
        {
            kept = std::move(strictKept);
            matchConf = kStrictMatchConf;
        }
        else
        {
            m_features = std::move(usualFeatures);
            m_pairs = std::move(usualPairs);
        }
    }
    if (kept.size() < 2)
        return false;
    std::vector<Mat> full;
    std::vector<Mat> seam;
    for (int index : kept)
    {
        full.push_back(m_full[index]);
        seam.push_back(seamImages[index]);
    }
    const int count = static_cast<int>(kept.size());

    Step(PanoTextFocal, 0, 0);
    const bool affine = PureShifts();
    std::vector<CameraParams> cameras;
    Ptr<BundleAdjusterBase> adjuster;
    if (affine)
    {
        // A scanner's path: the pairs again as partial affine maps, no projection.
        AffineBestOf2NearestMatcher affineMatcher(false, false, matchConf);
        MatchPairs(affineMatcher, PanoTextRefine);
        AffineBasedEstimator estimator;
        if (!estimator(m_features, m_pairs, cameras))
            return false;
        adjuster = cv::makePtr<BundleAdjusterAffinePartial>();
    }
    else
    {
        HomographyBasedEstimator estimator;
        if (!estimator(m_features, m_pairs, cameras))
            return false;
        Step(PanoTextRefine, 1, count);
        adjuster = cv::makePtr<BundleAdjusterRay>();
    }
    // The adjusters and warpers work on single-precision rotations, while the estimators may
    // deliver doubles.
    for (CameraParams& camera : cameras)
    {
        Mat r;
        camera.R.convertTo(r, CV_32F);
        camera.R = r;
    }
    adjuster->setConfThresh(kConfThresh);
    if (!(*adjuster)(m_features, m_pairs, cameras))
        return false;
    // Wave correction levels the horizon by turning all cameras together. On the affine path R
    // holds an affine map, not a rotation, so it is left out there.
    if (!affine)
    {
        std::vector<Mat> rotations;
        for (const CameraParams& camera : cameras)
            rotations.push_back(camera.R.clone());
        waveCorrect(rotations, WAVE_CORRECT_HORIZ);
        for (int i = 0; i < count; ++i)
            cameras[i].R = rotations[i];
    }
    std::vector<double> focals;
    for (const CameraParams& camera : cameras)
    {
        // The adjuster can diverge. A NaN would also break the ordering std::sort relies on.
        if (!std::isfinite(camera.focal) || camera.focal <= 0)
            return false;
        focals.push_back(camera.focal);
    }
    std::sort(focals.begin(), focals.end());
    // The median keeps one badly estimated focal length from setting the panorama's scale: with 3
    // cameras the middle value, with 4 the mean of the second and third.
    double warpScale = count % 2 ? focals[count / 2] : (focals[count / 2 - 1] + focals[count / 2]) * 0.5;

    Ptr<cv::WarperCreator> creator;
    if (affine)
        creator = cv::makePtr<cv::AffineWarper>();
    else
        creator = cv::makePtr<cv::CylindricalWarper>();

    // Gains and seams at the seam scale.
    Step(PanoTextDetail, 1, count);
    std::vector<cv::Point> corners(count);
    std::vector<UMat> warpedImages(count);
    std::vector<UMat> warpedMasks(count);
    std::vector<UMat> warpedFloat(count);
    {
        Ptr<RotationWarper> warper = creator->create(static_cast<float>(warpScale * seamWorkAspect));
        for (int i = 0; i < count; ++i)
        {
            // The focal lengths and centre are scaled in a copy, because the composing stage still
            // needs the cameras at the registration scale.
            Mat k;
            cameras[i].K().convertTo(k, CV_32F);
            k.at<float>(0, 0) *= float(seamWorkAspect);
            k.at<float>(0, 2) *= float(seamWorkAspect);
            k.at<float>(1, 1) *= float(seamWorkAspect);
            k.at<float>(1, 2) *= float(seamWorkAspect);
            corners[i] =
                warper->warp(seam[i], k, cameras[i].R, cv::INTER_LINEAR, cv::BORDER_REFLECT, warpedImages[i]);
            UMat mask(seam[i].size(), CV_8U, cv::Scalar::all(255));
            // Nearest-neighbour sampling keeps the mask at 0 or 255, and the constant border
            // leaves 0 where the picture does not reach. The picture itself is reflected at its
            // border so that no dark fringe is mixed in.
            warper->warp(mask, k, cameras[i].R, cv::INTER_NEAREST, cv::BORDER_CONSTANT, warpedMasks[i]);
            warpedImages[i].convertTo(warpedFloat[i], CV_32F);
        }
    }
    GainCompensator compensator;
    // The cast reaches the base class's three-argument feed, which the derived class's own feed
    // hides. Gains come before seams because the seam finder cuts down the masks, and gains are
    // measured where whole pictures overlap.
    static_cast<ExposureCompensator&>(compensator).feed(corners, warpedImages, warpedMasks);
    Step(PanoTextDetail, 1, count);
    GraphCutSeamFinder seamFinder(GraphCutSeamFinderBase::COST_COLOR);
    seamFinder.find(warpedFloat, corners, warpedMasks);
    warpedImages.clear();
    warpedFloat.clear();

    // Composing at full size.
    const double composeWorkAspect = 1 / workScale;
    // From here on scale and cameras are in full-size pixels. With a workScale of 0.224 the factor
    // is about 4.47, so a focal length of 800 becomes about 3578.
    warpScale *= composeWorkAspect;
    Ptr<RotationWarper> warper = creator->create(static_cast<float>(warpScale));
    std::vector<cv::Size> sizes(count);
    for (int i = 0; i < count; ++i)
    {
        cameras[i].focal *= composeWorkAspect;
        cameras[i].ppx *= composeWorkAspect;
        cameras[i].ppy *= composeWorkAspect;
        Mat k;
        cameras[i].K().convertTo(k, CV_32F);
        // The blender needs the place and size of every warped picture before it is given the
        // first, so the areas are worked out in a loop of their own.
        const cv::Rect roi = warper->warpRoi(full[i].size(), k, cameras[i].R);
        corners[i] = roi.tl();
        sizes[i] = roi.size();
    }
    const cv::Rect whole = resultRoi(corners, sizes);
    MultiBandBlender blender(false);
    // For a panorama of 10000 x 2500 the root of the area is 5000 and the width 250; its base-2
    // logarithm, 7.97, rounds up to 8, which gives 7 bands.
    const double blendWidth = std::sqrt(double(whole.area())) * kBlendStrength / 100;
    blender.setNumBands(
        blendWidth < 1 ? 1 : static_cast<int>(std::ceil(std::log(blendWidth) / std::log(2.0)) - 1));
    static_cast<Blender&>(blender).prepare(corners, sizes);
    for (int i = 0; i < count; ++i)
    {
        Step(PanoTextReshape, kept[i] + 1, 0);
        Mat k;
        cameras[i].K().convertTo(k, CV_32F);
        Mat warped;
        Mat warpedMask;
        warper->warp(full[i], k, cameras[i].R, cv::INTER_LINEAR, cv::BORDER_REFLECT, warped);
        Mat mask(full[i].size(), CV_8U, cv::Scalar::all(255));
        warper->warp(mask, k, cameras[i].R, cv::INTER_NEAREST, cv::BORDER_CONSTANT, warpedMask);
        // The index must be the position in the kept group, the order in which the compensator was
        // fed, not the input's number.
        compensator.apply(i, corners[i], warped, warpedMask);

        // Names the picture and the one before it; the first has none before it and names the
        // first two. With pictures 1, 3 and 4 kept, the steps tell 1 and 3, 1 and 3, then 3 and 4.
        Step(PanoTextBlend, i == 0 ? kept[0] + 1 : kept[i - 1] + 1, i == 0 ? kept[1] + 1 : kept[i] + 1);
        Mat seamMask;
        Mat dilated;
        // Widening the small seam mask by a pixel makes neighbours overlap a little, so that
        // enlarging it opens no gaps along the seams. The AND then removes what lies outside the
        // warped picture.
        cv::dilate(warpedMasks[i], dilated, Mat());
        cv::resize(dilated, seamMask, warpedMask.size(), 0, 0, cv::INTER_LINEAR_EXACT);
        warpedMask = seamMask & warpedMask;
        Mat warpedShort;
        warped.convertTo(warpedShort, CV_16S);
        warped.release();
        blender.feed(warpedShort, warpedMask, corners[i]);
    }
    Step(PanoTextBlend, kept[count - 2] + 1, kept[count - 1] + 1);
    Mat picture;
    Mat pictureMask;
    blender.blend(picture, pictureMask);
    return Finish(picture, pictureMask, result);
}

} // namespace

// The count is an upper limit for a progress bar: a run without the strict matching, on the
// projective path or with pictures dropped tells fewer. For n = 3 it is 3 + 6 + 1 + 3 + 2 + 6 + 1
// + 1 = 23; a projective run that joins all three at once tells 18.
int PanoStepCount(int n)
{
    if (n <= 1)
        return 1;
    const int pairs = n * (n - 1) / 2;
    // Features, two rounds of matching, the estimate, the refinement (a third round on the affine
    // path), gains and seams, warping and blending each picture, the blend, the cut.
    return n + 2 * pairs + 1 + pairs + 2 + 2 * n + 1 + 1;
}

bool RunPanoPipeline(const std::vector<PanoImage>& images, PanoSteps& steps, PanoResult& result)
{
    if (images.empty())
        return false;
    // The matrices are laid over these buffers without a copy, so a buffer shorter than width x
    // height x 3 would be read past its end.
    for (const PanoImage& image : images)
        if (image.width <= 0 || image.height <= 0 ||
            image.bgr.size() != static_cast<size_t>(image.width) * image.height * 3)
            return false;
    // No device to hand work to; the plain code paths are the tested ones.
    cv::ocl::setUseOpenCL(false);
    // The result has meaning only when true is returned. Exceptions of other types, such as one
    // thrown by the caller's Step, pass through to the caller.
    try
    {
        Pipeline pipeline(images, steps);
        return pipeline.Run(result);
    }
    catch (const Stopped&)
    {
        return false;
    }
    catch (const cv::Exception&)
    {
        return false;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}
