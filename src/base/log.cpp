/*
 * Writes time-stamped lines to one shared stream, flushing after each so that lines already logged
 * survive a crash.
 */
#include "base/log.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>

namespace base {
namespace {
FILE* g_log = nullptr;
std::atomic<bool> g_off{false};
}

void setLogFile(const std::string& path) {
  if (g_log && g_log != stderr) std::fclose(g_log);
  g_log = nullptr;
  // If the file cannot be opened, g_log stays null and logf falls back to stderr.
  if (!path.empty()) g_log = std::fopen(path.c_str(), "a");
}

void setLogOff() { g_off = true; }
bool logIsOff() { return g_off.load(std::memory_order_relaxed); }

void logf(const char* fmt, ...) {
  if (g_off.load(std::memory_order_relaxed)) return;
  FILE* out = g_log ? g_log : stderr;
  using namespace std::chrono;
  // Set by the first line written, so stamps count from then and not from program start.
  static const auto start = steady_clock::now();
  double t = duration<double>(steady_clock::now() - start).count();
  flockfile(out);  // the server logs from several threads: keep each line whole
  std::fprintf(out, "[%9.3f] ", t);
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(out, fmt, ap);
  va_end(ap);
  std::fputc('\n', out);
  std::fflush(out);
  funlockfile(out);
}

}  // namespace base
