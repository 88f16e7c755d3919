/*
 * Builds the game's main window and ties it to the game and its flows: actions with their
 * shortcuts, the ribbon with its appearance, sound, music, user and help groups, the playfield,
 * the status bar and the intro label. The window owns TGame and the appearance, audio, window,
 * level and recording flows, and most handlers only forward to one of them. Most signals reach
 * their handlers through On or Bind, which wrap them in Run so that exceptions go to the exception
 * handler. The constructor builds the widgets before wiring them, and FormCreate then restores the
 * settings and locks input until the first level start.
 */
#include "MainWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <type_traits>

#include "AfterFirstPaint.h"
#include "Appearance.h"
#include "Application.h"
#include "AudioFlow.h"
#include "Icons.h"
#include "KeyMap.h"
#include "LevelFlow.h"
#include "Recordings.h"
#include "Skins.h"
#include "WindowParts.h"
#include "game/GameFolder.h"
#include "sharing/EmailMask.h"
#include "support/Errors.h"

namespace tw {

// The build order matters. BuildActions makes the actions that the quick buttons use, BuildRibbon
// makes the audio controls that BuildBoard hands to TAudioFlow, and BuildBoard makes the flows
// that the Wire methods connect. The help handler is set only after BuildBoard has made
// FAppearance.
T_frm_main::T_frm_main(const std::string& AppDir, const TComponent* Owner, TGlobals& Settings,
                       const TMainWindowServices& Services, QWidget* Parent)
    : QWidget(Parent),
      TComponent("T_frm_main", "_frm_main", Owner),
      FAppDir(AppDir),
      FSettings(Settings),
      FQtDialogs(this),
      FServices(Services, FQtDialogs) {
  setObjectName("_frm_main");
  setWindowTitle(kCaption);
  setAcceptDrops(true);  // a level collection dropped on the window opens
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                 Qt::FramelessWindowHint);  // the ribbon draws the caption
  // The size is fixed here and fixed again by LayoutWindow once the ribbon's height is known.
  setFixedSize(kWindowWidth, kWindowHeight);
  QFont font("Tahoma");
  font.setPixelSize(11);
  setFont(font);
  setWindowIcon(GameIcon(FAppDir, "window"));
  setFocusPolicy(Qt::StrongFocus);

  BuildActions();
  BuildRibbon();
  BuildBoard();
  LayoutWindow();
  WireActions();
  WireControls();
  WireBoard();
  FQtDialogs.SetHelp([this](int HelpContext) { FAppearance->OpenHelp(HelpContext); });
  FormCreate();
  setFocus();
}

T_frm_main::~T_frm_main() {
  // Music notifications are cleared first so a late one cannot reach a window being torn down. The
  // playfield is a child widget, deleted only after these members, so it lets go of the game
  // first. The recordings and the level flow hold references to the game, so they go before it.
  FServices.Music.SetOnNotify(nullptr);
  Image->SetGame(nullptr);
  FRecordings.reset();
  FLevelFlow.reset();
  FGame.reset();
}

template <class Source, class Signal>
void T_frm_main::Bind(Source* From, Signal Sig, void (T_frm_main::*Handler)()) {
  // Bind connects a signal to a member handler that takes no arguments.
  On(From, Sig, [this, Handler] { (this->*Handler)(); });
}

template <class Source, class Signal, class TWork>
void T_frm_main::On(Source* From, Signal Sig, TWork&& Work) {
  // The work takes the signal's arguments, or none.
  connect(From, Sig, this, [this, Work = std::forward<TWork>(Work)](auto... Args) {
    Run([&] {
      if constexpr (std::is_invocable_v<const TWork&, decltype(Args)&...>) {
        Work(Args...);
      } else {
        Work();
      }
    });
  });
}

QAction* T_frm_main::NewAction(const char* Name, const QString& Caption, const QString& Icon) {
  // Adding the action to the window lets its shortcut work while the window is active; an empty
  // icon name leaves the action without an icon.
  auto* a = new QAction(Caption, this);
  a->setObjectName(Name);
  if (!Icon.isEmpty()) a->setIcon(GameIcon(FAppDir, Icon, 16));
  addAction(a);
  return a;
}

void T_frm_main::BuildActions() {
  act_Refresh = NewAction("act_Refresh", "&Refresh", "refresh");
  act_Refresh->setShortcut(Qt::Key_F5);
  act_finish = NewAction("act_finish", "&Close", "close");
  act_open = NewAction("act_open", "Open Tollywinder Movements", "open");
  act_Save_File = NewAction("act_Save_File", "&Save Movements", "save");
  act_minimize = NewAction("act_minimize", "act_minimize", "");
  act_minimize->setShortcut(Qt::Key_Escape);
  act_undo = NewAction("act_undo", "Undo", "");
  act_undo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::Key_Backspace)});
  act_redo = NewAction("act_redo", "Redo", "");
  act_redo->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
  act_hint = NewAction("act_hint", "Hint", "");
  act_hint->setShortcut(Qt::Key_H);
  act_solve = NewAction("act_solve", "Solve", "");
  act_solve->setShortcut(Qt::Key_S);
  act_open_collection = NewAction("act_open_collection", "Open a Level Collection...", "open");
  act_open_collection->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  act_paste_collection = NewAction("act_paste_collection", "Paste Levels", "");
  act_paste_collection->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
  act_collection = NewAction("act_collection", "The Collection's Levels...", "");
  act_copy_level = NewAction("act_copy_level", "Copy the Level", "");
  // Not Ctrl+Shift+C: the key rule reads C whatever is held with it.
  act_copy_moves = NewAction("act_copy_moves", "Copy My Moves", "");
  act_copy_moves->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
  act_save_position = NewAction("act_save_position", "Save a Position", "");
  act_save_position->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  act_back_to_position = NewAction("act_back_to_position", "Back to a Saved Position", "");
  act_back_to_position->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
  act_level_editor = NewAction("act_level_editor", "Level Editor...", "");
  act_level_editor->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  act_ribbon_fold = NewAction("act_ribbon_fold", "Minimize the Ribbon", "");
  act_ribbon_fold->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F1));
  // timer_form drives timer_formTimer, which gives focus back to the window; Timer_replay drives
  // the replay ticks of an opened recording.
  timer_form = new QTimer(this);
  timer_form->setObjectName("timer_form");
  timer_form->setInterval(1200);
  Timer_replay = new QTimer(this);
  Timer_replay->setObjectName("Timer_replay");
  Timer_replay->setInterval(500);
}

void T_frm_main::BuildRibbon() {
  Ribbon = new TRibbon(this);
  Ribbon->setGeometry(0, 0, kWindowWidth, kRibbonHeight);
  Ribbon->SetCaption(windowTitle());
  const struct {
    const char* Name;
    QAction* Action;
    bool CaptionOnly;
  } quick[] = {{"dxOpen", act_open, false},
               {"dxSave", act_Save_File, false},
               {"dxBarButton4", act_Refresh, true},
               {"dxBarButton7", act_finish, false}};
  // Every quick button also gives focus back to the board when it is clicked; CaptionOnly is
  // passed to the ribbon for the refresh button alone.
  for (const auto& q : quick) {
    Bind(Ribbon->AddQuickButton(q.Name, q.Action, q.CaptionOnly), &QToolButton::clicked,
         &T_frm_main::act_set_focus_formExecute);
  }
  BuildAppearanceBar(*Ribbon->AddGroup("MainManagerBar4", "Apperance"));
  TRibbonGroup* sound = Ribbon->AddGroup("SoundBar", "Sound");
  sound->setProperty("KeyTip", "S");
  BuildAudioBar(*sound, "cxWavControl", "Sound Effects", cxWavControl, "cb_Sound", "Sound Device",
                cb_Sound, false, "E", "W");
  TRibbonGroup* music = Ribbon->AddGroup("dxMusic", "Music");
  music->setProperty("KeyTip", "M");
  BuildAudioBar(*music, "cxSWSynth", "Music", cxSWSynth, "cb_music", "Music Device", cb_music, true,
                "M", "D");
  BuildUserBar(*Ribbon->AddGroup("dxUserBar", "UserBar"));
  TRibbonGroup* help = Ribbon->AddGroup("MainManagerBar3", "Help");
  dxHelp = help->AddLargeButton("dxHelp", "&Help", GameIcon(FAppDir, "help"));
  dxHelp->setToolTip("Help");
  Ribbon->Relayout();
}

void T_frm_main::BuildAppearanceBar(TRibbonGroup& Group) {
  // A QButtonGroup is exclusive by default, so one skin button is down at a time. FSkinButtons
  // keeps the order of SkinChoices, which WireControls relies on to pair each button with its
  // scheme.
  auto* group = new QButtonGroup(&Group);  // pressing one releases the others
  for (const TSkinChoice& c : SkinChoices()) {
    QToolButton* b = Group.AddLargeButton(c.Button.toLatin1().constData(), c.Caption,
                                          GameIcon(FAppDir, c.Scheme));
    b->setToolTip(c.Hint);
    b->setCheckable(true);
    group->addButton(b);
    FSkinButtons.push_back(b);
  }
  // front() needs at least one skin choice.
  FSkinButtons.front()->setChecked(true);  // the design-time skin
  dxRibon = Group.AddLargeButton("dxRibon", "&Ribbon Form", GameIcon(FAppDir, "ribbon"));
  dxRibon->setToolTip("Ribbon Form");
  dxRibon->setCheckable(true);
}

void T_frm_main::BuildUserBar(TRibbonGroup& Group) {
  auto* grid = new QGridLayout;
  grid->setContentsMargins(4, 6, 4, 2);
  grid->setVerticalSpacing(6);
  // setLayout does nothing on a widget that already has a layout, so the group's own layout is
  // deleted first.
  delete Group.Content()->layout();
  Group.Content()->setLayout(grid);
  cxNick = new QLineEdit(Group.Content());
  cxNick->setObjectName("cxNick");
  cxNick->setFixedWidth(100);
  cxEmail = new QLineEdit(Group.Content());
  cxEmail->setObjectName("cxEmail");
  cxEmail->setFixedWidth(100);
  // The validator keeps the field to what kEmailMask accepts while the player types.
  cxEmail->setValidator(new QRegularExpressionValidator(QRegularExpression(kEmailMask), cxEmail));
  grid->addWidget(new QLabel("Nick  ", Group.Content()), 0, 0);
  grid->addWidget(cxNick, 0, 1);
  grid->addWidget(new QLabel("Email", Group.Content()), 1, 0);
  grid->addWidget(cxEmail, 1, 1);
}

void T_frm_main::BuildAudioBar(TRibbonGroup& Group, const char* BarName, const char* BarCaption,
                               TTrackBar*& Bar, const char* ComboName, const char* ComboCaption,
                               QComboBox*& Combo, bool Editable, const char* BarKeyTip,
                               const char* ComboKeyTip) {
  // Bar and Combo are written through references, so this sets the caller's member pointers, which
  // BuildBoard later dereferences.
  auto* grid = new QGridLayout;
  grid->setContentsMargins(4, 6, 4, 2);
  grid->setVerticalSpacing(6);
  // As in BuildUserBar, the old layout goes first or setLayout would not take the grid.
  delete Group.Content()->layout();
  Group.Content()->setLayout(grid);
  Bar = new TTrackBar(Group.Content());
  Bar->setObjectName(BarName);
  Bar->setFixedWidth(100);
  Bar->setToolTip(BarCaption);
  Bar->setProperty("KeyTip", BarKeyTip);
  Combo = new QComboBox(Group.Content());
  Combo->setObjectName(ComboName);
  Combo->setFixedWidth(100);
  Combo->setEditable(Editable);
  Combo->setToolTip(ComboCaption);
  Combo->setProperty("KeyTip", ComboKeyTip);
  grid->addWidget(new QLabel(BarCaption, Group.Content()), 0, 0);
  grid->addWidget(Bar, 0, 1);
  grid->addWidget(new QLabel(ComboCaption, Group.Content()), 1, 0);
  grid->addWidget(Combo, 1, 1);
}

void T_frm_main::BuildBoard() {
  // The order follows the references each part takes. The view needs the ribbon, status bar and
  // playfield, and the game needs the view and the playfield's offset. The audio flow needs the
  // ribbon's controls, and the level flow needs the game, the audio flow, the intro label and the
  // user fields.
  Image = new PlayfieldWidget(this);
  Image->move(kBorder, kPlayfieldTop);
  dxStatusBar = new TStatusBar(this, *Ribbon);
  dxStatusBar->setGeometry(0, kRibbonHeight + kFrameHeight, kWindowWidth, kStatusBarHeight);
  dxQuentavox = dxStatusBar->dxQuentavox();
  dxQuentavox->setText(kHelpLinkCaption);
  dxQuentavox->setToolTip(kHelpLinkHint);
  dxQuentavox->setIcon(GameIcon(FAppDir, "link", 16));
  FFrame = new TWindowFrame(*Ribbon, this);
  FAppearance = std::make_unique<TAppearance>(
      TAppearance::TParts{FAppDir, FServices, FSettings, *Ribbon, *dxStatusBar});
  lblIntro = new TIntroLabel("PRESS F5 to START !!!", this);
  lblIntro->move(59, 191);
  lblIntro->raise();

  FView = std::make_unique<TGameViewAdapter>(*this, *Ribbon, *dxStatusBar, *Image);
  TGameServices game;
  game.View = FView.get();
  game.WavePlayer = &FServices.WavePlayer;
  game.ExceptionHandler = &FServices.ExceptionHandler;
  game.Dialogs = &FServices.Dialogs;
  game.Sender = this;
  game.ImageLeft = Image->x();
  game.ImageTop = Image->y();
  FGame = std::make_unique<TGame>(FAppDir, game);
  Image->SetGame(FGame.get());
  ApplicationEvents = new QObject(this);
  ApplicationEvents->setObjectName("ApplicationEvents");
  FAudioFlow = std::make_unique<TAudioFlow>(TAudioFlow::TParts{
      FAppDir, FServices, FSettings, *cxWavControl, *cb_Sound, *cxSWSynth, *cb_music});
  FWindowFlow = std::make_unique<TWindowFlow>(
      TWindowFlow::TParts{*this, *Ribbon, FServices, *FAudioFlow, *timer_form});
  // PostStart posts act_RefreshExecute, so a start asked for during a start runs as a fresh event.
  // The Watch lambda reads FRecordings only when it is called, after FRecordings is made below.
  FLevelFlow = std::make_unique<TLevelFlow>(TLevelFlow::TParts{
      FAppDir, *FGame, FServices, FSettings, *FAudioFlow, *this, *Image, *this, *dxStatusBar,
      *lblIntro, *cxNick, *cxEmail, [this] { Post(&T_frm_main::act_RefreshExecute); },
      [this] { return FAppearance->Look(); },
      [this](std::vector<std::uint8_t> Keys) { FRecordings->Watch(std::move(Keys)); }});
  // Recordings replay through FormKeyDown, the path typed keys take, and post their ticks so each
  // one runs after the current event.
  FRecordings = std::make_unique<TRecordings>(
      *FGame, FServices, *Timer_replay, [this](std::uint16_t Key) { FormKeyDown(Key); },
      [this] { Post(&T_frm_main::Timer_replayTimer); });
}

void T_frm_main::WireActions() {
  Bind(act_Refresh, &QAction::triggered, &T_frm_main::act_RefreshExecute);
  Bind(act_finish, &QAction::triggered, &T_frm_main::act_finishExecute);
  Bind(act_open, &QAction::triggered, &T_frm_main::act_openExecute);
  Bind(act_Save_File, &QAction::triggered, &T_frm_main::act_Save_FileExecute);
  Bind(act_open_collection, &QAction::triggered, &T_frm_main::act_open_collectionExecute);
  Bind(act_paste_collection, &QAction::triggered, &T_frm_main::act_paste_collectionExecute);
  Bind(act_copy_level, &QAction::triggered, &T_frm_main::act_copy_levelExecute);
  Bind(act_copy_moves, &QAction::triggered, &T_frm_main::act_copy_movesExecute);
  Bind(act_save_position, &QAction::triggered, &T_frm_main::act_save_positionExecute);
  Bind(act_back_to_position, &QAction::triggered, &T_frm_main::act_back_to_positionExecute);
  Bind(act_level_editor, &QAction::triggered, &T_frm_main::act_level_editorExecute);
  On(act_minimize, &QAction::triggered, [this] { FWindowFlow->Escape(); });
  On(act_undo, &QAction::triggered, [this] { FLevelFlow->Undo(); });
  On(act_redo, &QAction::triggered, [this] { FLevelFlow->Redo(); });
  On(act_hint, &QAction::triggered, [this] { FLevelFlow->Hints().Request(); });
  On(act_solve, &QAction::triggered, [this] { FLevelFlow->Hints().Solve(); });
  On(act_collection, &QAction::triggered, [this] { FLevelFlow->Collections().ShowWindow(); });
  On(act_ribbon_fold, &QAction::triggered, [this] { Ribbon->ToggleFolded(); });
  Bind(timer_form, &QTimer::timeout, &T_frm_main::timer_formTimer);
  Bind(Timer_replay, &QTimer::timeout, &T_frm_main::Timer_replayTimer);
  // Music notifications arrive through a callback rather than a signal, so they are wrapped in Run
  // here.
  FServices.Music.SetOnNotify(
      [this](TMusicNotify Result) { Run([this, Result] { act_loop_midiExecute(Result); }); });
}

void T_frm_main::WireControls() {
  // A control used gives the keyboard back to the board a moment later.
  const auto focusBack = &T_frm_main::act_set_focus_formExecute;
  for (TTrackBar* bar : {cxWavControl, cxSWSynth}) Bind(bar, &QSlider::sliderPressed, focusBack);
  for (QComboBox* combo : {cb_Sound, cb_music}) Bind(combo, &QComboBox::activated, focusBack);
  Bind(cb_Sound, &QComboBox::currentTextChanged, &T_frm_main::act_sound_device_changeExecute);
  Bind(cb_music, &QComboBox::currentTextChanged, &T_frm_main::act_music_device_changeExecute);
  Bind(cxWavControl, &QSlider::valueChanged, &T_frm_main::act_sound_volume_changeExecute);
  Bind(cxSWSynth, &QSlider::valueChanged, &T_frm_main::act_music_volume_changeExecute);
  Bind(dxStatusBar->dxLevels(), &QToolButton::clicked, focusBack);
  // Each skin button gets two connections, and Qt calls slots in connection order, so the skin is
  // applied before focus goes back.
  for (std::size_t i = 0; i < FSkinButtons.size(); ++i) {
    const std::string scheme = SkinChoices()[i].Scheme.toStdString();
    On(FSkinButtons[i], &QToolButton::clicked, [this, scheme] { ApplySkin(scheme); });
    Bind(FSkinButtons[i], &QToolButton::clicked, focusBack);
  }
  const std::pair<QToolButton*, void (T_frm_main::*)()> clicks[] = {
      {dxRibon, &T_frm_main::dxRibonClick},
      {dxHelp, &T_frm_main::dxHelpClick},
      {dxQuentavox, &T_frm_main::dxQuentavoxClick}};
  // The same holds here: the button's own handler runs before focus goes back.
  for (const auto& [button, handler] : clicks) {
    Bind(button, &QToolButton::clicked, handler);
    Bind(button, &QToolButton::clicked, focusBack);
  }
  // Only the player's edits are stored back: bytes read from app.ini that the user's encoding
  // cannot show stay as they were unless the player changes the field.
  for (const auto& [edit, key] : {std::pair{cxNick, "Nick"}, std::pair{cxEmail, "Email"}}) {
    On(edit, &QLineEdit::textEdited,
       [this, key](const QString& T) { FSettings.Set(key, T.toLocal8Bit().toStdString()); });
  }
}

void T_frm_main::WireBoard() {
  // The status bar buttons trigger the actions, so a button and its shortcut share one path.
  connect(dxStatusBar->dxUndo(), &QToolButton::clicked, act_undo, &QAction::trigger);
  connect(dxStatusBar->dxRedo(), &QToolButton::clicked, act_redo, &QAction::trigger);
  connect(dxStatusBar->dxHint(), &QToolButton::clicked, act_hint, &QAction::trigger);
  On(Image, &PlayfieldWidget::CellClicked, [this](int X, int Y) { FLevelFlow->ClickCell(X, Y); });
  On(Image, &PlayfieldWidget::BoxDropped, [this](int FX, int FY, int TX, int TY) {
    FLevelFlow->DropBox({FX, FY}, {TX, TY});
  });
  Image->CanDrop = [this](TCellPos From, TCellPos To) { return FLevelFlow->CanDrop(From, To); };
  // FLevelFlow is checked because the playfield can still paint while the flow does not exist, for
  // example after the destructor has reset it.
  Image->ShownHint = [this] { return FLevelFlow ? FLevelFlow->Hints().Shown() : nullptr; };
  // The window never grows past the screen's free area: on a low screen the groups unfold
  // over the board instead.
  Ribbon->RoomToUnfold = [this] {
    // An empty available area, where no screen size is known, counts as room.
    const QRect area = FServices.Screen.Available(*this);
    return area.isEmpty() || area.height() >= kWindowHeight;
  };
  // A new ribbon height moves the playfield, status bar and intro label and resizes the window to
  // match.
  connect(Ribbon, &TRibbon::LayoutHeightChanged, this, [this] { LayoutWindow(); });
}

void T_frm_main::AfterFirstFrame(std::function<void()> Work) {
  new TAfterFirstPaint(Image, std::move(Work), this);
}

void T_frm_main::Post(void (T_frm_main::*Handler)()) {
  // A zero timeout runs the handler after the current event, once control is back in the event
  // loop, and it runs guarded.
  QTimer::singleShot(0, this, [this, Handler] { Run([this, Handler] { (this->*Handler)(); }); });
}

void T_frm_main::Run(const std::function<void()>& Handler) {
  RunGuarded(&FServices.ExceptionHandler, this, Handler);
}

void T_frm_main::FormCreate() {
  // The first five steps each run in their own Run, so one that fails does not skip the others.
  // The setText calls below do not emit textEdited, so they write nothing back to the settings.
  Run([this] { FAppearance->Restore(); });
  Run([this] { FAudioFlow->IntroOpen(); });
  Run([this] { act_setSoundComboExecute(); });
  Run([this] { FAudioFlow->IntroPlay(); });
  Run([this] { FLevelFlow->LoadFinishSound(); });
  act_load_backgroundExecute();
  FGame->CreateKeeper(1, 1);
  FLevelFlow->SetLevel(1);
  cxNick->setText(QString::fromLocal8Bit(FSettings.Nick));
  cxEmail->setText(QString::fromLocal8Bit(FSettings.Email));
  act_create_levels_itemsExecute();
  // Input is locked last, so keys and clicks do nothing until the first level start, which the
  // intro label asks for with F5.
  FGame->LockInput();
  // Checked once the first frame is painted: told over the window, and the reading of some
  // fifty files stays off the path to that frame.
  new TAfterFirstPaint(
      Image, [this] { Run([this] { ReportIncompleteGameFolder(); }); }, this);
}

void T_frm_main::ReportIncompleteGameFolder() {
  const std::vector<std::string> problems = CheckGameFolder(FAppDir);
  if (problems.empty()) return;
  // The exception carries the message made with the full count of problems, and the warning dialog
  // gets one made with 12.
  FServices.ExceptionHandler.HandleException(
      this, EProjectError(GameFolderMessage(problems, problems.size())));
  FServices.Dialogs.MessageDlg(GameFolderMessage(problems, 12), TMsgDlgType::mtWarning, mbOK, 0);
}

void T_frm_main::act_create_levels_itemsExecute() {
  BuildLevelMenu();
}

// The levels menu: an item for each level, then the other levels than the game's own.
void T_frm_main::BuildLevelMenu() {
  FLevelFlow->CreateLevelItems(this);
  for (QAction* item : FLevelFlow->Items()) {
    // Focus goes back before the change. The change itself runs guarded, since ChangeLevel may ask
    // for a level code in a dialog.
    connect(item, &QAction::triggered, this, [this, item] {
      act_set_focus_formExecute();
      Run([this, item] { act_btnlevel_changeExecute(item); });
    });
  }
  // Other levels than the game's own: collections, and the level in play as text.
  QMenu* menu = dxStatusBar->PopUpMenu2();
  menu->addSeparator();
  menu->addAction(act_open_collection);
  menu->addAction(act_collection);
  menu->addAction(act_copy_level);
  menu->addAction(act_copy_moves);
  menu->addAction(act_save_position);
  menu->addAction(act_back_to_position);
  menu->addAction(act_level_editor);
}

void T_frm_main::act_btnlevel_changeExecute(QAction* Sender) {
  FLevelFlow->ChangeLevel(Sender);
}

void T_frm_main::act_load_backgroundExecute() {
  FGame->PaintFloor();
}

void T_frm_main::act_RefreshExecute() {
  FLevelFlow->Start();
}

void T_frm_main::FormKeyDown(std::uint16_t Key) {
  // Typed keys and replayed keys both come through here.
  FLevelFlow->KeyDown(Key);
}

void T_frm_main::act_finishExecute() {
  if (FWindowFlow->ConfirmExit()) close();
}

void T_frm_main::act_minimizeExecute(QObject* Sender) {
  // Passes true only when the sender is act_minimize, the Escape action.
  FWindowFlow->Minimised(Sender == act_minimize);
}

void T_frm_main::ApplicationEventsRestore() {
  FWindowFlow->Restored();
}

void T_frm_main::act_loop_midiExecute(TMusicNotify Result) {
  FAudioFlow->Loop(Result);
}

void T_frm_main::act_setSoundComboExecute() {
  FAudioFlow->SetupDevices();
}

void T_frm_main::act_sound_device_changeExecute() {
  FAudioFlow->SoundDeviceChanged();
}

void T_frm_main::act_music_device_changeExecute() {
  FAudioFlow->MusicDeviceChanged();
}

void T_frm_main::act_sound_volume_changeExecute() {
  FAudioFlow->SoundVolumeChanged();
}

void T_frm_main::act_music_volume_changeExecute() {
  FAudioFlow->MusicVolumeChanged();
}

void T_frm_main::changeEvent(QEvent* Event) {
  QWidget::changeEvent(Event);
  // Changes come while the window is being built (its title), before its flow exists.
  if (FWindowFlow) Run([this, Event] { FWindowFlow->StateChanged(*Event); });
}

void T_frm_main::act_set_focus_formExecute() {
  FWindowFlow->ReturnFocusSoon();
}

void T_frm_main::timer_formTimer() {
  FWindowFlow->ReturnFocus();
}

void T_frm_main::act_Save_FileExecute() {
  FRecordings->Save();
}

void T_frm_main::act_openExecute() {
  FRecordings->Open();
}

void T_frm_main::Timer_replayTimer() {
  FRecordings->ReplayTick();
}

void T_frm_main::FormClose() {
  // The collection position is kept before the figures are freed.
  FLevelFlow->Collections().KeepPosition();
  timer_form->stop();
  Timer_replay->stop();
  FGame->FreeFigures();
}

void T_frm_main::act_open_collectionExecute() {
  FLevelFlow->Collections().OpenFromDialog();
}

void T_frm_main::act_paste_collectionExecute() {
  FLevelFlow->Paste();
}

void T_frm_main::act_copy_movesExecute() {
  FLevelFlow->CopyMoves();
}

void T_frm_main::act_save_positionExecute() {
  FLevelFlow->SavePosition();
}

void T_frm_main::act_back_to_positionExecute() {
  FLevelFlow->BackToSavedPosition();
}

void T_frm_main::act_level_editorExecute() {
  FLevelFlow->OpenEditor();
}

void T_frm_main::act_copy_levelExecute() {
  FLevelFlow->Collections().CopyLevel();
}

void T_frm_main::OpenCollectionFile(const std::string& Path) {
  Run([&] { FLevelFlow->Collections().OpenFile(Path); });
}

void T_frm_main::dragEnterEvent(QDragEnterEvent* Event) {
  // Only drags that carry a file DroppedFile accepts are accepted, so other drags show as refused.
  if (!TWindowFlow::DroppedFile(Event->mimeData()).empty()) Event->acceptProposedAction();
}

void T_frm_main::dropEvent(QDropEvent* Event) {
  const std::string file = TWindowFlow::DroppedFile(Event->mimeData());
  if (file.empty()) return;
  Event->acceptProposedAction();
  // After the drop: the collection's window must not open inside the drag.
  QTimer::singleShot(0, this, [this, file] { OpenCollectionFile(file); });
}

void T_frm_main::keyPressEvent(QKeyEvent* Event) {
  // Keys reach the game only while no control inside the window holds the focus.
  QWidget* focus = focusWidget();
  if (focus && focus != this) {
    Event->ignore();
    return;
  }
  std::uint16_t key = VirtualKeyFromQt(Event->key());
  FLevelFlow->StopWalk();  // any key ends a walk the mouse asked for
  Run([&] { FormKeyDown(key); });
}

void T_frm_main::closeEvent(QCloseEvent* Event) {
  // The close is accepted after FormClose, which stops both timers and frees the figures.
  Run([this] { FormClose(); });
  Event->accept();
}

void T_frm_main::LayoutWindow() {
  // The window height follows the ribbon: ribbon height, then the playfield frame, then the status
  // bar. The frame covers the whole window and is raised above the other children so it draws over
  // them.
  const int top = Ribbon->LayoutHeight();
  Image->move(kBorder, top);
  dxStatusBar->move(0, top + kFrameHeight);
  lblIntro->move(59, top + 44);
  setFixedSize(kWindowWidth, top + kFrameHeight + kStatusBarHeight);
  FFrame->setGeometry(rect());
  FFrame->raise();
}

void T_frm_main::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  Run([this] { FWindowFlow->FirstShown(); });
}

void T_frm_main::ApplySkin(const std::string& Name) {
  FAppearance->ApplySkin(Name);
}

QColor T_frm_main::SkinTabColor() const {
  return FAppearance->SkinTabColor();
}

void T_frm_main::dxRibonClick() {
  FAppearance->ToggleNonClientDrawing();
  // The frame is repainted so the change in drawing shows at once.
  FFrame->update();
}

void T_frm_main::dxHelpClick() {
  // The help button and the help link both open help with no context, while dialog help passes one
  // through SetHelp.
  FAppearance->OpenHelp();
}

void T_frm_main::dxQuentavoxClick() {
  FAppearance->OpenHelp();
}

}  // namespace tw
