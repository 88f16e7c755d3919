/*
 * Holds the game's persisted settings and reports the exceptions its handlers catch. A key table
 * ties each app.ini setting to a text or number field, and Get, Set, loading and saving all walk
 * it. The constructor reads or creates app.ini and the destructor saves it. Exceptions can be
 * shown as warnings and are appended to a log named by the start day.
 */
#include "settings/Globals.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <locale>
#include <sstream>

#include "board/Types.h"
#include "settings/IntText.h"
#include "settings/ProfileFile.h"
#include "support/Errors.h"
#include "support/FileUtil.h"

namespace tw {

// The one settings object the program reaches; a destructor clears it only when it points at the
// object being destroyed.
TGlobals* Globals = nullptr;

namespace {

constexpr const char* kBanner1 = "+-------------------------------------------------------+";
constexpr const char* kBanner2 = "|         Quentavox Application Exception Log            |";
constexpr const char* kBanner3 = "|         Tollywinder - windows application              |";
// How many owner links LogException follows before taking the chain for a cycle.
constexpr int kMaxChain = 256;

std::string Two(int v) {
  return ZeroPad(v, 2);
}
std::string Four(int v) {
  return ZeroPad(v, 4);
}

// The persisted settings, in the order they are written: key, field, default when the file
// exists but lacks the key. A first start writes the fields as they are (0 and empty).
struct TSettingKey {
  const char* Key;
  std::string TGlobals::*Text = nullptr;
  std::int32_t TGlobals::*Number = nullptr;
  const char* Default;
};
// A Number entry's Default must parse as a 32-bit integer, since the constructor dereferences that
// parse.
const TSettingKey kSettingKeys[] = {
    {"last_victory", nullptr, &TGlobals::LastVictory, "0"},
    {"MidiDevice", &TGlobals::MidiDevice, nullptr, "SW Synth"},
    {"WavDevice", &TGlobals::WavDevice, nullptr, "Wave"},
    {"MidiVolume", nullptr, &TGlobals::MidiVolume, "-1"},
    {"WavVolume", nullptr, &TGlobals::WavVolume, "-1"},
    {"Nick", &TGlobals::Nick, nullptr, "quentavox"},
    {"Email", &TGlobals::Email, nullptr, kDefaultEmail},
    {"SkinName", &TGlobals::SkinName, nullptr, kDefaultSkin},
};

}  // namespace

// An unknown key gives the empty string; a number field comes back as decimal text, so MidiVolume
// -1 gives "-1".
std::string TGlobals::Get(std::string_view Key) const {
  for (const TSettingKey& k : kSettingKeys) {
    if (Key != k.Key) continue;
    return k.Text ? this->*k.Text : std::to_string(this->*k.Number);
  }
  return {};
}

// A text key takes any value; a number key takes only a 32-bit integer, else it keeps its value
// and false is returned.
bool TGlobals::Set(std::string_view Key, const std::string& Value) {
  for (const TSettingKey& k : kSettingKeys) {
    if (Key != k.Key) continue;
    if (k.Text) {
      this->*k.Text = Value;
      return true;
    }
    const std::optional<std::int32_t> number = ParseInt32(Value);
    if (number) this->*k.Number = *number;
    return number.has_value();
  }
  return false;
}

void TStderrExceptionHandler::HandleException(const TObject*, const std::exception& E) {
  std::fprintf(stderr, "tollywinder: %s\n", E.what());
}

TStderrExceptionHandler& TStderrExceptionHandler::Instance() {
  static TStderrExceptionHandler handler;
  return handler;
}

// Builds weekday abbreviations and full month names through the locale's time_put, with
// conversions 'a' and 'B'.
TDateNames TDateNames::FromUserLocale() {
  std::locale loc = std::locale::classic();
  try {
    loc = std::locale("");
  } catch (const std::exception&) {
    // An unknown locale in the environment: keep the classic names.
  }
  TDateNames names;
  const auto& facet = std::use_facet<std::time_put<char>>(loc);
  auto put = [&](const std::tm& tm, char conversion) {
    std::ostringstream out;
    out.imbue(loc);
    facet.put(std::ostreambuf_iterator<char>(out), out, ' ', &tm, conversion);
    return out.str();
  };
  // Indexed by tm_wday, 0 Sunday to 6 Saturday, as DayOfWeek counts.
  for (int d = 0; d < 7; ++d) {
    std::tm tm{};
    tm.tm_wday = d;
    names.ShortDays.push_back(put(tm, 'a'));
  }
  for (int m = 0; m < 12; ++m) {
    std::tm tm{};
    tm.tm_mon = m;
    names.LongMonths.push_back(put(tm, 'B'));
  }
  return names;
}

// Day first, each part zero-padded: Day 5, Month 3, Hour 9, Minute 7 give "05/03/", the year, then
// " 09:07".
std::string FormatShortDateTime(const TDateTime& t) {
  return Two(t.Day) + "/" + Two(t.Month) + "/" + Four(t.Year) + " " + Two(t.Hour) + ":" +
         Two(t.Minute);
}

// A weekday or month outside the name lists gives an empty name, with its spaces kept.
std::string FormatLongDateTime(const TDateTime& t, const TDateNames& n) {
  const std::string day = t.DayOfWeek >= 0 && t.DayOfWeek < int(n.ShortDays.size())
                              ? n.ShortDays[std::size_t(t.DayOfWeek)]
                              : "";
  const std::string month = t.Month >= 1 && t.Month <= int(n.LongMonths.size())
                                ? n.LongMonths[std::size_t(t.Month - 1)]
                                : "";
  return day + " " + Two(t.Day) + " " + month + " " + Four(t.Year) + " " + Two(t.Hour) + ":" +
         Two(t.Minute);
}

// Splits "code|text" at the first bar; only the code's low 16 bits are kept, so 65537 gives 1. On
// false, Code and Text are untouched.
bool SplitCodedMessage(const std::string& Message, std::uint16_t& Code, std::string& Text) {
  const std::size_t bar = Message.find('|');
  if (bar == std::string::npos) return false;
  const auto value = ParseInt32(std::string_view(Message).substr(0, bar));
  if (!value) return false;
  Code = std::uint16_t(std::uint32_t(*value) & 0xFFFFu);
  Text = Message.substr(bar + 1);
  return true;
}

namespace {

TFolders PortableFolders(const std::string& Dir) {
  TFolders folders;
  folders.Data = folders.Settings = folders.Progress = folders.Logs = Dir;
  return folders;
}

}  // namespace

TGlobals::TGlobals(std::string Dir, const IClock& Clock, TDateNames Names)
    : TGlobals(PortableFolders(Dir), Clock, std::move(Names)) {}

TGlobals::TGlobals(const TFolders& Where, const IClock& Clock, TDateNames Names)
    : AppDir(Where.Settings), Folders(Where), FClock(Clock), FNames(std::move(Names)) {
  // Fixed once, so every dated file name of this run carries the start day.
  FStarted = FClock.Now();
  IniFileName = AppDir + "app.ini";
  // Runs before app.ini is read, removing regular files in AppDir that IsStaleTemporaryOf matches
  // to its name.
  RemoveStaleTemporaries();
  struct stat st {};
  if (::stat(IniFileName.c_str(), &st) == 0) {
    // A link to a device or a folder is no settings file, and must not be replaced by one.
    if (!S_ISREG(st.st_mode)) {
      throw EProjectError("The settings file " + IniFileName + " is not a regular file.");
    }
    TProfileDocument doc;
    try {
      doc = ReadProfileFile(IniFileName);
    } catch (const std::exception& e) {
      throw EProjectError("The settings file " + IniFileName + " cannot be read: " + e.what());
    }
    // A missing text key takes its table default; a number key that is missing or not a number
    // takes its parsed default.
    for (const TSettingKey& k : kSettingKeys) {
      if (k.Text) {
        this->*k.Text = doc.ReadString(kSection, k.Key, k.Default);
      } else {
        this->*k.Number =
            ParseInt32(doc.ReadString(kSection, k.Key, "")).value_or(*ParseInt32(k.Default));
      }
    }
    if (SkinName.empty()) SkinName = kDefaultSkin;
    // Found out now rather than at exit, when what the player typed would be lost unannounced.
    try {
      // A file that cannot be written does not stop the start; the reason is kept in FSaveProblem.
      CheckWritable(IniFileName);
    } catch (const std::exception& e) {
      FSaveProblem = e.what();
    }
  } else {
    // With no file, SaveSettings creates it at once, so a later start finds one to read.
    LastVictory = 0;
    SkinName = kDefaultSkin;  // written out as the skin shown, not left empty
    SaveSettings();
  }
  ExceptLogFile = DatedFileName("Except.log");
}

TGlobals::~TGlobals() {
  // Set first, so an exception logged during the final save writes nothing.
  FDestroying = true;
  if (Globals == this) Globals = nullptr;
  try {
    // A destructor must not throw, so a failed save goes to OnSaveError when set, else to standard
    // error.
    SaveSettings();
  } catch (const std::exception& e) {
    if (OnSaveError) {
      OnSaveError(e.what());
    } else {
      std::fprintf(stderr, "tollywinder: %s\n", e.what());
    }
  }
}

void TGlobals::SaveSettings() {
  TProfileDocument doc;
  try {
    // Reading first keeps whatever else the file holds; only the table's keys are written into it.
    doc = ReadProfileFile(IniFileName);
  } catch (const std::exception& e) {
    throw EProjectError("Unable to write to " + IniFileName + " (" + e.what() + ")");
  }
  for (const TSettingKey& k : kSettingKeys) {
    doc.WriteString(kSection, k.Key,
                    k.Text ? FormatProfileValue(this->*k.Text) : std::to_string(this->*k.Number));
  }
  // Never write what the next start would refuse to read.
  if (doc.Text().size() > kMaxProfileBytes) {
    throw EProjectError("Unable to write to " + IniFileName + " (it would grow past " +
                        std::to_string(kMaxProfileBytes) + " bytes, more than the game reads)");
  }
  WriteFileAtomically(IniFileName, doc.Text());
}

void TGlobals::RemoveStaleTemporaries() const {
  std::error_code ec;
  const std::string name = std::filesystem::path(IniFileName).filename().string();
  for (const auto& e : std::filesystem::directory_iterator(AppDir, ec)) {
    if (IsStaleTemporaryOf(e.path().filename().string(), name) && e.is_regular_file(ec)) {
      std::filesystem::remove(e.path(), ec);
    }
  }
}

// Splits at the first dot: "Except.log" gives the Logs folder, "Except_", the four-digit year,
// two-digit month and day joined by "_", then ".log"; a name with no dot gets no extension.
std::string TGlobals::DatedFileName(const std::string& FileName) const {
  const std::size_t dot = FileName.find('.');
  const std::string stem = FileName.substr(0, dot);
  // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on "literal" + temporary string.
  std::string name = Folders.Logs;
  name.append(stem).append("_").append(Four(FStarted.Year));
  name.append("_").append(Two(FStarted.Month)).append("_").append(Two(FStarted.Day));
  if (dot != std::string::npos) name.append(".").append(FileName, dot + 1);
  return name;
}

// Only a coded "code|text" message is shown, as a warning or a standard-error line; every
// exception is logged.
void TGlobals::AppException(const TObject* Sender, const std::exception& E) {
  std::uint16_t code = 0;
  std::string text;
  if (SplitCodedMessage(E.what(), code, text)) {
    auto* project = dynamic_cast<const EProjectError*>(&E);
    int help = project ? project->HelpContext() : 0;
    // The error's own help context wins, then the message code; 0 leaves the Help button off.
    if (help == 0) help = code;
    if (Dialogs) {
      if (help != 0) {
        Dialogs->MessageDlg(text, TMsgDlgType::mtWarning, mbOK | mbHelp, help);
      } else {
        Dialogs->MessageDlg(text, TMsgDlgType::mtWarning, mbOK, 0);
      }
    } else {
      std::fprintf(stderr, "tollywinder: warning: %s\n", text.c_str());
    }
  }
  LogException(Sender, E);
}

// Appends one entry naming the sender and its owner chain; nothing is written during destruction.
void TGlobals::LogException(const TObject* Sender, const std::exception& E) {
  if (FDestroying) return;
  std::vector<std::string> classes, names;
  if (!Sender) {
    classes.push_back("N/A");
    names.push_back("N/A");
  } else if (auto* c = dynamic_cast<const TComponent*>(Sender)) {
    // Nearest first: index 0 is the sender itself, the last index its outermost owner.
    for (int i = 0; c; c = c->Owner(), ++i) {
      if (i == kMaxChain) {  // an owner cycle: stop and mark it
        classes.push_back("N/A");
        names.push_back("N/A");
        break;
      }
      classes.push_back(c->ClassName());
      names.push_back(c->Name());
    }
  } else {
    classes.push_back("Not Component");
    names.push_back("Not Component");
  }

  const TDateTime now = FClock.Now();
  std::string entry = "\r\n" + FormatShortDateTime(now) + "\t" + classes[0] + "\t(" + names[0] +
                      ") " + E.what() + "\r\n";
  // Printed outermost first and ending with the sender again: Button owned by Form owned by App
  // gives "+- App", "|- Form", "|- Button".
  if (classes.size() > 1) {
    entry += "\t\t\t+- " + classes.back() + "\t(" + names.back() + ")\r\n";
    for (std::size_t i = classes.size() - 1; i-- > 0;) {
      entry += "\t\t\t|- " + classes[i] + "\t(" + names[i] + ")\r\n";
    }
  }

  // Never throws: a log that cannot be written is reported and the program goes on.
  auto report = [&](const char* what) {
    std::fprintf(stderr, "tollywinder: cannot %s the exception log %s: %s\n", what,
                 ExceptLogFile.c_str(), std::strerror(errno));
  };
  std::error_code ec;
  const std::filesystem::path path(ExceptLogFile);
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  // O_EXCL lets the first open succeed only when it creates the file, which decides whether the
  // banner is written.
  bool created = true;
  // Its name is predictable: a link planted there is not followed.
  int fd = ::open(ExceptLogFile.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0644);
  // The log already exists, so it is appended to; O_NONBLOCK keeps the open from waiting when the
  // name is a FIFO with no reader.
  if (fd < 0 && errno == EEXIST) {
    created = false;
    fd = ::open(ExceptLogFile.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  }
  if (fd < 0) {
    report("open");
    return;
  }
  std::string text;
  if (created) {
    text = std::string(kBanner1) + "\r\n" + kBanner2 + "\r\n" + kBanner3 + "\r\n" + "| Created " +
           FormatLongDateTime(now, FNames) + "\r\n" + kBanner1 + "\r\n" + "\r\n";
  }
  text += entry;
  const bool written = WriteAll(fd, text);
  if (!written) report("write");
  if (::close(fd) != 0) report("close");
  // A log we made but could not fill (a full disk) would later be appended to without its
  // banner: remove it, so the next entry starts it anew.
  if (!written && created) ::unlink(ExceptLogFile.c_str());
}

}  // namespace tw
