/*
 * Two writers, `logf` and `logLine`, share one output: the open file, or stderr while `g_log` is
 * null. `g_mu` guards the file pointer and its path; the off switch and the handler are atomics,
 * read before the lock is taken. A handler diverts `logf` alone.
 */
#include "base/log.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace base {
namespace {
FILE* g_log = nullptr;
std::string g_path;
std::atomic<bool> g_off{false};
// the server logs from several threads: each line is written whole, and a reopen waits for it
std::mutex g_mu;
std::atomic<FreeTextHandler> g_freeText{nullptr};
}

void setFreeTextHandler(FreeTextHandler handler) { g_freeText = handler; }

void setLogFile(const std::string& path) {
  std::lock_guard lock(g_mu);
  if (g_log && g_log != stderr) std::fclose(g_log);
  g_log = nullptr;
  g_path = path;
  // If opening fails, `g_log` stays null and lines go to stderr, but the path is kept for
  // `reopenLog` to try again.
  if (!path.empty()) g_log = std::fopen(path.c_str(), "a");
}

bool reopenLog() {
  std::lock_guard lock(g_mu);
  if (g_path.empty()) return true;
  FILE* fresh = std::fopen(g_path.c_str(), "a");
  if (!fresh) return false;  // the old file goes on taking lines
  if (g_log && g_log != stderr) std::fclose(g_log);
  g_log = fresh;
  return true;
}

void setLogOff() { g_off = true; }
bool logIsOff() { return g_off.load(std::memory_order_relaxed); }

void logf(const char* fmt, ...) {
  if (g_off.load(std::memory_order_relaxed)) return;
  // Loaded once, so the pointer tested is the one called. The handler runs outside the lock and
  // gets at most 1023 characters, without a time stamp.
  if (FreeTextHandler handler = g_freeText.load()) {
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    handler(buf);
    return;
  }
  using namespace std::chrono;
  // Set by the first call to get here, so stamps count from that line.
  static const auto start = steady_clock::now();
  double t = duration<double>(steady_clock::now() - start).count();
  std::lock_guard lock(g_mu);
  FILE* out = g_log ? g_log : stderr;
  std::fprintf(out, "[%9.3f] ", t);
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(out, fmt, ap);
  va_end(ap);
  std::fputc('\n', out);
  std::fflush(out);
}

void logLine(std::string_view line) {
  if (g_off.load(std::memory_order_relaxed)) return;
  std::lock_guard lock(g_mu);
  FILE* out = g_log ? g_log : stderr;
  std::fwrite(line.data(), 1, line.size(), out);
  std::fputc('\n', out);
  std::fflush(out);
}

}  // namespace base
