// The settings object: app.ini, the derived paths, and the exception handler with its log.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "services/Clock.h"
#include "services/Dialogs.h"
#include "services/ExceptionHandler.h"
#include "settings/Folders.h"
#include "support/Component.h"

namespace tw {

// Day and month names in the user's language.
struct TDateNames {
  std::vector<std::string> ShortDays;   // 7, from Sunday
  std::vector<std::string> LongMonths;  // 12, from January
  static TDateNames FromUserLocale();
};

inline constexpr const char* kSection = "general";
inline constexpr const char* kDefaultEmail = "player@tollywinder.invalid";
// The skin a first start and an empty name take; a skin is a row of the window's skin table,
// and a name the table does not hold shows this one (the name is kept).
inline constexpr const char* kDefaultSkin = "Blue";

// "dd/mm/yyyy hh:nn" and "ddd dd mmmm yyyy hh:nn".
std::string FormatShortDateTime(const TDateTime& T);
std::string FormatLongDateTime(const TDateTime& T, const TDateNames& Names);

// The code of a "code|text" message, modulo 65536, and the text; false when the part before the
// first "|" is no integer (or there is no "|").
bool SplitCodedMessage(const std::string& Message, std::uint16_t& Code, std::string& Text);

class TGlobals final : public IExceptionHandler {
 public:
  // AppDir is the program folder with a trailing "/". Reads app.ini there, or writes it at once
  // when it is missing (throws EProjectError "Unable to write to ..." if that fails).
  explicit TGlobals(std::string AppDir, const IClock& Clock = TSystemClock::Instance(),
                    TDateNames Names = TDateNames::FromUserLocale());
  // The same with app.ini in Folders.Settings and the logs in Folders.Logs.
  explicit TGlobals(const TFolders& Folders, const IClock& Clock = TSystemClock::Instance(),
                    TDateNames Names = TDateNames::FromUserLocale());
  // Saves the settings; a failure goes to OnSaveError (or standard error).
  ~TGlobals() override;

  std::string MidiDevice;
  std::string WavDevice;
  std::int32_t MidiVolume = 0;
  std::int32_t WavVolume = 0;
  std::string Email;
  std::string Nick;
  std::string SkinName;
  std::string ExceptLogFile;
  std::string AppDir;  // the settings' folder
  TFolders Folders;
  std::string IniFileName;
  std::int32_t LastVictory = 0;

  // Where the dialogs of AppException are shown; until set they go to standard error.
  IDialogs* Dialogs = nullptr;
  std::function<void(const std::string& Message)> OnSaveError;

  // Writes the eight keys into app.ini, replacing it whole. Throws EProjectError.
  void SaveSettings();

  // A setting by its key in app.ini ("Nick", "MidiVolume", ...), as text: the window reads and
  // writes settings through these, the file's own table. Set reads a number as the file would
  // (a text that is no number leaves the setting as it was); false for an unknown key or such
  // a text, and nothing changes.
  std::string Get(std::string_view Key) const;
  bool Set(std::string_view Key, const std::string& Value);

  void AppException(const TObject* Sender, const std::exception& E);
  void LogException(const TObject* Sender, const std::exception& E);
  void HandleException(const TObject* Sender, const std::exception& E) override {
    AppException(Sender, E);
  }

  // Why the settings cannot be saved, found out at start (empty when they can).
  const std::string& SaveProblem() const { return FSaveProblem; }

  // Folders.Logs + stem + "_yyyy_mm_dd" + "." + extension, for the start date.
  std::string DatedFileName(const std::string& FileName) const;

 private:
  const IClock& FClock;
  TDateNames FNames;
  TDateTime FStarted;
  bool FDestroying = false;
  std::string FSaveProblem;

  // Temporary files of an interrupted save, left beside the settings.
  void RemoveStaleTemporaries() const;
};

// The one settings object; null before it is made and from the moment it is being freed.
extern TGlobals* Globals;

}  // namespace tw
