// Start-up of the tool beside a bare Qt 6 window, started alternately on the same X server:
// the time from launch until the first top-level window is mapped, and the resident memory once
// the process has settled. Run under Xvfb: xvfb-run -a build/bin/startup_bench [--runs N]
// [--other PATH]: PATH is another build of the tool, started in the same rounds, so a change is
// measured side by side with the build before it under the same load.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Sample
{
    double ms = 0;
    double cpuMs = 0; // the main thread's time on a processor until the map
    long faults = 0;  // page faults until the map
    long rssAtMapKb = 0;
    long rssSettledKb = 0;
};

std::string besideMe(const char *name)
{
    char self[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir = n > 0 ? std::string(self, size_t(n)) : std::string("./x");
    return dir.substr(0, dir.rfind('/') + 1) + name;
}

long rssKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return -1;
}

// The main thread's time on a processor so far (ns in /proc/PID/schedstat). Unlike the wall time
// it hardly moves with what else the machine runs.
double cpuMs(pid_t pid)
{
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = 0;
    schedstat >> ns;
    return ns / 1e6;
}

// Minor and major page faults so far (/proc/PID/stat fields 10 and 12).
long pageFaults(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t end = all.rfind(')');
    if (end == std::string::npos)
        return -1;
    std::vector<std::string> fields;
    size_t at = end + 2;
    while (at < all.size()) {
        const size_t next = all.find(' ', at);
        fields.push_back(all.substr(at, next == std::string::npos ? std::string::npos : next - at));
        if (next == std::string::npos)
            break;
        at = next + 1;
    }
    // fields[0] is field 3 (state): minflt is field 10, majflt field 12.
    return fields.size() > 9 ? std::atol(fields[7].c_str()) + std::atol(fields[9].c_str()) : -1;
}

// Waits for a MapNotify of a top-level window (one the root's substructure reports).
bool waitForMap(xcb_connection_t *x, int timeoutMs)
{
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const int fd = xcb_get_file_descriptor(x);
    for (;;) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(x)) {
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY
                && !reinterpret_cast<xcb_map_notify_event_t *>(event)->override_redirect;
            std::free(event);
            if (mapped)
                return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd pfd{fd, POLLIN, 0};
        ::poll(&pfd, 1, int(left));
    }
}

void drain(xcb_connection_t *x)
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(x))
        std::free(event);
}

bool runOnce(xcb_connection_t *x, const std::string &program, int settleMs, Sample &sample)
{
    drain(x);
    const Clock::time_point start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
        std::_Exit(127);
    }
    if (pid < 0)
        return false;
    const bool mapped = waitForMap(x, 30000);
    sample.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    sample.cpuMs = cpuMs(pid);
    sample.faults = pageFaults(pid);
    sample.rssAtMapKb = rssKb(pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    sample.rssSettledKb = rssKb(pid);
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    drain(x);
    return mapped;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double mean(const std::vector<double> &values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    return values.empty() ? 0 : sum / double(values.size());
}

struct Series
{
    const char *name;
    std::string program;
    std::vector<double> ms, cpuMs, faults, rssMapMb, rssSettledMb;
};

} // namespace

int main(int argc, char *argv[])
{
    int runs = 10;
    int settleMs = 2000;
    const char *other = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--other") == 0)
            other = argv[i + 1];
        else if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--settle-ms") == 0)
            settleMs = std::max(0, std::atoi(argv[i + 1]));
    }
    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "startup_bench: no X display (run it under xvfb-run -a)\n");
        return 1;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);

    // The tool with a scratch preferences folder and no reachable vendor server, so every run
    // starts alike; the home screen's checks still run.
    char home[] = "/tmp/qv-startup-XXXXXX";
    if (!::mkdtemp(home))
        return 1;
    ::setenv("XDG_CONFIG_HOME", home, 1);
    ::setenv("QV_DOCUMENTS_DIR", home, 1);
    if (!std::getenv("QV_VENDOR_BASE_URL"))
        ::setenv("QV_VENDOR_BASE_URL", "https://127.0.0.1:9", 1);

    std::vector<Series> series = {{"bare Qt window", besideMe("bare_window"), {}, {}, {}, {}, {}},
                                  {"qv-setting-tool", besideMe("qv-setting-tool"), {}, {}, {}, {}, {}}};
    if (other)
        series.push_back({"other build", other, {}, {}, {}, {}, {}});
    // One unmeasured start of each first, so both find their files in the page cache.
    for (Series &s : series) {
        Sample warm;
        if (!runOnce(x, s.program, 200, warm)) {
            std::fprintf(stderr, "startup_bench: %s showed no window\n", s.program.c_str());
            return 1;
        }
    }
    for (int i = 0; i < runs; ++i) {
        for (Series &s : series) {
            Sample sample;
            if (!runOnce(x, s.program, settleMs, sample))
                std::fprintf(stderr, "startup_bench: %s showed no window in run %d\n", s.name, i + 1);
            s.ms.push_back(sample.ms);
            s.cpuMs.push_back(sample.cpuMs);
            s.faults.push_back(double(sample.faults));
            s.rssMapMb.push_back(double(sample.rssAtMapKb) / 1024.0);
            s.rssSettledMb.push_back(double(sample.rssSettledKb) / 1024.0);
        }
    }
    std::printf("%-18s %5s %14s %10s %11s %11s %14s %15s\n", "program", "runs", "mapped mean ms", "median ms",
                "CPU ms (med)", "page faults", "RSS at map MB", "RSS settled MB");
    for (const Series &s : series)
        std::printf("%-18s %5d %14.1f %10.1f %11.1f %11.0f %14.1f %15.1f\n", s.name, runs, mean(s.ms), median(s.ms),
                    median(s.cpuMs), median(s.faults), median(s.rssMapMb), median(s.rssSettledMb));
    const Series &bare = series[0];
    for (size_t i = 1; i < series.size(); ++i) {
        const Series &tool = series[i];
        std::printf("\n%s, ratio to the bare window: time %.2f (median %.2f, goal <= 1.3; processor time until the map "
                    "%.2f), memory settled %.2f, at map %.2f (goal <= 1.5)\n",
                    tool.name, mean(tool.ms) / mean(bare.ms), median(tool.ms) / median(bare.ms),
                    median(tool.cpuMs) / median(bare.cpuMs), median(tool.rssSettledMb) / median(bare.rssSettledMb),
                    median(tool.rssMapMb) / median(bare.rssMapMb));
    }
    ::rmdir(home);
    xcb_disconnect(x);
    return 0;
}
