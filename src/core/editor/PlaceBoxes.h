// Boxes placed in a drawn room: the room's boxes are taken off, then boxes are pulled back from
// every target breadth first (each pull the reverse of a push, so every start found can be won),
// and of the starts in the deepest layers the one whose solution changes boxes most often is
// kept, within a time limit. The same seed makes the same level.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>

#include "collection/Collection.h"
#include "play/Figures.h"
#include "support/OwnerLink.h"

namespace tw {

struct TPlacement {
  TCollectionLevel Level;
  TPathFigures Figures;            // of the solution found for it
  std::vector<std::uint8_t> Keys;  // that solution
};

// Nothing when the room has no player or target, or no start was found in time.
std::optional<TPlacement> PlaceBoxes(const TCollectionLevel& Room, std::uint32_t Seed,
                                     double Seconds, const std::atomic<bool>* Stop = nullptr);

// PlaceBoxes on a thread of its own; the answer reaches the owner's thread through Post unless
// it was cancelled (destroying it cancels it and waits for the thread).
class TPlaceBoxesWork {
 public:
  TPlaceBoxesWork(TCollectionLevel Room, std::uint32_t Seed, double Seconds, TOwnerLink::TPost Post,
                  std::function<void(std::optional<TPlacement>)> OnDone);
  ~TPlaceBoxesWork();
  TPlaceBoxesWork(const TPlaceBoxesWork&) = delete;
  TPlaceBoxesWork& operator=(const TPlaceBoxesWork&) = delete;

 private:
  TOwnerLink FLink;
  std::thread FThread;
};

}  // namespace tw
