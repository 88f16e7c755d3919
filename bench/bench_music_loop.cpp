// How long a looping piece rests between its end and its new start: a piece of exactly 0.5 s
// (one note of 480 ticks at 480 per quarter note and 60 bpm... see below) plays in a loop on
// the audio device (SDL_AUDIODRIVER decides which; "disk" keeps real time without a card),
// restarted from its notification as the game does; the time between two notifications less
// the piece's length is the gap. Also prints the audio buffer's length.
//   SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null tw_bench_music_loop [LOOPS]
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "AudioSystem.h"

using namespace tw;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
  const int loops = argc > 1 ? std::atoi(argv[1]) : 12;
  // 120 bpm (the default tempo), 480 ticks per quarter: 960 ticks are 1 s; the note lasts 480.
  const std::string track = {0x00, char(0x90), 0x3C, 0x64,       char(0x83), 0x60, char(0x80),
                             0x3C, 0x40,       0x00, char(0xFF), 0x2F,       0x00};
  const std::string piece = std::string("MThd\0\0\0\x06\0\0\0\x01\x01\xE0", 14) + "MTrk" +
                            std::string("\0\0\0", 3) + char(track.size()) + track;
  const std::string file = (std::filesystem::temp_directory_path() / "tw-loop.mid").string();
  std::ofstream(file, std::ios::binary) << piece;

  std::mutex m;
  std::condition_variable cv;
  std::deque<std::function<void()>> queue;
  TAudioSystem audio(kSoundFont, (std::filesystem::temp_directory_path() / "tw-mixer.ini").string(),
                     [&](std::function<void()> Fn) {
                       std::lock_guard lock(m);
                       queue.push_back(std::move(Fn));
                       cv.notify_one();
                     });
  audio.StartNow();
  std::vector<Clock::time_point> ends;
  audio.Music().SetOnNotify([&](TMusicNotify R) {
    if (R != TMusicNotify::Successful) return;
    ends.push_back(Clock::now());
    audio.Music().Play();
  });
  audio.Music().Open(file);
  audio.Music().Play();
  while (int(ends.size()) < loops) {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return !queue.empty(); });
    auto fn = std::move(queue.front());
    queue.pop_front();
    lock.unlock();
    fn();
  }
  std::vector<double> gaps;
  for (std::size_t i = 1; i < ends.size(); ++i) {
    gaps.push_back(std::chrono::duration<double, std::milli>(ends[i] - ends[i - 1]).count() -
                   500.0);
  }
  std::sort(gaps.begin(), gaps.end());
  std::printf("driver %s, buffer %d frames = %.1f ms\n", audio.Driver().c_str(), kAudioBufferFrames,
              1000.0 * kAudioBufferFrames / kAudioRate);
  std::printf("loop gap: median %.1f ms, max %.1f ms over %zu restarts\n", gaps[gaps.size() / 2],
              gaps.back(), gaps.size());
  std::filesystem::remove(file);
  return 0;
}
