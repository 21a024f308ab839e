// A generated site read by the reader's own window, as the user runs it: the shared ground of
// the benchmarks that need pages stored as the reader stores them.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMessageBox>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench/pages/PageGenerator.h"
#include "reader/ReadPages.h"
#include "tests/support/TestDriver.h"

namespace benchreader {

using Clock = std::chrono::steady_clock;

constexpr char kDomain[] = "tarnwalks.example";

inline double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// The pages a run may read at the most (TW_BENCH_READ_PAGES_MAX, 1,000 unless set).
inline int maxPages() {
  const char* env = std::getenv("TW_BENCH_READ_PAGES_MAX");
  return env ? std::atoi(env) : 1000;
}

// Makes the application the reader's windows need, once, and gives the pages the benchmark asks
// for; 0, the benchmark skipped, when that is more than a run may read.
inline int startRun(benchmark::State& state, const char* program) {
  static int argc = 1;
  static std::string name = program;
  static char* argv[] = {name.data(), nullptr};
  // Never destroyed: the procedure threads outlive the benchmarks.
  static auto* app = new QApplication(argc, argv);
  benchmark::DoNotOptimize(app);
  const int pages = static_cast<int>(state.range(0));
  if (pages <= maxPages()) return pages;
  state.SkipWithError("more pages than TW_BENCH_READ_PAGES_MAX allows");
  return 0;
}

// Pages of 2 KB to 200 KB in the directory "site", sizes spread evenly on a log scale; written
// as they are made, so the memory measured is the run's.
inline void writeSite(int pages) {
  namespace fs = std::filesystem;
  std::mt19937 rng(20261209);
  std::uniform_real_distribution<double> logSize(std::log(2.0 * 1024), std::log(200.0 * 1024));
  for (int i = 0; i < pages; ++i)
    std::ofstream("site/page" + std::to_string(i) + ".htm", std::ios::binary)
        << benchpages::makePage(i, static_cast<std::size_t>(std::exp(logSize(rng))), rng);
  // A site written moments ago has its directory listed again at every lookup (a change
  // within the clock tick would go unseen); a user's site was written earlier.
  fs::last_write_time("site", fs::file_time_type::clock::now() - std::chrono::minutes(5));
}

// The run from GO! to the closing box, into the files of the working directory as kDomain;
// false when it did not end with that box.
inline bool readSite(rt::TestDriver& driver, Clock::duration& took) {
  driver.start(readpages, 25000, "readpages");
  rt::Window* w = driver.waitForWindow("readpages", 10000);
  if (!w) return false;
  driver.type(w, 5, kDomain);
  driver.type(w, 9, "site");
  const auto t0 = Clock::now();
  driver.press(w, 24);
  bool done = false;
  while (!done) {
    if (!driver.waitUntil([&] { return driver.messageBox() != nullptr; }, 3600 * 1000)) break;
    QMessageBox* box = driver.messageBox();
    done = driver.messageText(box) == "HTML file read done.";
    if (done) took = Clock::now() - t0;
    driver.answer(driver.messageText(box).rfind("Are you sure", 0) == 0 ? "Yes" : "OK");
    driver.pump();
  }
  driver.press(w, 26);
  driver.waitForThreadsToEnd();
  return done;
}

}  // namespace benchreader
