#pragma once
// What the admin port's /metrics shows, in the Prometheus text format.
//
// Any part of the server may keep a counter or a gauge of its own with one line:
//   server::counter("wrendal_registration_failures_total", "registrations a web host did not take").inc();
//   server::gauge("wrendal_registry_servers", "servers in the registry").set(n);
// Figures that live elsewhere (a game server's players, its tick times) are read at scrape time
// by a collector, which writes them through MetricsText.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

class Counter {
 public:
  void inc(uint64_t by = 1) { v_.fetch_add(by, std::memory_order_relaxed); }
  uint64_t value() const { return v_.load(std::memory_order_relaxed); }

 private:
  std::atomic<uint64_t> v_{0};
};

class Gauge {
 public:
  void set(double v) { v_.store(v, std::memory_order_relaxed); }
  double value() const { return v_.load(std::memory_order_relaxed); }

 private:
  std::atomic<double> v_{0};
};

// The process's counter (gauge) of that name and labels, made on first use; the same object on
// every later call, so callers may keep the reference. labels is Prometheus's inner form,
// e.g. `cause="timeout"`, or empty. Thread-safe.
Counter& counter(std::string_view name, std::string_view help, std::string_view labels = {});
Gauge& gauge(std::string_view name, std::string_view help, std::string_view labels = {});

// Durations, counted into fixed buckets as they happen: one relaxed add per bucket step, so a
// tick can afford it. Written by one thread, read by any.
class DurationHistogram {
 public:
  // upper bounds in seconds
  static constexpr std::array<double, 12> kBounds = {0.0005, 0.001, 0.002, 0.004, 0.008, 0.012,
                                                     0.016,  0.024, 0.032, 0.064, 0.128, 0.5};
  void observe(double seconds);
  struct Reading {
    std::array<uint64_t, kBounds.size()> cumulative{};  // at or below each bound
    uint64_t count = 0;
    double sum = 0;
  };
  Reading read() const;

 private:
  std::array<std::atomic<uint64_t>, kBounds.size()> buckets_{};  // each duration in its own bucket only
  std::atomic<uint64_t> count_{0};
  std::atomic<double> sum_{0};
};

// Writes the text format: one HELP and TYPE per family, however many samples it has.
class MetricsText {
 public:
  enum class Type { Counter, Gauge, Histogram };
  // labels as for counter(); values of labels made by label() are escaped
  void sample(std::string_view name, Type type, std::string_view help, std::string_view labels, double value);
  void histogram(std::string_view name, std::string_view help, std::string_view labels,
                 const DurationHistogram::Reading& r);
  // every family's lines together, as the format asks, in the order the families first came
  std::string text() const;

 private:
  std::string& family(std::string_view name, Type type, std::string_view help);
  std::vector<std::pair<std::string, std::string>> families_;  // name, its lines
};

// One label `key="value"` with the value escaped as the format asks.
std::string label(std::string_view key, std::string_view value);

// Something that adds its figures to a scrape.
using MetricsCollector = std::function<void(MetricsText&)>;
// The whole /metrics page: every collector's figures, then the process's counters and gauges.
std::string metricsPage(const std::vector<MetricsCollector>& collectors);

}  // namespace server
