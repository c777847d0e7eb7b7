// Prefs costs: writes of existing keys, the end-of-frame commit, and heap allocations per write.
#include "app/alloc_counter.h"
#include "engine/prefs_store.h"
#include "platform/prefs.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A store in a fresh /tmp folder holding `count` int keys, committed.
class BenchStore {
public:
    explicit BenchStore(int count) {
        char pattern[] = "/tmp/mintline-prefs-bench-XXXXXX";
        // mkdtemp replaces the six X's in place, so the pattern has to be a writable array; it
        // returns null when no folder can be made.
        if (!mkdtemp(pattern)) std::abort();
        dir_ = pattern;
        engine::PrefsStore::Close();
        if (!engine::PrefsStore::Open(dir_ + "/prefs.db")) std::abort();
        for (int i = 0; i < count; ++i) {
            char key[32];
            // Zero-padded to four digits: 0 gives bench/counter/0000 and 999 gives
            // bench/counter/0999, 18 characters plus the terminator, within the 32 bytes.
            std::snprintf(key, sizeof key, "bench/counter/%04d", i);
            keys_.emplace_back(key);
            Prefs::SetInt(keys_.back(), 0);
        }
        Prefs::SetString("bench/name", "a player name of some length");
        // Commits the setup writes here, so the first measured commit does not carry them.
        engine::PrefsStore::Commit();
    }
    // Closes the store before its folder is removed. The error_code overload reports a failed
    // removal in ec rather than throwing from a destructor.
    ~BenchStore() {
        engine::PrefsStore::Close();
        Prefs::DeleteAll();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const std::vector<std::string>& keys() const { return keys_; }

private:
    std::string dir_;
    std::vector<std::string> keys_;
};

// Takes the count read after the store was built, so setup stays out. kAvgIterations divides the
// difference by the iterations: 3,000 allocations over 1,000 iterations show as 3.
void ReportAllocs(benchmark::State& state, std::uint64_t before) {
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(alloc_counter::Count() - before),
                                                  benchmark::Counter::kAvgIterations);
}

void BM_PrefsWrite1000AndCommit(benchmark::State& state) {
    BenchStore store(1000);
    // The keys start at 0, so counting from 1 makes each pass write a value different from the
    // stored one.
    int value = 1;
    const std::uint64_t before = alloc_counter::Count();
    for (auto _ : state) {
        for (const std::string& key : store.keys()) Prefs::SetInt(key, value);
        engine::PrefsStore::Commit();
        ++value;
    }
    ReportAllocs(state, before);
}
BENCHMARK(BM_PrefsWrite1000AndCommit)->Unit(benchmark::kMicrosecond);

void BM_PrefsSingleWrite(benchmark::State& state) {
    BenchStore store(1000);
    const std::string& key = store.keys()[421];
    int value = 1;
    const std::uint64_t before = alloc_counter::Count();
    // No commit inside the loop, so this times the write alone.
    for (auto _ : state) Prefs::SetInt(key, value++);
    ReportAllocs(state, before);
}
BENCHMARK(BM_PrefsSingleWrite);

// Same-length string into the existing capacity.
void BM_PrefsSingleStringWrite(benchmark::State& state) {
    BenchStore store(1000);
    std::string text = "a player name of some length";
    const std::uint64_t before = alloc_counter::Count();
    for (auto _ : state) {
        // Steps the first letter through the alphabet, a to b and z (25 + 1) % 26 back to a, so
        // the text differs each time while its length stays 28.
        text[0] = static_cast<char>('a' + (text[0] - 'a' + 1) % 26);
        Prefs::SetString("bench/name", text);
    }
    ReportAllocs(state, before);
}
BENCHMARK(BM_PrefsSingleStringWrite);

void BM_PrefsSingleWriteCommit(benchmark::State& state) {
    BenchStore store(1000);
    const std::string& key = store.keys()[421];
    int value = 1;
    const std::uint64_t before = alloc_counter::Count();
    for (auto _ : state) {
        // One changed key among 1,001 for each commit, against 1,000 changed keys in
        // BM_PrefsWrite1000AndCommit.
        Prefs::SetInt(key, value++);
        engine::PrefsStore::Commit();
    }
    ReportAllocs(state, before);
}
BENCHMARK(BM_PrefsSingleWriteCommit)->Unit(benchmark::kMicrosecond);

}  // namespace
