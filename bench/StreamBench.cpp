// Writing and reading 100 MB through GFileStream, which passes every call straight to the system,
// against the C library's buffered stdio: in 4-byte calls and in calls of one pixel row. And the
// undo backup of a 1 x 4000 column (16 KB, a row of 4 bytes at a time) into a temporary file and
// back, straight and through the gathering writer and the reading-ahead reader.
#include "GBufferedReader.h"
#include "GBufferedWriter.h"
#include "GFileStream.h"
#include "GTmpFileStream.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// Times whole-file passes, with the call size, or the choice of buffering, coming from the Arg
// values registered at the end. The write benchmarks create their file anew in each iteration and
// delete it with the clock stopped. The read benchmarks share one source file, built by SourceFile
// on its first call, and compare the bytes they got with kTotal. ColumnBackup does both directions
// on one temporary file, so it must end its writing, rewind and only then read.
constexpr long long kTotal = 100LL * 1000 * 1000;

// A scratch folder of this run, removed at exit.
const std::string& ScratchDir()
{
    static const std::string dir = []
    {
        // mkdtemp overwrites the six X characters in place, so it needs this writable string. The
        // slash is added afterwards because callers append bare file names.
        std::string base = std::filesystem::temp_directory_path().string() + "/brovista-bench-XXXXXX";
        if (!mkdtemp(base.data()))
        {
            std::perror("mkdtemp");
            std::exit(1);
        }
        return base + "/";
    }();
    return dir;
}

struct Cleanup
{
    ~Cleanup()
    {
        // With an error_code, a failed removal doesn't throw, which in a destructor would end the
        // process.
        std::error_code ec;
        std::filesystem::remove_all(ScratchDir(), ec);
    }
} g_cleanup;

// The file the read benchmarks read, made once.
const std::string& SourceFile()
{
    static const std::string path = []
    {
        const std::string p = ScratchDir() + "source.bin";
        FILE* f = std::fopen(p.c_str(), "wb");
        std::vector<char> block(1 << 20, 'x');
        // kTotal isn't a multiple of the 1,048,576-byte block: 95 full blocks make 99,614,720
        // bytes, and std::min cuts the 96th to the remaining 385,280. The readers require exactly
        // kTotal.
        for (long long done = 0; f && done < kTotal; done += static_cast<long long>(block.size()))
            std::fwrite(block.data(), 1,
                        static_cast<size_t>(std::min<long long>(kTotal - done, block.size())), f);
        if (f)
            std::fclose(f);
        return p;
    }();
    return path;
}

void WriteGFileStream(benchmark::State& state)
{
    const int chunk = static_cast<int>(state.range(0));
    std::vector<char> buf(static_cast<size_t>(chunk), 'a');
    const GFileName name((ScratchDir() + "gfs.bin").c_str());
    for (auto _ : state)
    {
        GFileStream s(name, GFileStream::CreateAlways, GStream::AccessWrite);
        for (long long done = 0; done < kTotal; done += chunk)
            s.Write(buf.data(), chunk);
        state.PauseTiming();
        s.CloseAndDelete(); // no flush to the disk, like fclose
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kTotal);
}

void WriteStdio(benchmark::State& state)
{
    const size_t chunk = static_cast<size_t>(state.range(0));
    std::vector<char> buf(chunk, 'a');
    const std::string name = ScratchDir() + "stdio.bin";
    for (auto _ : state)
    {
        FILE* f = std::fopen(name.c_str(), "wb");
        for (long long done = 0; done < kTotal; done += static_cast<long long>(chunk))
            std::fwrite(buf.data(), 1, chunk, f);
        // Closing stays inside the timing because stdio may still hold the last bytes in its
        // buffer and hands them to the system here.
        std::fclose(f);
        state.PauseTiming();
        unlink(name.c_str());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kTotal);
}

void ReadGFileStream(benchmark::State& state)
{
    const int chunk = static_cast<int>(state.range(0));
    std::vector<char> buf(static_cast<size_t>(chunk));
    // Asking for the path here makes the source file before the timed loop starts.
    const GFileName name(SourceFile().c_str());
    for (auto _ : state)
    {
        GFileStream s(name, GFileStream::OpenExisting, GStream::AccessRead);
        long long total = 0;
        while (!s.IsEof())
            total += s.Read(buf.data(), chunk);
        // With 24000-byte calls, 4166 full reads leave 16,000 bytes for a last, shorter one, so
        // the bytes returned are summed, not the calls.
        if (total != kTotal)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(state.iterations() * kTotal);
}

void ReadStdio(benchmark::State& state)
{
    const size_t chunk = static_cast<size_t>(state.range(0));
    std::vector<char> buf(chunk);
    for (auto _ : state)
    {
        FILE* f = std::fopen(SourceFile().c_str(), "rb");
        long long total = 0;
        size_t got;
        while ((got = std::fread(buf.data(), 1, chunk, f)) > 0)
            total += static_cast<long long>(got);
        std::fclose(f);
        if (total != kTotal)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed(state.iterations() * kTotal);
}

// Argument 0: every row straight to the file; 1: through the buffers.
void ColumnBackup(benchmark::State& state)
{
    const bool buffered = state.range(0) != 0;
    constexpr int kRows = 4000;
    std::vector<uint32_t> column(kRows, 0xFF336699u);
    setenv("BROVISTA_TEMP_DIR", ScratchDir().c_str(), 1);
    for (auto _ : state)
    {
        GTmpFileStream file;
        {
            // Nothing flushes the writer explicitly, so the end of this scope is its last chance
            // to pass on held bytes. It must come before the Seek, or the reading would start on
            // an incomplete file.
            GBufferedWriter gathered(file);
            // The cast gives both arms of the conditional the common type GStream; the two classes
            // themselves don't convert to each other.
            GStream& out = buffered ? static_cast<GStream&>(gathered) : file;
            for (int y = 0; y < kRows; ++y)
                out.Write(&column[y], 4);
        }
        file.Seek(0, GStream::SeekStart);
        {
            // The buffered case passes 4000 * 4 = 16000, the size of the whole column; the
            // straight case uses the same reader with 0.
            GBufferedReader ahead(file, buffered ? kRows * 4 : 0);
            for (int y = 0; y < kRows; ++y)
                ahead.Read(&column[y], 4);
        }
        benchmark::DoNotOptimize(column.data());
    }
    // Each row counts twice, written and read: 32,000 bytes an iteration.
    state.SetBytesProcessed(state.iterations() * kRows * 4 * 2);
}

} // namespace

BENCHMARK(ColumnBackup)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
// A 4-byte argument means 25,000,000 calls a pass. Real time also counts waiting for the system,
// which CPU time leaves out.
BENCHMARK(WriteGFileStream)->Arg(4)->Arg(24000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(WriteStdio)->Arg(4)->Arg(24000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(ReadGFileStream)->Arg(4)->Arg(24000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(ReadStdio)->Arg(4)->Arg(24000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);

BENCHMARK_MAIN();
