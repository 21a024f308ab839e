// The directory reader's whole run as the user makes it (the window open, GO! pressed, the
// closing box answered) over a generated site, into fresh files and into files that already
// hold the details of other pages. Beside it, not timed, the tag rules alone over the same
// files (x_tag_rules) and the same reading with plain SQLite calls (PlainTwin.h, x_floor): the
// run's time as a multiple of theirs, each the median of passes taken between the others, the
// reader's run in the middle. rss_growth_mb is the reading's own peak over what the process
// held before it: the peak is reset through /proc/self/clear_refs before each case (-1 where
// the kernel refuses); the first case also pays what the process sets up once, so a case run
// alone (--benchmark_filter) gives its figure from a fresh start. Arguments: pages read, pages
// whose details the files hold before, change journal off or on. TW_BENCH_READ_PAGES_MAX caps
// the pages read (default 1000).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/common/PlainLocks.h"
#include "bench/pages/PageGenerator.h"
#include "bench/reader/PlainTwin.h"
#include "bench/reader/SiteReading.h"
#include "dictionary/Dictionary.h"
#include "pages/HtmlTagRules.h"
#include "reader/ReadPages.h"
#include "runtime/data/Transaction.h"
#include "tests/support/TestDriver.h"
#include "tests/support/WorkDir.h"

namespace {

namespace fs = std::filesystem;
using benchreader::Clock;
using benchreader::readSite;
using benchreader::seconds;

struct NoSink final : HtmlTagSink {};

// The tag rules alone over a file read whole and split at its line feeds.
std::size_t rulesAlone(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string page = text.str();
  NoSink sink;
  HtmlTagRules rules(sink);
  rules.startPage("site");
  std::string_view rest = page;
  while (!rest.empty()) {
    const std::size_t lf = rest.find('\n');
    rules.line(rest.substr(0, lf));
    rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
  }
  rules.finish();
  return static_cast<std::size_t>(rules.records());
}

// Details of `pages` other pages, as a site read before leaves them; the page files made.
void prefill(int pages) {
  const std::vector<rt::FileManager*> managers = {WebPagesManager, WPLinksManager,   WPIMGManager,
                                                  WPMetaManager,   WPScriptsManager, WPFormManager};
  for (rt::FileManager* m : managers) m->TryOpen();
  for (int p = 0; p < pages; ++p) {
    benchpages::appendStoredDetails("http://www.other.example/page" + std::to_string(p) + ".htm");
  }
  for (rt::FileManager* m : managers) m->CloseFile();
}

// A figure of /proc/self/status in KB ("VmRSS", "VmHWM"); -1 when missing.
long statusKb(const std::string& name) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
  return -1;
}

// Sets the process's peak back to what it holds now, the memory the allocator kept but nothing
// uses handed back first (else a case would grow into what an earlier one freed, unseen);
// false where the kernel does not allow it.
bool resetPeak() {
  ::malloc_trim(0);
  std::ofstream out("/proc/self/clear_refs");
  out << "5" << std::flush;
  return out.good();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The tag rules over every page of the site.
double rulesPass(int pages) {
  const auto r0 = Clock::now();
  std::size_t records = 0;
  for (int i = 0; i < pages; ++i) records += rulesAlone("site/page" + std::to_string(i) + ".htm");
  benchmark::DoNotOptimize(records);
  return seconds(Clock::now() - r0);
}

void BM_ReadDomainPages(benchmark::State& state) {
  int pages = benchreader::startRun(state, "tw_reader_bench");
  if (pages == 0) return;
  const rt::testing::WorkDir work;
  const fs::path dir = work.path();
  fs::create_directories(dir / "site");
  benchreader::writeSite(pages);
  // The same reading with the change journal and without it, to see what it costs.
  rt::setChangeJournal(state.range(2) != 0);
  DictionaryInit();
  prefill(static_cast<int>(state.range(1)));
  // The twin starts from the files as the reader finds them.
  if (!benchreader::twin::makeTemplate(dir, dir / "twin")) {
    state.SkipWithError("the plain twin could not copy the files");
    pages = 0;
  }
  {
    rt::TestDriver driver;
    for (auto _ : state) {
      if (pages == 0) break;
      constexpr int kTwinRuns = 3;
      std::vector<double> rules{rulesPass(pages)}, twin;
      Clock::duration took{};
      bool ok = true;
      for (int run = 0; ok && run < kTwinRuns; ++run) {
        // The reader's run in the middle of the twin's, so that a change of the machine's
        // load between them moves both.
        if (run == kTwinRuns / 2) {
          benchreader::twin::syncFiles(dir);
          const bool peakReset = resetPeak();
          const long rssBefore = statusKb("VmRSS");
          if (!readSite(driver, took)) {
            state.SkipWithError("the run did not end with its closing message");
            ok = false;
            break;
          }
          const long peak = statusKb("VmHWM");
          state.counters["max_rss_mb"] = peakReset ? static_cast<double>(peak) / 1024 : -1;
          state.counters["rss_growth_mb"] =
              peakReset ? static_cast<double>(peak - rssBefore) / 1024 : -1;
          rules.push_back(rulesPass(pages));
        }
        Clock::duration plain{};
        ok = benchreader::readSitePlainly("site", dir / "twin", dir / "twin-run",
                                          benchreader::kDomain, plain);
        if (!ok) state.SkipWithError("the plain twin failed");
        twin.push_back(seconds(plain));
        rules.push_back(rulesPass(pages));
      }
      if (!ok) break;
      // Like with like: the twin stored what the reader stored.
      const long rows = benchreader::twin::rowsIn(dir);
      if (rows < 0 || rows != benchreader::twin::rowsIn(dir / "twin-run")) {
        state.SkipWithError("the plain twin did not store the rows the reader stored");
        break;
      }
      state.counters["rows"] = static_cast<double>(rows);
      state.SetIterationTime(seconds(took));
      state.counters["x_tag_rules"] = seconds(took) / median(rules);
      state.counters["x_floor"] = seconds(took) / median(twin);
      state.counters["ms_per_page"] = 1e3 * seconds(took) / pages;
      state.counters["rules_ms_per_page"] = 1e3 * median(rules) / pages;
      state.counters["floor_ms_per_page"] = 1e3 * median(twin) / pages;
    }
  }
  DictionaryKill();
  rt::setChangeJournal(true);
}

BENCHMARK(BM_ReadDomainPages)
    ->ArgsProduct({{1000, 10000}, {0, 100000}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv);
}
