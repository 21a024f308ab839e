// Deleting a domain whose pages the reader stored from a generated site (about 200 details a
// page): through the domain's relation manager, as the domain browse deletes it, beside the
// deletion of the domain's pages by domain on a copy of the same files. by_domain_ratio is the
// cascade's time over the other's. Argument: pages (TW_BENCH_READ_PAGES_MAX caps it, default
// 1000).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/common/PlainLocks.h"
#include "bench/reader/SiteReading.h"
#include "dictionary/Dictionary.h"
#include "pages/PageMaintenance.h"
#include "pages/PageReading.h"
#include "tests/support/WorkDir.h"

namespace {

namespace fs = std::filesystem;
using benchreader::Clock;
using benchreader::kDomain;
using benchreader::seconds;

// The records of the page files (pages and their details); -1 when one cannot be counted.
long pageRecords() {
  std::vector<rt::FileManager*> managers = {WebPagesManager};
  for (const pagereading::PageDetailFile& d : pagereading::PageDetailFiles())
    managers.push_back(*d.manager);
  long n = 0;
  for (rt::FileManager* m : managers) {
    const long r = m->TryOpen() == rt::Status::Ok ? m->keyedFile()->records() : -1;
    m->CloseFile();
    if (r < 0) return -1;
    n += r;
  }
  return n;
}

// The site read into `dir`, with its domain record beside its pages.
bool readInto(const fs::path& dir, int pages) {
  fs::create_directories(dir / "site");
  fs::current_path(dir);
  benchreader::writeSite(pages);
  DictionaryInit();
  bool ok;
  {
    rt::TestDriver driver;
    Clock::duration took{};
    ok = benchreader::readSite(driver, took);
  }
  ok = ok && DomainsManager->TryOpen() == rt::Status::Ok;
  DOM.DOMAINNAME = kDomain;
  // The reading keeps the domain it was given.
  ok = ok && (Domains.get(Domains.desc().keyIndex("DOM:name")) || Domains.add());
  DomainsManager->CloseFile();
  DictionaryKill();
  fs::remove_all(dir / "site");
  return ok;
}

// A fresh copy of the read files as the working directory, the dictionary on it.
void workOn(const fs::path& base, const fs::path& work) {
  fs::current_path(base);
  std::error_code ignored;
  fs::remove_all(work, ignored);
  fs::copy(base, work, fs::copy_options::recursive);
  fs::current_path(work);
  DictionaryInit();
}

void BM_DeleteReadDomain(benchmark::State& state) {
  const int pages = benchreader::startRun(state, "tw_domain_delete_bench");
  if (pages == 0) return;
  const rt::testing::WorkDir dir;
  const fs::path base = fs::path(dir.path()) / "read", work = fs::path(dir.path()) / "work";
  if (!readInto(base, pages)) {
    state.SkipWithError("the site was not read");
    return;
  }
  workOn(base, work);
  const long records = pageRecords();
  DictionaryKill();
  for (auto _ : state) {
    workOn(base, work);
    DomainsRelations->OpenFiles();
    DOM.DOMAINNAME = kDomain;
    long deleted = 0;
    const auto t0 = Clock::now();
    const bool found = DomainsManager->FetchByKey(0) == rt::Status::Ok;
    const bool ok = found && DomainsRelations->DeleteRecord(false, [&](long n) { deleted = n; }) ==
                                 rt::Status::Ok;
    const auto cascade = Clock::now() - t0;
    DomainsRelations->CloseFiles();
    const long left = pageRecords();
    DictionaryKill();
    if (!ok || left != 0) {
      state.SkipWithError("the domain was not deleted whole");
      break;
    }
    workOn(base, work);
    domainname = kDomain;
    const auto t1 = Clock::now();
    // On the main fiber, without a window: the work alone.
    DeletePagesByDomain(rt::Binding(pagecount));
    const auto byDomain = Clock::now() - t1;
    const long leftByDomain = pageRecords();
    DictionaryKill();
    if (leftByDomain != 0) {
      state.SkipWithError("the deletion by domain left records");
      break;
    }
    state.SetIterationTime(seconds(cascade));
    state.counters["records"] = static_cast<double>(records);
    state.counters["deleted"] = static_cast<double>(deleted);
    state.counters["by_domain_s"] = seconds(byDomain);
    state.counters["by_domain_ratio"] = seconds(cascade) / seconds(byDomain);
    state.counters["us_per_record"] = 1e6 * seconds(cascade) / static_cast<double>(records);
  }
}

BENCHMARK(BM_DeleteReadDomain)
    ->Arg(300)
    ->Arg(3000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv);
}
