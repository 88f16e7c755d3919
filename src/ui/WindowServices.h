// The services the main window and its owners use, resolved once: whatever the program does
// not provide is replaced by its null twin, so no call site asks whether a service exists.
#pragma once

#include <QRect>
#include <QScreen>
#include <QWidget>

#include "ModalRunner.h"
#include "services/AudioMixer.h"
#include "services/Clock.h"
#include "services/Dialogs.h"
#include "services/ExceptionHandler.h"
#include "services/HttpClient.h"
#include "services/MusicPlayer.h"
#include "services/Shell.h"
#include "services/WavePlayer.h"

namespace tw {

// The part of the desktop a window may use (the screen without panels and docks).
class IScreenArea {
 public:
  virtual ~IScreenArea() = default;
  virtual QRect Available(const QWidget& Window) const = 0;
};

class TQtScreenArea final : public IScreenArea {
 public:
  QRect Available(const QWidget& Window) const override {
    const QScreen* s = Window.screen();
    return s ? s->availableGeometry() : QRect();
  }
};

// What the program hands the window; null means "none here".
struct TMainWindowServices {
  IExceptionHandler* ExceptionHandler = nullptr;  // standard error when null
  IDialogs* Dialogs = nullptr;                    // Qt's dialogs when null
  IWavePlayer* WavePlayer = nullptr;
  IMusicPlayer* Music = nullptr;
  IAudioMixer* Mixer = nullptr;
  IShell* Shell = nullptr;
  IHttpClient* Http = nullptr;
  const IClock* Clock = nullptr;
  IModalRunner* Modal = nullptr;        // our own dialogs shown with exec() when null
  const IScreenArea* Screen = nullptr;  // the window's screen when null
};

namespace detail {
struct TNullServices {
  TNullWavePlayer WavePlayer;
  TNullMusicPlayer Music;
  TNullAudioMixer Mixer;
  TNullShell Shell;
  TNullHttpClient Http;
  TExecModalRunner Modal;
  TQtScreenArea Screen;
};
}  // namespace detail

class TServices : private detail::TNullServices {
 public:
  TServices(const TMainWindowServices& S, IDialogs& DefaultDialogs)
      : ExceptionHandler(S.ExceptionHandler ? *S.ExceptionHandler
                                            : TStderrExceptionHandler::Instance()),
        Dialogs(S.Dialogs ? *S.Dialogs : DefaultDialogs),
        WavePlayer(S.WavePlayer ? *S.WavePlayer : detail::TNullServices::WavePlayer),
        Music(S.Music ? *S.Music : detail::TNullServices::Music),
        Mixer(S.Mixer ? *S.Mixer : detail::TNullServices::Mixer),
        Shell(S.Shell ? *S.Shell : detail::TNullServices::Shell),
        Http(S.Http ? *S.Http : detail::TNullServices::Http),
        Clock(S.Clock ? *S.Clock : TSystemClock::Instance()),
        Modal(S.Modal ? *S.Modal : detail::TNullServices::Modal),
        Screen(S.Screen ? *S.Screen : detail::TNullServices::Screen) {}
  TServices(const TServices&) = delete;
  TServices& operator=(const TServices&) = delete;

  IExceptionHandler& ExceptionHandler;
  IDialogs& Dialogs;
  IWavePlayer& WavePlayer;
  IMusicPlayer& Music;
  IAudioMixer& Mixer;
  IShell& Shell;
  IHttpClient& Http;
  const IClock& Clock;
  IModalRunner& Modal;
  const IScreenArea& Screen;
};

}  // namespace tw
