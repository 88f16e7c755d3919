// The main window: ribbon, playfield and status bar around the game. Its handlers are thin
// entries; the level flow and the recordings are owned by objects of their own beside it.
#pragma once

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "CollectionFlow.h"
#include "IntroLabel.h"
#include "PlayfieldWidget.h"
#include "QtDialogs.h"
#include "Ribbon.h"
#include "StatusBar.h"
#include "WindowFlow.h"
#include "WindowServices.h"
#include "game/Game.h"
#include "services/MusicPlayer.h"
#include "settings/Globals.h"
#include "support/Component.h"

namespace tw {

class TAppearance;
class TAudioFlow;
class TLevelFlow;
class TRecordings;
class TWindowFlow;
class TTrackBar;
class TGameViewAdapter;

// The thin frame the ribbon draws round the window stands outside the playfield, which it must
// not cover.
inline constexpr int kBorder = 1;
inline constexpr int kWindowWidth = kFrameWidth + 2 * kBorder;
inline constexpr int kWindowHeight = kRibbonHeight + kFrameHeight + kStatusBarHeight;

class T_frm_main : public QWidget, public TComponent {
  Q_OBJECT
 public:
  T_frm_main(const std::string& AppDir, const TComponent* Owner, TGlobals& Settings,
             const TMainWindowServices& Services, QWidget* Parent = nullptr);
  ~T_frm_main() override;

  // Work for after the board's first paint (then the player sees the game), from the event
  // loop; dropped with the window.
  void AfterFirstFrame(std::function<void()> Work);
  // Opens a level collection (named on the command line, dropped on the window).
  void OpenCollectionFile(const std::string& Path);

 protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

 private:
  friend struct TMainWindowProbe;  // the tests' view of the state behind the window

  // Components, by their names.
  TRibbon* Ribbon;
  PlayfieldWidget* Image;
  TIntroLabel* lblIntro;
  TStatusBar* dxStatusBar;
  QLineEdit* cxNick;
  QLineEdit* cxEmail;
  TTrackBar* cxWavControl;
  QComboBox* cb_Sound;
  TTrackBar* cxSWSynth;
  QComboBox* cb_music;
  QObject* ApplicationEvents;
  QTimer* timer_form;
  QTimer* Timer_replay;
  QAction* act_Refresh;
  QAction* act_finish;
  QAction* act_open;
  QAction* act_Save_File;
  QAction* act_minimize;
  QAction* act_ribbon_fold;                // Ctrl+F1: the ribbon folds to its tab row and back
  QAction* act_undo;                       // Ctrl+Z, Backspace
  QAction* act_redo;                       // Ctrl+Y, Ctrl+Shift+Z
  QAction* act_hint;                       // H: the next push, shown; again: played
  QAction* act_solve;                      // S: the whole way to win, played step by step
  QAction* act_open_collection;            // Ctrl+L: a level collection from a file
  QAction* act_paste_collection;           // Ctrl+V: levels from the clipboard
  QAction* act_collection;                 // the open collection's window again
  QAction* act_copy_level;                 // the level as it stands, to the clipboard
  QAction* act_copy_moves;                 // Ctrl+M: the moves so far, in the notation
  QAction* act_save_position;              // Ctrl+P: the position as it stands, kept
  QAction* act_back_to_position;           // Ctrl+B: back to it, one undo step
  QAction* act_level_editor;               // Ctrl+E: the level editor
  std::vector<QToolButton*> FSkinButtons;  // made from the skin table, in its order
  QToolButton* dxRibon;
  QToolButton* dxHelp;
  QToolButton* dxQuentavox;

  // Handlers, named as the actions and events they serve; each hands over to the owner of its
  // concern.
  void act_RefreshExecute();
  void act_load_backgroundExecute();
  void act_finishExecute();
  void act_minimizeExecute(QObject* Sender);
  void ApplicationEventsRestore();
  void act_loop_midiExecute(TMusicNotify Result);
  void act_setSoundComboExecute();
  void act_sound_device_changeExecute();
  void act_music_device_changeExecute();
  void act_sound_volume_changeExecute();
  void act_music_volume_changeExecute();
  void act_set_focus_formExecute();
  void timer_formTimer();
  void act_create_levels_itemsExecute();
  void act_btnlevel_changeExecute(QAction* Sender);
  void act_Save_FileExecute();
  void act_openExecute();
  void act_open_collectionExecute();
  void act_paste_collectionExecute();
  void act_copy_levelExecute();
  void act_copy_movesExecute();
  void act_save_positionExecute();
  void act_back_to_positionExecute();
  void act_level_editorExecute();
  void Timer_replayTimer();
  void FormKeyDown(std::uint16_t Key);
  void FormClose();
  void ApplySkin(const std::string& Name);
  QColor SkinTabColor() const;
  void dxRibonClick();
  void dxHelpClick();
  void dxQuentavoxClick();

  void FormCreate();
  void ReportIncompleteGameFolder();
  void BuildActions();
  void BuildRibbon();
  void BuildUserBar(TRibbonGroup& Group);
  void BuildAudioBar(TRibbonGroup& Group, const char* BarName, const char* BarCaption,
                     TTrackBar*& Bar, const char* ComboName, const char* ComboCaption,
                     QComboBox*& Combo, bool Editable, const char* BarKeyTip,
                     const char* ComboKeyTip);
  void BuildAppearanceBar(TRibbonGroup& Group);
  void BuildBoard();
  void BuildLevelMenu();
  // Places the playfield and the status bar under the ribbon and sizes the window to them.
  void LayoutWindow();
  // The signals of the actions, the controls and the board, each to the owner of its concern.
  void WireActions();
  void WireControls();
  void WireBoard();
  QAction* NewAction(const char* Name, const QString& Caption, const QString& Icon);
  // Connects a signal to a handler (or to work with the signal's arguments) that runs under the
  // exception guard.
  template <class Source, class Signal>
  void Bind(Source* From, Signal Sig, void (T_frm_main::*Handler)());
  template <class Source, class Signal, class TWork>
  void On(Source* From, Signal Sig, TWork&& Work);
  // Runs a handler from the event loop, after the current event.
  void Post(void (T_frm_main::*Handler)());
  // Runs a handler; what it raises goes to the exception handler with this window as sender.
  void Run(const std::function<void()>& Handler);

  std::string FAppDir;
  TGlobals& FSettings;
  QtDialogs FQtDialogs;
  TServices FServices;
  std::unique_ptr<TGameViewAdapter> FView;
  std::unique_ptr<TGame> FGame;
  std::unique_ptr<TAppearance> FAppearance;
  std::unique_ptr<TAudioFlow> FAudioFlow;
  std::unique_ptr<TLevelFlow> FLevelFlow;
  std::unique_ptr<TRecordings> FRecordings;
  std::unique_ptr<TWindowFlow> FWindowFlow;
  QWidget* FFrame;  // the thin frame drawn with the ribbon's caption
};

}  // namespace tw
