#include "solve/Assignment.h"

#include <algorithm>
#include <limits>

namespace tw {

int TAssignment::Cost(const std::uint16_t* Boxes, std::size_t N) {
  const std::size_t m = FMap.Targets().size();
  if (N > m) return kNoMatch;
  if (N > kMatchedBoxes) return Nearest(Boxes, N);
  FRows.assign(Boxes, Boxes + N);
  FU.assign(N + 1, 0);
  FV.assign(m + 1, 0);
  FP.assign(m + 1, 0);
  for (std::size_t i = 1; i <= N; ++i) AddRow(i);
  return -FV[0];
}

void TAssignment::Prepare(const std::uint16_t* Boxes, std::size_t N) {
  FPrepared = N == FMap.Targets().size() && N <= kMatchedBoxes && Cost(Boxes, N) < kNoMatch;
  FRows.assign(Boxes, Boxes + N);
  if (!FPrepared) return;
  FU0 = FU;
  FV0 = FV;
  FP0 = FP;
}

// With as many boxes as targets every target is taken, so unmatching the moved box's target
// and adding the box back by the cheapest augmenting path keeps the assignment optimal: the
// potentials stay feasible and the matched pairs tight.
int TAssignment::Moved(std::size_t Row, std::uint16_t Cell) {
  const std::size_t n = FRows.size();
  if (!FPrepared) {
    FScratch = FRows;
    FScratch[Row] = Cell;
    const std::vector<std::uint16_t> rows = FRows;
    const int cost = Cost(FScratch.data(), n);
    FRows = rows;
    return cost;
  }
  FU = FU0;
  FV = FV0;
  FP = FP0;
  const std::uint16_t was = FRows[Row];
  FRows[Row] = Cell;
  const std::size_t i = Row + 1;
  int u = std::numeric_limits<int>::max();
  for (std::size_t j = 1; j < FP.size(); ++j) {
    if (FP[j] == i) FP[j] = 0;
    u = std::min(u, CostOf(Cell, j - 1) - FV[j]);
  }
  FU[i] = u;
  AddRow(i);
  int sum = 0;
  for (std::size_t j = 1; j < FP.size(); ++j) {
    if (FP[j] != 0) sum += CostOf(FRows[FP[j] - 1], j - 1);
  }
  FRows[Row] = was;
  return std::min(sum, kNoMatch);
}

// One row of the Hungarian method: the cheapest augmenting path from box I to a free target by
// reduced costs.
void TAssignment::AddRow(std::size_t I) {
  const std::size_t m = FP.size() - 1;
  FWay.assign(m + 1, 0);
  FMin.assign(m + 1, std::numeric_limits<int>::max());
  FUsed.assign(m + 1, 0);
  FP[0] = I;
  std::size_t j0 = 0;
  do {
    FUsed[j0] = 1;
    const std::size_t i0 = FP[j0];
    const std::uint16_t box = FRows[i0 - 1];
    int delta = std::numeric_limits<int>::max();
    std::size_t j1 = 0;
    for (std::size_t j = 1; j <= m; ++j) {
      if (FUsed[j]) continue;
      const int cur = CostOf(box, j - 1) - FU[i0] - FV[j];
      if (cur < FMin[j]) {
        FMin[j] = cur;
        FWay[j] = j0;
      }
      if (FMin[j] < delta) {
        delta = FMin[j];
        j1 = j;
      }
    }
    for (std::size_t j = 0; j <= m; ++j) {
      if (FUsed[j]) {
        FU[FP[j]] += delta;
        FV[j] -= delta;
      } else {
        FMin[j] -= delta;
      }
    }
    j0 = j1;
  } while (FP[j0] != 0);
  do {
    const std::size_t j1 = FWay[j0];
    FP[j0] = FP[j1];
    j0 = j1;
  } while (j0 != 0);
}

int TAssignment::Nearest(const std::uint16_t* Boxes, std::size_t N) const {
  int sum = 0;
  for (std::size_t i = 0; i < N; ++i) {
    int best = kNoMatch;
    for (std::size_t k = 0; k < FMap.Targets().size(); ++k) {
      best = std::min(best, CostOf(Boxes[i], k));
    }
    if (best >= kNoMatch) return kNoMatch;
    sum += best;
  }
  return sum;
}

}  // namespace tw
