/*
 * Counts requests, shares, replay time, database calls and open connections, and renders a copy of
 * those counts in Prometheus' text format. Each recorder locks FMutex for its one update. Snapshot
 * copies the whole TMetricsSnapshot under the same lock, so RenderMetrics works on a consistent
 * copy without holding it. RouteLabel maps a method and path onto a fixed set of route patterns,
 * so the number of request series stays bounded whatever paths clients send.
 */
#include "Metrics.h"

#include "Page.h"

#include <cstdio>

namespace tw::server {

void TMetrics::Request(const std::string& Route, int Status) {
  const std::lock_guard lock(FMutex);
  // operator[] creates the (route, status) entry at zero on first use, so a pair seen once reads
  // 1.
  ++F.Requests[{Route, Status}];
}

void TMetrics::Share(bool Accepted) {
  const std::lock_guard lock(FMutex);
  ++F.Shares[Accepted ? "accepted" : "refused"];
}

void TMetrics::Judge(double Seconds) {
  const std::lock_guard lock(FMutex);
  ++F.Judged;
  F.JudgeSeconds += Seconds;
}

void TMetrics::Database(double Seconds, bool Failed) {
  const std::lock_guard lock(FMutex);
  ++F.DatabaseCalls;
  F.DatabaseSeconds += Seconds;
  if (Failed) ++F.DatabaseErrors;
}

void TMetrics::Connections(std::int64_t Delta) {
  const std::lock_guard lock(FMutex);
  // Delta may be negative; the gauge is the running sum of every delta passed.
  F.OpenConnections += Delta;
}

TMetricsSnapshot TMetrics::Snapshot() const {
  const std::lock_guard lock(FMutex);
  return F;
}

std::string RouteLabel(const std::string& Method, const std::string& Path) {
  // Only the methods served make series of their own: whatever else clients send is one.
  if (Method != "GET" && Method != "HEAD" && Method != "POST") return "other";
  // The query string is cut off. find returns npos when there is no '?', and substr then keeps the
  // whole path, so "/share?x=1" and "/share" share one label.
  const std::string p = Path.substr(0, Path.find('?'));
  if (p == "/" || p == "/share" || p == "/health" || p == "/health/ready" || p == "/metrics" ||
      p == "/viewer.js" || p == "/style.css") {
    return Method + " " + p;
  }
  // rfind at position 0 only tests for the prefix; the token, level, id or name after it never
  // enters the label.
  if (p.rfind("/upload/", 0) == 0) return Method + " /upload/{token}";
  if (p.rfind("/api/levels/", 0) == 0) return Method + " /api/levels/{level}/best";
  if (p.rfind("/api/maps/", 0) == 0) return Method + " /api/maps/{id}/best";
  if (p.rfind("/maps/", 0) == 0) return Method + " /maps/{id}";
  if (p.rfind("/texture/", 0) == 0) return Method + " /texture/{name}";
  // Hashed asset paths are tested last, by exact match against the built asset list.
  if (FindWebAsset(p)) return Method + " /{asset}";
  return "other";
}

std::string RenderMetrics(const TMetricsSnapshot& M) {
  std::string out;
  char number[64];
  auto seconds = [&](double S) {
    std::snprintf(number, sizeof number, "%.6f", S);
    return std::string(number);
  };
  out += "# HELP tollywinder_requests_total Requests answered, by route and status.\n";
  out += "# TYPE tollywinder_requests_total counter\n";
  for (const auto& [key, count] : M.Requests) {
    out += "tollywinder_requests_total{route=\"" + key.first + "\",status=\"" +
           std::to_string(key.second) + "\"} " + std::to_string(count) + "\n";
  }
  out += "# HELP tollywinder_shares_total Shares (the game's first step), by verdict.\n";
  out += "# TYPE tollywinder_shares_total counter\n";
  // Both verdicts are written even when never counted, reading 0, so each series exists from the
  // first scrape.
  for (const char* result : {"accepted", "refused"}) {
    const auto it = M.Shares.find(result);
    out += std::string("tollywinder_shares_total{result=\"") + result + "\"} " +
           std::to_string(it == M.Shares.end() ? 0 : it->second) + "\n";
  }
  out += "# HELP tollywinder_judge_seconds Time spent replaying uploaded paths.\n";
  out += "# TYPE tollywinder_judge_seconds summary\n";
  // A summary without quantiles: only the sum and the count, from which a scraper can derive the
  // mean.
  out += "tollywinder_judge_seconds_sum " + seconds(M.JudgeSeconds) + "\n";
  out += "tollywinder_judge_seconds_count " + std::to_string(M.Judged) + "\n";
  out += "# HELP tollywinder_database_seconds Time spent in database calls.\n";
  out += "# TYPE tollywinder_database_seconds summary\n";
  out += "tollywinder_database_seconds_sum " + seconds(M.DatabaseSeconds) + "\n";
  out += "tollywinder_database_seconds_count " + std::to_string(M.DatabaseCalls) + "\n";
  out += "# HELP tollywinder_database_errors_total Database calls that failed.\n";
  out += "# TYPE tollywinder_database_errors_total counter\n";
  out += "tollywinder_database_errors_total " + std::to_string(M.DatabaseErrors) + "\n";
  out += "# HELP tollywinder_open_connections Client connections open now.\n";
  out += "# TYPE tollywinder_open_connections gauge\n";
  out += "tollywinder_open_connections " + std::to_string(M.OpenConnections) + "\n";
  return out;
}

}  // namespace tw::server
