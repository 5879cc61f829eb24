// A libFuzzer target for the user filter's saved matrices ("filtermatrix.dat" of the effect user
// folder): each input is that file in the private folder. Every matrix read is given to the
// effect, and the matrices are written back and read again.
//
// Beyond what the sanitizers catch, findings are: a matrix whose weights, divisor or bias lie
// outside the effect's ranges, and matrices that do not read back as they were written.
#include "../tests/support/PixelMemory.h"
#include "ConvolutionFilterFile.h"
#include "FuzzSupport.h"
#include "FxConvolution.h"

#include <string>
#include <vector>

namespace
{
const std::string& Folder()
{
    static const std::string folder = []
    {
        testenv::UsePixelMemory();
        return fuzz::SubFolder("fx");
    }();
    return folder;
}

void Check(const FxConvolution& effect)
{
    for (int weight : effect.Kernel)
        if (weight < -FxConvolution::kWeightLimit || weight > FxConvolution::kWeightLimit)
            fuzz::Finding("a weight of %d", weight);
    if (effect.Divisor < 1 || effect.Divisor > FxConvolution::kDivisorMax)
        fuzz::Finding("a divisor of %d", effect.Divisor);
    if (effect.Bias < -FxConvolution::kBiasLimit || effect.Bias > FxConvolution::kBiasLimit)
        fuzz::Finding("a bias of %d", effect.Bias);
}

bool SameSets(const GParamSetVector& a, const GParamSetVector& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        int ka[FxConvolution::kTaps] = {}, kb[FxConvolution::kTaps] = {};
        int da = 0, db = 0, ba = 0, bb = 0;
        a[i]->GetInts("Kernel", ka, FxConvolution::kTaps);
        b[i]->GetInts("Kernel", kb, FxConvolution::kTaps);
        a[i]->GetInt("Divisor", da);
        b[i]->GetInt("Divisor", db);
        a[i]->GetInt("Bias", ba);
        b[i]->GetInt("Bias", bb);
        if (!(a[i]->name == b[i]->name) || da != db || ba != bb ||
            !std::equal(std::begin(ka), std::end(ka), std::begin(kb)))
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ConvolutionFilterFile file((GFileName(Folder().c_str())));
    fuzz::WriteFile(file.GetName().GetData(), data, size);
    GParamSetVector filters;
    file.Read(filters);
    FxConvolution effect((GFileName(Folder().c_str())));
    for (const GParamSet* filter : filters)
    {
        effect.LoadParamsFromSet(*filter);
        Check(effect);
    }
    // What the list cannot show goes back unchanged behind what it shows.
    const std::vector<unsigned char> keptRecords = file.GetKeptRecords();
    const std::vector<unsigned char> keptTail = file.GetKeptTail();
    if (!file.Write(filters))
        fuzz::Fail("writing", file.GetName().GetData());
    GParamSetVector again;
    file.Read(again);
    if (!SameSets(filters, again))
        fuzz::Finding("%zu matrices do not read back as they were written", filters.size());
    if (file.GetKeptRecords() != keptRecords || file.GetKeptTail() != keptTail)
        fuzz::Finding("the records the list cannot show did not come back unchanged");
    return 0;
}
