// Music and sound in the main window: the intro and level pieces, their loop, the pause on
// minimise and the resume on restore; the sound and music lines of the mixer with their combo
// boxes and track bars.
#pragma once

#include <QComboBox>
#include <QSlider>
#include <string>

#include "WindowServices.h"
#include "settings/Globals.h"

namespace tw {

// A track bar whose click moves the thumb straight to the clicked position.
class TTrackBar : public QSlider {
  Q_OBJECT
 public:
  explicit TTrackBar(QWidget* Parent);

 protected:
  void mousePressEvent(QMouseEvent* Event) override;
};

class TAudioFlow {
 public:
  struct TParts {
    std::string AppDir;
    TServices& Services;
    TGlobals& Settings;
    TTrackBar& cxWavControl;
    QComboBox& cb_Sound;
    TTrackBar& cxSWSynth;
    QComboBox& cb_music;
  };
  explicit TAudioFlow(TParts Parts);

  // The music steps of window creation, the level start and the win.
  void IntroOpen();
  void IntroPlay();
  void LevelMusic(int Level);
  void MusicStop();
  // The player's notify event: a piece that played to its end plays again.
  void Loop(TMusicNotify Result);
  // Minimise (pause while playing) and restore (resume).
  void Minimised();
  void Restored();

  // The device setup and the four handlers of the combo boxes and track bars.
  void SetupDevices();
  void SoundDeviceChanged();
  void MusicDeviceChanged();
  void SoundVolumeChanged();
  void MusicVolumeChanged();

 private:
  void OpenMusic(const std::string& Relative);
  // Shows the chosen line's volume on the track bar and remembers the line, when it is taken.
  void DeviceChanged(QComboBox& Combo, TTrackBar& Bar, bool& BarSet, bool MustExist,
                     std::string& Device, std::int32_t& Volume);
  void VolumeChanged(const QComboBox& Combo, const TTrackBar& Bar);

  TParts F;
  std::string FMusicFile;
  bool FUpdatingDevices = false;
  bool FWavSet = false;  // the track bars hold no value until a line is first chosen
  bool FSynthSet = false;
};

}  // namespace tw
