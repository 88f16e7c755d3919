// The background music, as the main window drives it: one piece open at a time.
#pragma once

#include <functional>
#include <string>

namespace tw {

enum class TMusicMode { NotOpen, Stopped, Playing, Paused };

// How a play ended, as its notification tells: played to its end (Successful), replaced by a
// new play (Superseded), ended by stop, pause or close (Aborted), or the device failed.
enum class TMusicNotify { Successful, Superseded, Aborted, Failure };

class IMusicPlayer {
 public:
  virtual ~IMusicPlayer() = default;
  // Opens a MIDI file, closing the one open; throws (with the reason) when the file is missing
  // or cannot be played, and then no file is open.
  virtual void Open(const std::string& FileName) = 0;
  // Plays from the current position; a piece standing at its end starts from its beginning.
  // The end of the play is notified.
  virtual void Play() = 0;
  // Halts where it is; the file stays open.
  virtual void Stop() = 0;
  virtual void Close() = 0;
  // Halts so that Resume continues from there.
  virtual void Pause() = 0;
  // Continues a paused piece; anything else plays.
  virtual void Resume() = 0;
  virtual TMusicMode Mode() const = 0;
  // The notify event, always called on the GUI thread.
  virtual void SetOnNotify(std::function<void(TMusicNotify)> Handler) = 0;
};

// No music: every call succeeds, nothing plays and nothing is notified.
class TNullMusicPlayer final : public IMusicPlayer {
 public:
  void Open(const std::string&) override {}
  void Play() override {}
  void Stop() override {}
  void Close() override {}
  void Pause() override {}
  void Resume() override {}
  TMusicMode Mode() const override { return TMusicMode::NotOpen; }
  void SetOnNotify(std::function<void(TMusicNotify)>) override {}
};

}  // namespace tw
