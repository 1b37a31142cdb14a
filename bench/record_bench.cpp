// The record's bookkeeping for products of 5,000 to a million files: no item searches what came
// before it (a list searched from the start would take seconds at 60,000 and hours at a
// million), so the items per second stay within what the memory's caches make of the sizes; and
// a record is read at the same rate whatever its length.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "install/record.h"

namespace {

// Paths as a game's tree names them: a hundred files a folder, two levels deep.
std::vector<std::string> Paths(int count) {
  std::vector<std::string> paths;
  paths.reserve(size_t(count));
  for (int i = 0; i < count; ++i) {
    paths.push_back("C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\Data\\" +
                    std::to_string(i / 10000) + "\\" + std::to_string(i / 100) + "\\asset" +
                    std::to_string(i) + ".pak");
  }
  return paths;
}

// Each file listed once (letter case aside) and looked up again, as an installation over an
// earlier one does; the journal kept in memory (the file's writes are the system's cost).
void BM_ListEachFileOnce(benchmark::State& state) {
  const std::vector<std::string> paths = Paths(int(state.range(0)));
  for (auto _ : state) {
    install::Journal journal;
    for (const std::string& path : paths) journal.Add(install::Item::kFile, path);
    for (const std::string& path : paths) benchmark::DoNotOptimize(journal.Has(install::Item::kFile, path));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListEachFileOnce)->Arg(5000)->Arg(60000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A sealed record of that many File lines read back, its CRC-32 checked.
void BM_ReadRecord(benchmark::State& state) {
  install::Record record;
  record.files = Paths(int(state.range(0)));
  const std::string text = install::FormatRecord(record);
  for (auto _ : state) benchmark::DoNotOptimize(install::ParseRecord(text));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_ReadRecord)->Arg(5000)->Arg(60000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
