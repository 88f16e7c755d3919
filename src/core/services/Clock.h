// The time of day, behind an interface so that dated names and log lines can be tested.
#pragma once

namespace tw {

struct TDateTime {
  int Year = 2000, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;
  int DayOfWeek = 6;  // 0 Sunday .. 6 Saturday
};

class IClock {
 public:
  virtual ~IClock() = default;
  virtual TDateTime Now() const = 0;
};

// The local time of the machine.
class TSystemClock final : public IClock {
 public:
  TDateTime Now() const override;
  static const TSystemClock& Instance();
};

// A clock that shows one time until it is set to another.
class TFixedClock final : public IClock {
 public:
  explicit TFixedClock(TDateTime T = {}) : FTime(T) {}
  TDateTime Now() const override { return FTime; }
  void Set(TDateTime T) { FTime = T; }

 private:
  TDateTime FTime;
};

}  // namespace tw
