#include "base/log.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>

namespace base {
namespace {
FILE* g_log = nullptr;
}

void setLogFile(const std::string& path) {
  if (g_log && g_log != stderr) std::fclose(g_log);
  g_log = nullptr;
  if (!path.empty()) g_log = std::fopen(path.c_str(), "a");
}

void logf(const char* fmt, ...) {
  FILE* out = g_log ? g_log : stderr;
  using namespace std::chrono;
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
