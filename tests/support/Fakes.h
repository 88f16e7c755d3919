// One fake per service interface, shared by every test. Each records what it was asked, in a
// form a test can compare as text, and answers from a queue the test fills.
#pragma once

#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/MixerState.h"
#include "game/Game.h"
#include "services/Clock.h"
#include "services/Dialogs.h"
#include "services/ExceptionHandler.h"
#include "services/HttpClient.h"
#include "services/MusicPlayer.h"
#include "services/Shell.h"
#include "services/WavePlayer.h"

namespace tw::test {

// Dialogs. Log lines: "message: T", "<kind>[(yes/cancel)][+help] <help>: T" for message
// dialogs (kind: confirm, warning, error, information, custom), "input: CAPTION / PROMPT",
// "open: FILTER .EXT", "save: FILTER .EXT". When Shared is set the lines go there too, so a
// test can see them in order with other fakes' lines.
struct FakeDialogs : IDialogs {
  struct Shown {
    std::string Text;
    TMsgDlgType Type;
    unsigned Buttons;
    int Help;
  };
  std::vector<std::string> Log;
  std::vector<Shown> Shows;          // every message box and message dialog, in order
  std::deque<std::string> Inputs;    // answers of InputBox; none left: cancelled ("")
  std::deque<TModalResult> Answers;  // answers of MessageDlg; none left: mrOk
  std::deque<std::string> Files;     // names the file dialogs return; "": cancelled
  std::vector<std::string>* Shared = nullptr;

  void Add(const std::string& Line) {
    Log.push_back(Line);
    if (Shared) Shared->push_back(Line);
  }
  void ShowMessage(const std::string& T) override {
    Shows.push_back({T, TMsgDlgType::mtCustom, mbOK, 0});
    Add("message: " + T);
  }
  TModalResult MessageDlg(const std::string& T, TMsgDlgType K, unsigned B, int H) override {
    Shows.push_back({T, K, B, H});
    static const char* kKinds[] = {"warning", "error", "information", "confirm", "custom"};
    Add(std::string(kKinds[int(K)]) + (B == (mbYes | mbCancel) ? "(yes/cancel)" : "") +
        (B & mbHelp ? "+help" : "") + " " + std::to_string(H) + ": " + T);
    if (Answers.empty()) return TModalResult::mrOk;
    const TModalResult a = Answers.front();
    Answers.pop_front();
    return a;
  }
  std::string InputBox(const std::string& C, const std::string& P, const std::string&) override {
    Add("input: " + C + " / " + P);
    if (Inputs.empty()) return "";
    std::string s = Inputs.front();
    Inputs.pop_front();
    return s;
  }
  bool OpenFileDialog(const TFileDialogOptions& O, std::string& N) override {
    return File("open", O, N);
  }
  bool SaveFileDialog(const TFileDialogOptions& O, std::string& N) override {
    return File("save", O, N);
  }

 private:
  bool File(const char* Kind, const TFileDialogOptions& O, std::string& Name) {
    Add(std::string(Kind) + ": " + O.Filter + " ." + O.DefaultExt +
        (O.Folder.empty() ? "" : " in " + O.Folder));
    if (Files.empty()) return false;
    Name = Files.front();
    Files.pop_front();
    return !Name.empty();
  }
};

// The exception handler: the messages, the last sender, and "handler: MESSAGE" lines in Shared.
struct RecordingHandler : IExceptionHandler {
  std::vector<std::string> Messages;
  const TObject* LastSender = nullptr;
  std::vector<std::string>* Shared = nullptr;
  void HandleException(const TObject* S, const std::exception& E) override {
    LastSender = S;
    Messages.push_back(E.what());
    if (Shared) Shared->push_back(std::string("handler: ") + E.what());
  }
};

// The wave player: every image played, and how often it was stopped.
struct RecordingWavePlayer : IWavePlayer {
  std::vector<std::vector<std::uint8_t>> Played;
  int Stops = 0;
  void PlayWaveFromMemory(const std::vector<std::uint8_t>& W) override { Played.push_back(W); }
  void Stop() override { ++Stops; }
  std::string PlayedText(std::size_t I) const {
    return std::string(Played.at(I).begin(), Played.at(I).end());
  }
};

// The music player: "open FILE", "play", "stop", "close", "pause", "resume" lines, a mode
// that follows them, and End() to deliver a notification as the device would. Opening a
// name that contains one of Missing throws and leaves nothing open.
struct FakeMusicPlayer : IMusicPlayer {
  std::vector<std::string> Calls;
  std::vector<std::string> Missing;
  TMusicMode Current = TMusicMode::NotOpen;
  std::function<void(TMusicNotify)> OnNotify;

  void Open(const std::string& F) override {
    Calls.push_back("open " + F);
    Current = TMusicMode::NotOpen;
    for (const auto& m : Missing) {
      if (F.find(m) != std::string::npos) throw std::runtime_error("cannot open " + F);
    }
    Current = TMusicMode::Stopped;
  }
  void Play() override {
    Calls.push_back("play");
    Current = TMusicMode::Playing;
  }
  void Stop() override {
    Calls.push_back("stop");
    if (Current != TMusicMode::NotOpen) Current = TMusicMode::Stopped;
  }
  void Close() override {
    Calls.push_back("close");
    Current = TMusicMode::NotOpen;
  }
  void Pause() override {
    Calls.push_back("pause");
    if (Current == TMusicMode::Playing) Current = TMusicMode::Paused;
  }
  void Resume() override {
    Calls.push_back("resume");
    if (Current != TMusicMode::NotOpen) Current = TMusicMode::Playing;
  }
  TMusicMode Mode() const override { return Current; }
  void SetOnNotify(std::function<void(TMusicNotify)> H) override { OnNotify = std::move(H); }
  // The piece played to its end (or another result).
  void End(TMusicNotify Result = TMusicNotify::Successful) {
    if (Result == TMusicNotify::Successful) Current = TMusicMode::Stopped;
    if (OnNotify) OnNotify(Result);
  }
};

// The mixer: the game's own mixer state in memory, and "set LINE L R M" lines for each setting.
struct FakeAudioMixer : IAudioMixer {
  TMixerState State;
  std::vector<std::string> Names = State.LineNames();
  std::vector<std::string> Calls;
  std::vector<std::string> LineNames() const override { return Names; }
  TLineVolume Volume(int Line) const override { return State.Volume(Line); }
  void SetVolume(int Line, int L, int R, int M) override {
    Calls.push_back("set " + std::to_string(Line) + " " + std::to_string(L) + " " +
                    std::to_string(R) + " " + std::to_string(M));
    State.SetVolume(Line, L, R, M);
  }
};

// The game's view: captions, and the areas the figures asked to repaint.
struct RecordingView : IGameView {
  std::string Caption, Moves, Pushes;
  std::vector<TRect> Invalidated;
  int FrameChanges = 0;
  void SetCaption(const std::string& T) override { Caption = T; }
  void SetMovesCaption(const std::string& T) override { Moves = T; }
  void SetPushesCaption(const std::string& T) override { Pushes = T; }
  void FrameChanged() override { ++FrameChanges; }
  void InvalidateRect(const TRect& R) override { Invalidated.push_back(R); }
};

// The shell: the addresses it was asked to open; answers Accept.
struct RecordingShell : IShell {
  std::vector<std::string> Opened;
  bool Accept = true;
  bool OpenUrl(const std::string& Url) override {
    Opened.push_back(Url);
    return Accept;
  }
};

// A clock that starts at Saturday 7 March 2009 09:05 and moves on a minute a call.
struct SteppingClock : IClock {
  mutable int Calls = 0;
  TDateTime Now() const override { return {2009, 3, 7, 9, 5 + Calls++, 0, 6}; }
};

// HTTP: each request kept whole, answered from Replies in order (none left: it fails as an
// unreachable service would). Called from the sharing worker's thread.
struct FakeHttpClient : IHttpClient {
  THttpReply Post(const THttpRequest& Request) override {
    std::lock_guard lock(Mutex);
    Sent.push_back(Request);
    if (Replies.empty()) return {false, 0, {}, "Could not connect to server"};
    THttpReply reply = Replies.front();
    Replies.pop_front();
    return reply;
  }
  std::mutex Mutex;
  std::vector<THttpRequest> Sent;
  std::deque<THttpReply> Replies;
};

}  // namespace tw::test
