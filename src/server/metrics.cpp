/*
 * Keeps one process-wide table of counters and gauges and renders it, together with what the
 * collectors add, as Prometheus text. The first request for a name and label set creates the
 * metric under the table's mutex, and later requests get the same object back. Entries are never
 * removed, so a returned reference stays valid after the lock is released. Histograms stay outside
 * the table and reach the page only through a collector.
 */
#include "server/metrics.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

namespace server {

namespace {

struct Owned {
  std::string name, help, labels;
  std::unique_ptr<Counter> counter;
  std::unique_ptr<Gauge> gauge;
};

struct Table {
  std::mutex mu;
  std::map<std::string, Owned> byKey;  // name{labels}: families come out together, in name order
};

Table& table() {
  static Table* t = new Table;  // never destroyed: a thread may still count while the process exits
  return *t;
}

// The caller must hold the table's mutex. The help text of the first call for a key is kept; a
// later call with different help changes nothing.
Owned& lookup(std::string_view name, std::string_view help, std::string_view labels) {
  Table& t = table();
  std::string key = std::string(name) + "{" + std::string(labels) + "}";
  auto it = t.byKey.find(key);
  if (it == t.byKey.end()) {
    Owned o;
    o.name = name;
    o.help = help;
    o.labels = labels;
    it = t.byKey.emplace(std::move(key), std::move(o)).first;
  }
  return it->second;
}

// Whole values below 1e15 print without a fraction or exponent, so 3.0 gives "3" while 0.25 gives
// "0.25". NaN and the infinities are spelled out first because printf would write them as "nan"
// and "inf".
std::string number(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
  if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(int64_t(v));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

const char* typeName(MetricsText::Type t) {
  switch (t) {
    case MetricsText::Type::Counter: return "counter";
    case MetricsText::Type::Gauge: return "gauge";
    case MetricsText::Type::Histogram: break;
  }
  return "histogram";
}

// Expects labels already escaped, as label() returns them. Labels a="1" with extra le="5" give
// name{a="1",le="5"}; with both empty the braces are left out.
std::string withLabels(std::string_view name, std::string_view labels, std::string_view extra = {}) {
  std::string s(name);
  if (labels.empty() && extra.empty()) return s;
  s += '{';
  s += labels;
  if (!labels.empty() && !extra.empty()) s += ',';
  s += extra;
  return s + '}';
}

}  // namespace

Counter& counter(std::string_view name, std::string_view help, std::string_view labels) {
  std::lock_guard lock(table().mu);
  Owned& o = lookup(name, help, labels);
  if (!o.counter) o.counter = std::make_unique<Counter>();
  return *o.counter;
}

Gauge& gauge(std::string_view name, std::string_view help, std::string_view labels) {
  std::lock_guard lock(table().mu);
  Owned& o = lookup(name, help, labels);
  if (!o.gauge) o.gauge = std::make_unique<Gauge>();
  return *o.gauge;
}

// Bounds are inclusive: a duration equal to a bound lands in that bound's bucket. One above the
// last bound enters no bucket and shows only in the count, hence in +Inf.
void DurationHistogram::observe(double seconds) {
  size_t b = 0;
  while (b < kBounds.size() && seconds > kBounds[b]) ++b;
  if (b < kBounds.size()) buckets_[b].fetch_add(1, std::memory_order_relaxed);
  count_.fetch_add(1, std::memory_order_relaxed);
  // one writer: a load and a store are enough
  sum_.store(sum_.load(std::memory_order_relaxed) + seconds, std::memory_order_relaxed);
}

DurationHistogram::Reading DurationHistogram::read() const {
  Reading r;
  // the count first: buckets read after it hold at least as many, never fewer, and +Inf is the
  // count, so the buckets stay at or below it
  r.count = count_.load(std::memory_order_relaxed);
  r.sum = sum_.load(std::memory_order_relaxed);
  uint64_t total = 0;
  for (size_t i = 0; i < kBounds.size(); ++i) {
    total += buckets_[i].load(std::memory_order_relaxed);
    // Buckets are stored separately and summed here: 2, 1, 4 read as 2, 3, 7. If the count was
    // read as 6 just before another observation, the last becomes 6.
    r.cumulative[i] = std::min(total, r.count);
  }
  return r;
}

// Backslashes are escaped as well as quotes, or a value ending in one would swallow the closing
// quote.
std::string label(std::string_view key, std::string_view value) {
  std::string s(key);
  s += "=\"";
  for (char c : value) {
    if (c == '\\') s += "\\\\";
    else if (c == '"') s += "\\\"";
    else if (c == '\n') s += "\\n";
    else s += c;
  }
  return s + '"';
}

// Finds the family by name alone, so the type and help of its first use stand and later samples
// join the same block.
std::string& MetricsText::family(std::string_view name, Type type, std::string_view help) {
  for (auto& [n, lines] : families_)
    if (n == name) return lines;
  std::string head = "# HELP " + std::string(name) + ' ';
  // A line break in the help would end the HELP line early, so it becomes a space.
  for (char c : help) head += c == '\n' ? ' ' : c;
  head += "\n# TYPE " + std::string(name) + ' ' + typeName(type) + '\n';
  families_.emplace_back(std::string(name), std::move(head));
  return families_.back().second;
}

void MetricsText::sample(std::string_view name, Type type, std::string_view help, std::string_view labels,
                         double value) {
  family(name, type, help) += withLabels(name, labels) + ' ' + number(value) + '\n';
}

void MetricsText::histogram(std::string_view name, std::string_view help, std::string_view labels,
                            const DurationHistogram::Reading& r) {
  std::string& out = family(name, Type::Histogram, help);
  const std::string n(name);
  for (size_t i = 0; i < DurationHistogram::kBounds.size(); ++i)
    out += withLabels(n + "_bucket", labels, label("le", number(DurationHistogram::kBounds[i]))) + ' ' +
           number(double(r.cumulative[i])) + '\n';
  out += withLabels(n + "_bucket", labels, "le=\"+Inf\"") + ' ' + number(double(r.count)) + '\n';
  out += withLabels(n + "_sum", labels) + ' ' + number(r.sum) + '\n';
  out += withLabels(n + "_count", labels) + ' ' + number(double(r.count)) + '\n';
}

std::string MetricsText::text() const {
  std::string out;
  for (const auto& f : families_) out += f.second;
  return out;
}

std::string metricsPage(const std::vector<MetricsCollector>& collectors) {
  MetricsText m;
  for (const auto& c : collectors) c(m);
  // Locked only after the collectors have run: one that calls counter() or gauge() takes this same
  // non-recursive mutex and would otherwise deadlock.
  std::lock_guard lock(table().mu);
  for (const auto& [key, o] : table().byKey) {
    if (o.counter) m.sample(o.name, MetricsText::Type::Counter, o.help, o.labels, double(o.counter->value()));
    if (o.gauge) m.sample(o.name, MetricsText::Type::Gauge, o.help, o.labels, o.gauge->value());
  }
  return m.text();
}

}  // namespace server
