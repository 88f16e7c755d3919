// What the service counts for /metrics, in Prometheus' text format.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace tw::server {

struct TMetricsSnapshot {
  std::map<std::pair<std::string, int>, std::int64_t> Requests;  // (route, status) -> count
  std::map<std::string, std::int64_t> Shares;                    // "accepted", "refused"
  std::int64_t Judged = 0;
  double JudgeSeconds = 0;
  std::int64_t DatabaseCalls = 0;
  double DatabaseSeconds = 0;
  std::int64_t DatabaseErrors = 0;
  std::int64_t OpenConnections = 0;
};

std::string RenderMetrics(const TMetricsSnapshot& M);

// The counters, from any thread.
class TMetrics {
 public:
  void Request(const std::string& Route, int Status);
  void Share(bool Accepted);
  void Judge(double Seconds);
  void Database(double Seconds, bool Failed);
  void Connections(std::int64_t Delta);
  TMetricsSnapshot Snapshot() const;

 private:
  mutable std::mutex FMutex;
  TMetricsSnapshot F;
};

// The route a path belongs to, for the metrics' label: its pattern, never the client's text;
// "other" for a method not served or a path of no route.
std::string RouteLabel(const std::string& Method, const std::string& Path);

}  // namespace tw::server
