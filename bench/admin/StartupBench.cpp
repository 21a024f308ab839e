// tarnwick started on an empty data directory, timed from its start to the first paint of its
// frame, beside a minimal Qt program (a QMainWindow around a QMdiArea) timed the same way. The
// programs are watched from outside and hold nothing for it: on a display of their own (Xvfb,
// no window manager, a black root) a window counts as painted once it is viewable and its image
// holds a pixel that is not the root's black. The starts alternate between the two programs, so
// that a change of the machine's load moves both; the figures are the medians of the starts
// (TW_BENCH_STARTS, 5 unless set), with their fastest and slowest.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A window that goes away while it is looked at is no failure of the benchmark.
int ignoreErrors(Display*, XErrorEvent*) {
  return 0;
}

// An X server of the benchmark's own, on the first free display it finds.
class Server {
 public:
  Server() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-br", "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    char number[16] = {};
    const ssize_t n = ::read(fds[0], number, sizeof number - 1);
    ::close(fds[0]);
    if (n <= 0) return;
    name_ = ":" + std::string(number, static_cast<std::size_t>(n - 1));
    XSetErrorHandler(ignoreErrors);
    display_ = XOpenDisplay(name_.c_str());
  }
  ~Server() {
    if (display_) XCloseDisplay(display_);
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Display* display() const { return display_; }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
  Display* display_ = nullptr;
};

// Whether a top-level window of that title is viewable and shows anything but black.
bool painted(Display* d, const char* title) {
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return false;
  bool shown = false;
  for (unsigned i = 0; i < count && !shown; ++i) {
    char* name = nullptr;
    if (!XFetchName(d, children[i], &name) || !name) continue;
    const bool ours = std::strcmp(name, title) == 0;
    XFree(name);
    XWindowAttributes a;
    if (!ours || !XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
    XImage* image = XGetImage(d, children[i], 0, 0, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!image) continue;
    const char* bytes = image->data;
    shown = std::any_of(bytes, bytes + image->bytes_per_line * image->height,
                        [](char c) { return c != 0; });
    XDestroyImage(image);
  }
  if (children) XFree(children);
  return shown;
}

// One start of `program` in an empty directory, in milliseconds to its first paint; a
// negative figure when it did not paint within a minute.
double startToPaint(const Server& x, const char* program, const char* title) {
  const fs::path dir = fs::temp_directory_path() / ("tw_startup_" + std::to_string(::getpid()));
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  fs::create_directories(dir);
  const auto t0 = Clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    ::setenv("DISPLAY", x.name().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::execl(program, program, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  double ms = -1;
  while (Clock::now() - t0 < std::chrono::minutes(1)) {
    if (painted(x.display(), title)) {
      ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      break;
    }
    if (::waitpid(child, nullptr, WNOHANG) == child) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  XSync(x.display(), False);
  fs::remove_all(dir, ignored);
  return ms;
}

int starts() {
  const char* env = std::getenv("TW_BENCH_STARTS");
  return env ? std::max(1, std::atoi(env)) : 5;
}

void BM_StartToFirstPaint(benchmark::State& state) {
  const Server x;
  if (!x.display()) {
    state.SkipWithError("no Xvfb display");
    return;
  }
  for (auto _ : state) {
    std::vector<double> tarnwick, minimal;
    for (int i = 0; i < starts(); ++i) {
      tarnwick.push_back(startToPaint(x, TW_TARNWICK, "Tarnwick Main Menu"));
      minimal.push_back(startToPaint(x, TW_MINIMAL_FRAME, "Minimal Frame"));
    }
    std::sort(tarnwick.begin(), tarnwick.end());
    std::sort(minimal.begin(), minimal.end());
    if (tarnwick.front() < 0 || minimal.front() < 0) {
      state.SkipWithError("a program did not paint its frame");
      break;
    }
    const double t = tarnwick[tarnwick.size() / 2], m = minimal[minimal.size() / 2];
    state.SetIterationTime(t / 1e3);
    state.counters["tarnwick_ms"] = t;
    state.counters["tarnwick_min_ms"] = tarnwick.front();
    state.counters["tarnwick_max_ms"] = tarnwick.back();
    state.counters["minimal_ms"] = m;
    state.counters["minimal_min_ms"] = minimal.front();
    state.counters["minimal_max_ms"] = minimal.back();
    state.counters["x_minimal"] = t / m;
  }
}

BENCHMARK(BM_StartToFirstPaint)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
