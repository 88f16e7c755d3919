#include "AudioSystem.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fluidsynth.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/MixerState.h"
#include "game/MediaFiles.h"
#include "support/Errors.h"
#include "support/FileUtil.h"

namespace tw {
namespace {

constexpr std::size_t kMaxMusicBytes = 4u << 20;
constexpr std::size_t kMaxMixerFileBytes = 64u << 10;
constexpr int kWaveChannel = 0;
// FluidSynth's default gain (0.2) leaves the music some 20 dB under the sound effects.
constexpr double kSynthGain = 0.8;

}  // namespace

struct TAudioSystem::TImpl {
  class TWave final : public IWavePlayer {
   public:
    explicit TWave(TImpl& A) : F(A) {}
    ~TWave() override { Free(); }
    void PlayWaveFromMemory(const std::vector<std::uint8_t>& Wave) override {
      if (!F.DeviceOpen) return;
      Stop();
      try {
        (void)ParseWave(Wave);  // SDL reads only what our bounded reader accepts
      } catch (const std::exception&) {
        return;  // an image that cannot be played plays nothing
      }
      SDL_RWops* rw = SDL_RWFromConstMem(Wave.data(), int(Wave.size()));
      FChunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
      if (!FChunk) return;
      // A halted channel loses its effects, the line's gain among them: every sound sets it.
      F.ApplyWaveGain();
      Mix_PlayChannel(kWaveChannel, FChunk, 0);
    }
    void Stop() override {
      if (!F.DeviceOpen) return;
      Mix_HaltChannel(kWaveChannel);
      Free();
    }

   private:
    void Free() {
      if (FChunk) Mix_FreeChunk(FChunk);
      FChunk = nullptr;
    }
    TImpl& F;
    Mix_Chunk* FChunk = nullptr;
  };

  class TMusic final : public IMusicPlayer {
   public:
    explicit TMusic(TImpl& A) : F(A) {}
    ~TMusic() override { DestroyPlayer(); }

    void Open(const std::string& FileName) override {
      Close();
      std::vector<std::uint8_t> bytes;
      try {
        bytes = ReadFileBytes(FileName, kMaxMusicBytes);
        (void)ParseMidi(bytes);
      } catch (const std::exception& e) {
        throw EProjectError("The music \"" + FileName + "\" cannot be played: " + e.what());
      }
      FBytes = std::move(bytes);
      FMode = TMusicMode::Stopped;
      CreatePlayer();
    }
    void Play() override {
      if (FMode == TMusicMode::NotOpen) return;
      if (FMode == TMusicMode::Playing) Notify(TMusicNotify::Superseded);
      ++FGeneration;
      FMode = TMusicMode::Playing;
      Start(true);
    }
    void Stop() override {
      if (FMode == TMusicMode::NotOpen) return;
      if (FMode == TMusicMode::Playing) Notify(TMusicNotify::Aborted);
      Halt();
      FMode = TMusicMode::Stopped;
    }
    void Close() override {
      if (FMode == TMusicMode::Playing) Notify(TMusicNotify::Aborted);
      DestroyPlayer();
      FBytes.clear();
      FMode = TMusicMode::NotOpen;
    }
    void Pause() override {
      if (FMode != TMusicMode::Playing) return;
      Halt(true);  // not even the reverb's tail while paused
      FMode = TMusicMode::Paused;
    }
    void Resume() override {
      if (FMode != TMusicMode::Paused) {
        Play();
        return;
      }
      FMode = TMusicMode::Playing;
      Start(false);
    }
    TMusicMode Mode() const override { return FMode; }
    void SetOnNotify(std::function<void(TMusicNotify)> Handler) override {
      FOnNotify = std::move(Handler);
    }

    // The device became ready: make the player and go on as asked meanwhile.
    void DeviceReady() {
      CreatePlayer();
      if (FMode == TMusicMode::Playing) Start(true);
    }

    // Audio thread, under Lock: the piece reached its end.
    void CheckEnd() {
      if (!F.Player || !F.Playing) return;
      // The piece ends at its last tick; the player's own status waits some 3 s longer for
      // every voice to die away, which would leave a gap in the loop.
      const int total = fluid_player_get_total_ticks(F.Player);
      const bool done = fluid_player_get_status(F.Player) == FLUID_PLAYER_DONE ||
                        (total > 0 && fluid_player_get_current_tick(F.Player) >= total);
      if (!done) return;
      F.Playing = false;
      F.AtEnd = true;
      const int generation = FGeneration.load();
      F.PostSafe([this, generation] {
        if (generation != FGeneration.load() || FMode != TMusicMode::Playing) return;
        FMode = TMusicMode::Stopped;
        if (FOnNotify) FOnNotify(TMusicNotify::Successful);
      });
    }

   private:
    void Notify(TMusicNotify Result) {
      F.PostSafe([this, Result] {
        if (FOnNotify) FOnNotify(Result);
      });
    }
    void CreatePlayer() {
      if (!F.Synth || FBytes.empty() || F.Player) return;
      std::lock_guard lock(F.Lock);
      F.Player = new_fluid_player(F.Synth);
      if (F.Player && fluid_player_add_mem(F.Player, FBytes.data(), FBytes.size()) != FLUID_OK) {
        delete_fluid_player(F.Player);
        F.Player = nullptr;
      }
      F.AtEnd = false;
    }
    void DestroyPlayer() {
      if (!F.Player) return;
      std::lock_guard lock(F.Lock);
      fluid_player_stop(F.Player);
      delete_fluid_player(F.Player);
      F.Player = nullptr;
      F.Playing = false;
      fluid_synth_all_sounds_off(F.Synth, -1);
      fluid_synth_system_reset(F.Synth);
    }
    // From the position, or (Rewind) from the start when the piece stands at its end.
    void Start(bool Rewind) {
      if (!F.Player) return;
      std::lock_guard lock(F.Lock);
      if (Rewind && F.AtEnd) fluid_player_seek(F.Player, 0);
      F.AtEnd = false;
      fluid_player_play(F.Player);
      F.Playing = true;
      F.Silent = false;
    }
    // Stops the piece where it is and its notes at once; Silence also mutes what still rings.
    void Halt(bool Silence = false) {
      if (!F.Player) return;
      std::lock_guard lock(F.Lock);
      fluid_player_stop(F.Player);
      F.Playing = false;
      F.Silent = Silence;
      fluid_synth_all_sounds_off(F.Synth, -1);
    }

    TImpl& F;
    std::vector<std::uint8_t> FBytes;
    TMusicMode FMode = TMusicMode::NotOpen;
    std::atomic<int> FGeneration{0};
    std::function<void(TMusicNotify)> FOnNotify;
  };

  class TMixer final : public IAudioMixer {
   public:
    explicit TMixer(TImpl& A) : F(A) {}
    std::vector<std::string> LineNames() const override { return F.State.LineNames(); }
    TLineVolume Volume(int Line) const override { return F.State.Volume(Line); }
    void SetVolume(int Line, int Left, int Right, int Mute) override {
      F.State.SetVolume(Line, Left, Right, Mute);
      F.ApplyGains();
    }

   private:
    TImpl& F;
  };

  TImpl(std::string SoundFont, std::string MixerFile, TPoster P)
      : SoundFontPath(std::move(SoundFont)), MixerPath(std::move(MixerFile)), Post(std::move(P)) {
    try {
      const auto bytes = ReadFileBytes(MixerPath, kMaxMixerFileBytes);
      State = ParseMixerFile(
          std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const std::exception&) {
      // No file yet, or one that cannot be read: the defaults.
    }
  }

  ~TImpl() {
    if (Worker.joinable()) Worker.join();
    try {
      WriteFileAtomically(MixerPath, FormatMixerFile(State));
    } catch (const std::exception&) {
      // The volumes are a comfort: a folder that cannot be written keeps the old ones.
    }
    if (DeviceOpen) Mix_HookMusic(nullptr, nullptr);
    Music.reset();
    Wave.reset();
    if (DeviceOpen) {
      Mix_CloseAudio();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (Synth) delete_fluid_synth(Synth);
    if (Settings) delete_fluid_settings(Settings);
  }

  // Worker thread (or the caller's): touches nothing the GUI thread uses until Ready.
  void OpenDevice() {
    // SDL would otherwise take SIGINT and SIGTERM for itself, and the game would not end on them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    auto open = [] {
      return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
             Mix_OpenAudio(kAudioRate, AUDIO_S16SYS, 2, kAudioBufferFrames) == 0;
    };
    if (!open()) {
      // No sound device: a silent game rather than an error, said once.
      std::fprintf(stderr, "tollywinder: no sound device: the game runs silent\n");
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
      if (!open()) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
      }
    }
    DeviceOpen = true;
    if (const char* d = SDL_GetCurrentAudioDriver()) DriverName = d;
    int rate = kAudioRate, channels = 2;
    Uint16 format = AUDIO_S16SYS;
    Mix_QuerySpec(&rate, &format, &channels);
    Settings = new_fluid_settings();
    fluid_settings_setnum(Settings, "synth.sample-rate", rate);
    fluid_settings_setnum(Settings, "synth.gain", kSynthGain);
    // Driven by our rendering, so the player's time is the sound's time.
    fluid_settings_setstr(Settings, "player.timing-source", "sample");
    // Only the samples of the instruments a piece selects are loaded, and our pieces use four
    // tracks: a smaller synth in memory.
    fluid_settings_setint(Settings, "synth.dynamic-sample-loading", 1);
    fluid_settings_setint(Settings, "synth.polyphony", 64);
    Synth = new_fluid_synth(Settings);
    if (Synth && fluid_synth_sfload(Synth, SoundFontPath.c_str(), 1) == FLUID_FAILED) {
      delete_fluid_synth(Synth);
      Synth = nullptr;  // no soundfont: the music is silent, the sounds still play
    }
#if defined(__GLIBC__)
    // Reading the soundfont leaves about 2 MB of freed scratch in this thread's heap; handed
    // back, it does not count against the game for as long as it runs.
    malloc_trim(0);
#endif
    Channels = channels;
  }

  // Posts to the GUI thread what must not run once this is gone.
  void PostSafe(std::function<void()> Fn) {
    Post([alive = std::weak_ptr<int>(Alive), fn = std::move(Fn)] {
      if (alive.lock()) fn();
    });
  }

  // GUI thread, once the device is open.
  void Ready() {
    if (Worker.joinable()) Worker.join();
    IsReady = true;
    if (DeviceOpen) {
      ApplyGains();
      if (Synth && Channels == 2) Mix_HookMusic(&RenderMusic, this);
    }
    Music->DeviceReady();
  }

  void ApplyGains() {
    if (!DeviceOpen) return;
    ApplyWaveGain();
    std::lock_guard lock(Lock);
    MusicGain = State.Gain(kSynthLine);
  }

  // The Wave line's gain (the master's included) on the effects' channel.
  void ApplyWaveGain() {
    const TGain wave = State.Gain(kWaveLine);
    Mix_Volume(kWaveChannel, MIX_MAX_VOLUME);
    Mix_SetPanning(kWaveChannel, Uint8(wave.Left * 255.0 + 0.5), Uint8(wave.Right * 255.0 + 0.5));
  }

  static void RenderMusic(void* Self, Uint8* Stream, int Length) {
    auto& a = *static_cast<TImpl*>(Self);
    std::lock_guard lock(a.Lock);
    const int frames = Length / 4;
    auto* samples = reinterpret_cast<std::int16_t*>(Stream);
    if (a.Silent) {
      std::memset(Stream, 0, std::size_t(Length));
      return;
    }
    fluid_synth_write_s16(a.Synth, frames, samples, 0, 2, samples, 1, 2);
    if (a.MusicGain.Left != 1.0 || a.MusicGain.Right != 1.0) {
      for (int i = 0; i < frames; ++i) {
        samples[2 * i] = std::int16_t(samples[2 * i] * a.MusicGain.Left);
        samples[2 * i + 1] = std::int16_t(samples[2 * i + 1] * a.MusicGain.Right);
      }
    }
    a.Music->CheckEnd();
  }

  std::string SoundFontPath;
  std::string MixerPath;
  TPoster Post;
  std::shared_ptr<int> Alive = std::make_shared<int>(0);
  std::thread Worker;
  bool IsReady = false;
  bool DeviceOpen = false;
  int Channels = 2;
  std::string DriverName;
  fluid_settings_t* Settings = nullptr;
  fluid_synth_t* Synth = nullptr;
  // Shared with the audio thread, under Lock (SDL's own device lock is skipped by some of its
  // drivers, so it cannot be relied on).
  std::mutex Lock;
  fluid_player_t* Player = nullptr;
  bool Playing = false;
  bool AtEnd = false;
  bool Silent = false;
  TGain MusicGain;

  TMixerState State;
  std::unique_ptr<TWave> Wave = std::make_unique<TWave>(*this);
  std::unique_ptr<TMusic> Music = std::make_unique<TMusic>(*this);
  TMixer Mixer{*this};
};

TAudioSystem::TAudioSystem(std::string SoundFont, std::string MixerFile, TPoster Post)
    : F(std::make_unique<TImpl>(std::move(SoundFont), std::move(MixerFile), std::move(Post))) {}

TAudioSystem::~TAudioSystem() = default;

void TAudioSystem::StartAsync() {
  F->Worker = std::thread([impl = F.get()] {
    impl->OpenDevice();
    impl->PostSafe([impl] { impl->Ready(); });
  });
}

void TAudioSystem::StartNow() {
  F->OpenDevice();
  F->Ready();
}

bool TAudioSystem::Ready() const {
  return F->IsReady;
}

std::string TAudioSystem::Driver() const {
  return F->DriverName;
}

IWavePlayer& TAudioSystem::WavePlayer() {
  return *F->Wave;
}

IMusicPlayer& TAudioSystem::Music() {
  return *F->Music;
}

IAudioMixer& TAudioSystem::Mixer() {
  return F->Mixer;
}

}  // namespace tw
