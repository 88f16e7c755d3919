/*
 * Drives the music player through the window's life and connects the mixer's lines to two combo
 * boxes and two track bars. SetupDevices fills both combos from the mixer's line names, selects
 * the remembered devices, and then runs both device handlers. A device change reads that line's
 * volume onto its track bar; a track bar change writes the value back to the mixer.
 * FUpdatingDevices makes the handlers return at once while the combos are being refilled. The
 * chosen devices and volumes go into the settings.
 */
#include "AudioFlow.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

#include "audio/MixerState.h"
#include "board/Types.h"
#include "game/DataFiles.h"
#include "support/Errors.h"
#include "support/FileUtil.h"

namespace tw {
namespace {

// The position of the first item equal to Name without regard to case, or -1.
int IndexOf(const QComboBox& Combo, const QString& Name) {
  for (int i = 0; i < Combo.count(); ++i) {
    if (Combo.itemText(i).compare(Name, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

}  // namespace

TTrackBar::TTrackBar(QWidget* Parent) : QSlider(Qt::Horizontal, Parent) {
  setRange(0, kMixerMax);
  setTickInterval(6000);
  setTickPosition(QSlider::TicksBelow);
  setSingleStep(655);
  setPageStep(6000);
}

void TTrackBar::mousePressEvent(QMouseEvent* Event) {
  if (Event->button() == Qt::LeftButton) {
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    // Maps the click onto the groove that remains after the handle's width, centring the handle on
    // the pointer. A 200-pixel slider with a 20-pixel handle clicked at x=110 gives position 100
    // of 180. The base handler still runs afterwards, so a drag can follow.
    const int span = width() - handle.width();
    const int x = int(Event->position().x()) - handle.width() / 2;
    setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), x, span));
  }
  QSlider::mousePressEvent(Event);
}

TAudioFlow::TAudioFlow(TParts Parts) : F(std::move(Parts)) {}

void TAudioFlow::OpenMusic(const std::string& Relative) {
  const std::string full = F.AppDir + Relative;
  // A missing file empties FMusicFile and closes the player, so no earlier piece stays open, and
  // then throws to the caller.
  FMusicFile = FileExists(full) ? full : std::string();
  if (FMusicFile.empty()) {
    F.Services.Music.Close();
    throw EProjectError("The music file " + full + " is missing.");
  }
  F.Services.Music.Open(FMusicFile);
}

void TAudioFlow::IntroOpen() {
  OpenMusic(data::kIntroMusic);
}

void TAudioFlow::IntroPlay() {
  F.Services.Music.Play();
  QCoreApplication::processEvents();
}

void TAudioFlow::LevelMusic(int Level) {
  // The previous piece is stopped and closed before the next one opens, and the event loop gets a
  // turn between the player's steps.
  F.Services.Music.Stop();
  F.Services.Music.Close();
  QCoreApplication::processEvents();
  OpenMusic(data::LevelMusic(Level));
  F.Services.Music.Play();
  QCoreApplication::processEvents();
}

void TAudioFlow::MusicStop() {
  F.Services.Music.Stop();
  QCoreApplication::processEvents();
}

void TAudioFlow::Loop(TMusicNotify Result) {
  // Only a piece that ended successfully starts again; any other notify result leaves it stopped.
  if (Result == TMusicNotify::Successful) F.Services.Music.Play();
}

void TAudioFlow::Minimised() {
  if (F.Services.Music.Mode() == TMusicMode::Playing) F.Services.Music.Pause();
}

void TAudioFlow::Restored() {
  // With no piece open there is nothing to resume (a missing file was told at its opening).
  if (F.Services.Music.Mode() != TMusicMode::NotOpen) F.Services.Music.Resume();
}

void TAudioFlow::SetupDevices() {
  const std::vector<std::string> lines = F.Services.Mixer.LineNames();
  // With no mixer device there is nothing to choose or set.
  const bool any = !lines.empty();
  // Without mixer lines, all four controls are disabled.
  for (QWidget* w : {static_cast<QWidget*>(&F.cb_Sound), static_cast<QWidget*>(&F.cb_music),
                     static_cast<QWidget*>(&F.cxWavControl), static_cast<QWidget*>(&F.cxSWSynth)}) {
    w->setEnabled(any);
  }
  FUpdatingDevices = true;
  F.cb_Sound.clear();
  F.cb_music.clear();
  QString music, sound;
  for (const std::string& line : lines) {
    const QString name = QString::fromLocal8Bit(line);
    // Remembered devices are matched by exact name. A name no longer present leaves music or sound
    // empty, and "SW Synth" or "Wave" is tried instead.
    if (line == F.Settings.MidiDevice) music = name;
    if (line == F.Settings.WavDevice) sound = name;
    F.cb_Sound.addItem(name);
    F.cb_music.addItem(name);
  }
  if (any) {
    F.cb_music.setCurrentText(music.isEmpty() ? "SW Synth" : music);
    // IndexOf may give -1 for sound, and -1 clears the combo's selection.
    const int soundIndex = IndexOf(F.cb_Sound, sound.isEmpty() ? "Wave" : sound);
    F.cb_Sound.setCurrentIndex(soundIndex);
  }
  FUpdatingDevices = false;
  // The handlers run only after FUpdatingDevices is cleared; otherwise they would return at once.
  if (!any) return;
  SoundDeviceChanged();
  MusicDeviceChanged();
}

void TAudioFlow::DeviceChanged(QComboBox& Combo, TTrackBar& Bar, bool& BarSet, bool MustExist,
                               std::string& Device, std::int32_t& Volume) {
  if (FUpdatingDevices) return;
  const QString name = Combo.currentText();
  const int index = IndexOf(Combo, name);
  // The sound combo must name a real line. For music, an unknown name falls back to the master
  // line.
  if (index == -1 && MustExist) return;
  const TLineVolume v = F.Services.Mixer.Volume(index == -1 ? kMasterLine : index);
  // A disabled line changes neither the track bar nor the settings.
  if (v.Disabled) return;
  // A new value runs the volume change through the track bar's signal; a track bar that held
  // no value yet runs it even for the value it shows.
  const bool first = !BarSet;
  BarSet = true;
  if (Bar.value() != v.Left) {
    Bar.setValue(v.Left);
  } else if (first) {
    VolumeChanged(Combo, Bar);
  }
  // The device and its volume are saved only once the line has been taken.
  Device = name.toLocal8Bit().toStdString();
  Volume = v.Left;
}

void TAudioFlow::SoundDeviceChanged() {
  DeviceChanged(F.cb_Sound, F.cxWavControl, FWavSet, true, F.Settings.WavDevice,
                F.Settings.WavVolume);
}

void TAudioFlow::MusicDeviceChanged() {
  DeviceChanged(F.cb_music, F.cxSWSynth, FSynthSet, false, F.Settings.MidiDevice,
                F.Settings.MidiVolume);
}

void TAudioFlow::VolumeChanged(const QComboBox& Combo, const TTrackBar& Bar) {
  if (FUpdatingDevices) return;
  // A name that is no line addresses the master line (-1).
  const int index = IndexOf(Combo, Combo.currentText());
  // The same track bar value goes to both the left and the right channel.
  F.Services.Mixer.SetVolume(index, Bar.value(), Bar.value(), 0);
}

void TAudioFlow::SoundVolumeChanged() {
  VolumeChanged(F.cb_Sound, F.cxWavControl);
}

void TAudioFlow::MusicVolumeChanged() {
  VolumeChanged(F.cb_music, F.cxSWSynth);
}

}  // namespace tw
