/*
 * These tests cover TGlobals, which reads the [general] section of app.ini when constructed and
 * writes it back when destroyed. They also cover its exception handling, which shows coded
 * messages in a dialog and appends every exception to a dated log. Make gives each TGlobals one
 * shared stepping clock with its call count reset, so log times and dated file names are the same
 * in every test. Failures are forced with POSIX means: pipes, device nodes, symlinks, read-only
 * modes and a file-size limit. Two tests run their failing part in a forked child through
 * EXPECT_EXIT.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Fakes.h"
#include "TestUtil.h"
#include "settings/Globals.h"
#include "settings/ProfileFile.h"
#include "support/Errors.h"

using namespace tw;
using tw::test::TempDir;

namespace {

// These day and month names are what the log banner uses when it spells out the creation date.
TDateNames English() {
  return {{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
          {"January", "February", "March", "April", "May", "June", "July", "August", "September",
           "October", "November", "December"}};
}

// The clock is static so the reference passed to TGlobals stays valid for the object's whole life.
// Resetting Calls makes every Make start at the same time, which is why the exception log's name
// is fixed.
std::unique_ptr<TGlobals> Make(const TempDir& d) {
  static test::SteppingClock clock;
  clock.Calls = 0;
  return std::make_unique<TGlobals>(d.Dir(), clock, English());
}

// With no app.ini, the constructor writes one at once with empty or zero values, CRLF line ends
// and skin Blue. These first-start values differ from the defaults used when an existing file
// lacks keys, which the next test shows.
TEST(Settings, FirstStartWritesTheFileAtOnce) {
  TempDir d;
  {
    auto g = Make(d);
    EXPECT_EQ(test::ReadText(d.File("app.ini")),
              "[general]\r\nlast_victory=0\r\nMidiDevice=\r\nWavDevice=\r\nMidiVolume=0\r\n"
              "WavVolume=0\r\nNick=\r\nEmail=\r\nSkinName=Blue\r\n");
    EXPECT_EQ(g->MidiVolume, 0);
    EXPECT_EQ(g->SkinName, "Blue");
    EXPECT_EQ(g->IniFileName, d.Dir() + "app.ini");
    EXPECT_EQ(g->ExceptLogFile, d.Dir() + "Except_2009_03_07.log");
    g->Nick = "player one";
    g->MidiVolume = -7;
  }
  // Freed: written back, in the same order.
  EXPECT_EQ(test::ReadText(d.File("app.ini")),
            "[general]\r\nlast_victory=0\r\nMidiDevice=\r\nWavDevice=\r\nMidiVolume=-7\r\n"
            "WavVolume=0\r\nNick=player one\r\nEmail=\r\nSkinName=Blue\r\n");
}

// Each case writes [general] plus Body and checks what the constructor read. Missing, empty or
// invalid values fall back to the defaults: -1 volumes, "SW Synth", "Wave" and skin Blue. Hex
// integers in the 0x and $ forms are accepted, and quotes and padding around texts are stripped.
TEST(Settings, ReadingWithDefaults) {
  const struct {
    const char* Name;
    const char* Body;  // lines of section [general]
    std::int32_t LastVictory, MidiVolume, WavVolume;
    const char *MidiDevice, *Nick, *Email, *Skin;
  } cases[] = {
      {"no keys", "", 0, -1, -1, "SW Synth", "quentavox", kDefaultEmail, "Blue"},
      {"some keys", "Nick=ann\r\nWavVolume=300\r\n", 0, -1, 300, "SW Synth", "ann", kDefaultEmail,
       "Blue"},
      {"empty and hex integers", "MidiVolume=\r\nWavVolume=0x10\r\nlast_victory=$2\r\n", 2, -1, 16,
       "SW Synth", "quentavox", kDefaultEmail, "Blue"},
      {"invalid integer", "last_victory=abc\r\nMidiVolume=12x\r\n", 0, -1, -1, "SW Synth",
       "quentavox", kDefaultEmail, "Blue"},
      {"quoted and padded texts", "MidiDevice=  \"My Synth\" \r\nEmail='a@b.cd'\r\n", 0, -1, -1,
       "My Synth", "quentavox", "a@b.cd", "Blue"},
      // A name the window's skin table does not hold is kept (the window shows its default).
      {"skin lower case", "SkinName=blue\r\n", 0, -1, -1, "SW Synth", "quentavox", kDefaultEmail,
       "blue"},
      {"unknown skin", "SkinName=Green\r\n", 0, -1, -1, "SW Synth", "quentavox", kDefaultEmail,
       "Green"},
      {"known skin", "SkinName=Xmas2008Blue\r\n", 0, -1, -1, "SW Synth", "quentavox", kDefaultEmail,
       "Xmas2008Blue"},
      {"empty skin", "SkinName=\r\n", 0, -1, -1, "SW Synth", "quentavox", kDefaultEmail, "Blue"},
  };
  // Each case gets a fresh folder, so no case sees another case's saved file.
  for (const auto& c : cases) {
    TempDir d;
    d.Write("app.ini", std::string("[general]\r\n") + c.Body);
    auto g = Make(d);
    EXPECT_EQ(g->LastVictory, c.LastVictory) << c.Name;
    EXPECT_EQ(g->MidiVolume, c.MidiVolume) << c.Name;
    EXPECT_EQ(g->WavVolume, c.WavVolume) << c.Name;
    EXPECT_EQ(g->MidiDevice, c.MidiDevice) << c.Name;
    EXPECT_EQ(g->WavDevice, "Wave") << c.Name;
    EXPECT_EQ(g->Nick, c.Nick) << c.Name;
    EXPECT_EQ(g->Email, c.Email) << c.Name;
    EXPECT_EQ(g->SkinName, c.Skin) << c.Name;
  }
}

// Saving keeps other sections, comments and present keys where they were. It appends the missing
// keys with their defaults at the end of [general], in table order.
TEST(Settings, SaveKeepsOtherLinesAndAddsMissingKeys) {
  TempDir d;
  d.Write("app.ini", "[mixer]\r\nline=3\r\n[general]\r\nNick=ann\r\n; note\r\n");
  // The reset destroys the TGlobals at once, and its destructor performs the save.
  Make(d).reset();
  EXPECT_EQ(test::ReadText(d.File("app.ini")),
            "[mixer]\r\nline=3\r\n[general]\r\nNick=ann\r\n; note\r\nlast_victory=0\r\n"
            "MidiDevice=SW Synth\r\nWavDevice=Wave\r\nMidiVolume=-1\r\nWavVolume=-1\r\n"
            "Email=" +
                std::string(kDefaultEmail) + "\r\nSkinName=Blue\r\n");
}

// On a first start the file must be written in the constructor, so a folder that does not exist
// makes construction throw, naming the path.
TEST(Settings, UnwritableFolderIsReportedNotSilent) {
  try {
    test::SteppingClock clock;
    TGlobals g("/nonexistent-tollywinder/", clock, English());
    FAIL() << "a first start must fail when app.ini cannot be written";
  } catch (const EProjectError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Unable to write to /nonexistent-tollywinder/app.ini", 0),
              0u)
        << e.what();
  }
  // At exit a failed save reaches OnSaveError, and the old file stays whole.
  TempDir d;
  // Pointing IniFileName into a folder that does not exist makes the save in the destructor fail,
  // and the message reaches OnSaveError.
  auto g = Make(d);
  std::string reported;
  g->OnSaveError = [&](const std::string& m) { reported = m; };
  g->IniFileName = d.File("no-such-folder/app.ini");
  g.reset();
  EXPECT_NE(reported.find("Unable to write to"), std::string::npos);
}

// Here app.ini is a symlink to a pipe, a folder or a device node. Construction must throw, and
// stat through the link must show that the target did not become a regular file.
TEST(Settings, ASettingsFileThatIsNoRegularFileIsRefusedAndLeftAlone) {
  TempDir d;
  ASSERT_EQ(::mkfifo(d.File("pipe").c_str(), 0644), 0);
  std::filesystem::create_directory(d.File("folder"));
  std::vector<std::string> targets = {"pipe", "folder"};
  // A device node, where this user may make one.
  if (::mknod(d.File("device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    targets.push_back("device");
  } else {
    std::printf("note: no device node here (%s); checked a pipe and a folder\n",
                std::strerror(errno));
  }
  for (const std::string& target : targets) {
    std::filesystem::remove(d.File("app.ini"));
    std::filesystem::create_symlink(d.File(target), d.File("app.ini"));
    try {
      Make(d);
      ADD_FAILURE() << target;
    } catch (const EProjectError& e) {
      EXPECT_EQ(std::string(e.what()),
                "The settings file " + d.File("app.ini") + " is not a regular file.");
    }
    struct stat st {};
    ASSERT_EQ(::stat(d.File(target).c_str(), &st), 0);
    EXPECT_FALSE(S_ISREG(st.st_mode)) << target << " must not become a file";
  }
}

// For a read-only app.ini, SaveProblem reports the fault at start. The save at exit passes the
// same text to OnSaveError, and the file keeps its old text although Nick changed.
TEST(Settings, AReadOnlySettingsFileIsToldAtStartAndKept) {
  TempDir d;
  const std::string text = "[general]\r\nNick=ann\r\n";
  d.Write("app.ini", text);
  ::chmod(d.File("app.ini").c_str(), 0444);
  auto g = Make(d);
  EXPECT_EQ(g->SaveProblem(),
            "Unable to write to " + d.File("app.ini") + " (the file is read-only)");
  std::string reported;
  g->OnSaveError = [&](const std::string& m) { reported = m; };
  g->Nick = "zed";
  g.reset();
  EXPECT_EQ(reported, "Unable to write to " + d.File("app.ini") + " (the file is read-only)");
  EXPECT_EQ(test::ReadText(d.File("app.ini")), text);
}

// The folder of the program read-only while app.ini exists: found out at start. Run as an
// ordinary user (the super-user may write anywhere), in a child process.
TEST(Settings, AReadOnlyFolderIsFoundAtStart) {
  // Forked, not run again from the start: the child works in this test's folder and, leaving
  // through _Exit, would leave a folder of its own behind.
  GTEST_FLAG_SET(death_test_style, "fast");
  // app.ini itself is writable, but the folder is set to 0555. The expected message says a
  // temporary file cannot be created, so the save writes through a temporary file in the folder,
  // and the fault is found at start.
  TempDir d;
  d.Write("app.ini", "[general]\r\nNick=ann\r\n");
  ::chmod(d.File("app.ini").c_str(), 0666);
  ::chmod(d.Dir().c_str(), 0555);
  // A child running as the super-user first drops to an unprivileged group and user, exiting with
  // 3 if it cannot. Exit code 0 means SaveProblem named the temporary file.
  EXPECT_EXIT(
      {
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(3);
        test::SteppingClock clock;
        TGlobals g(d.Dir(), clock, English());
        const bool told =
            g.SaveProblem().find("cannot create a temporary file") != std::string::npos;
        g.OnSaveError = [](const std::string&) {};
        std::_Exit(told ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  ::chmod(d.Dir().c_str(), 0700);
}

// Leftovers named ".app.ini." plus a six-character suffix are removed at start. A longer suffix
// and the same suffix on another file's name are left alone.
TEST(Settings, StaleTemporaryFilesOfASaveAreRemoved) {
  TempDir d;
  d.Write("app.ini", "[general]\r\n");
  d.Write(".app.ini.Ab12Cd", "half a save");
  d.Write(".app.ini.longer1", "not ours");
  d.Write(".other.ini.Ab12Cd", "not ours");
  Make(d).reset();
  EXPECT_FALSE(std::filesystem::exists(d.File(".app.ini.Ab12Cd")));
  EXPECT_TRUE(std::filesystem::exists(d.File(".app.ini.longer1")));
  EXPECT_TRUE(std::filesystem::exists(d.File(".other.ini.Ab12Cd")));
}

// Unquoted padding and quotes are stripped when read, yet these values come back unchanged. The
// save therefore writes them in a form that reads back as they were.
TEST(Settings, ValuesSurviveRoundTripsAndAFileTooLargeToReadIsNeverWritten) {
  TempDir d;
  {
    auto g = Make(d);
    g->Nick = "  spaced  ";
    g->Email = "\"quoted\"";
  }
  {
    auto g = Make(d);
    EXPECT_EQ(g->Nick, "  spaced  ");
    EXPECT_EQ(g->Email, "\"quoted\"");
  }
  // A file just under the reader's limit: a long nick would push it over, so nothing is written.
  const std::string big = "[general]\r\n;" + std::string(kMaxProfileBytes - 100, 'x') + "\r\n";
  // The file sits 100 bytes under kMaxProfileBytes. A 200-character nick would push it over, so
  // the save is refused through OnSaveError and the file stays as it was.
  d.Write("app.ini", big);
  auto g = Make(d);
  std::string reported;
  g->OnSaveError = [&](const std::string& m) { reported = m; };
  g->Nick = std::string(200, 'n');
  g.reset();
  EXPECT_NE(reported.find("more than the game reads"), std::string::npos) << reported;
  EXPECT_EQ(test::ReadText(d.File("app.ini")), big);
  // Over the limit, the start says so.
  d.Write("app.ini", big + std::string(200, ';'));
  // The file is now over the limit, so construction throws an "is too large" error.
  try {
    Make(d);
    ADD_FAILURE();
  } catch (const EProjectError& e) {
    EXPECT_NE(std::string(e.what()).find("is too large"), std::string::npos) << e.what();
  }
}

// The window reads and writes settings by their keys in the file's table.
TEST(Settings, EachKeyIsReadAndWrittenByItsName) {
  // Get and Set work by key name. Names are case-sensitive, so "nick" is refused, and integer keys
  // accept hex but keep the number, so "0x2" reads back as "2". A non-number for an integer key,
  // or an unknown key, makes Set return false and leaves Get unchanged.
  TempDir d;
  {
    auto g = Make(d);
    const struct {
      const char* Key;
      std::string Value, Read;  // Read: what Get gives after Set (empty: Set refuses it)
    } cases[] = {
        {"Nick", "Ann Lee", "Ann Lee"}, {"Email", "a@b.cd", "a@b.cd"},
        {"SkinName", "Black", "Black"}, {"MidiVolume", "-7", "-7"},
        {"last_victory", "0x2", "2"},   {"WavVolume", "loud", ""},
        {"nick", "lower case", ""},     {"NoSuchKey", "1", ""},
    };
    for (const auto& c : cases) {
      const std::string before = g->Get(c.Key);
      EXPECT_EQ(g->Set(c.Key, c.Value), !c.Read.empty()) << c.Key;
      EXPECT_EQ(g->Get(c.Key), c.Read.empty() ? before : c.Read) << c.Key;
    }
    EXPECT_EQ(g->Nick, "Ann Lee");
    EXPECT_EQ(g->MidiVolume, -7);
  }
  // The saved text shows the integer written back in decimal, not in the hex form it was set with.
  const std::string saved = test::ReadText(d.File("app.ini"));
  EXPECT_NE(saved.find("\r\nNick=Ann Lee\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\r\nlast_victory=2\r\n"), std::string::npos) << saved;
}

// DatedFileName puts the clock's date, as underscore-joined digits, before the first dot, so
// "a.b.c" keeps ".b.c" after the date.
TEST(Settings, DatedNamesUseDigitsOnly) {
  TempDir d;
  const TFixedClock clock({2026, 12, 1, 23, 59, 0, 2});
  auto g = std::make_unique<TGlobals>(d.Dir(), clock, English());
  EXPECT_EQ(g->DatedFileName("Except.log"), d.Dir() + "Except_2026_12_01.log");
  EXPECT_EQ(g->DatedFileName("a.b.c"), d.Dir() + "a_2026_12_01.b.c");
}

// AppException splits off a leading code before the first bar, accepting leading spaces. A numeric
// code shows the rest as a warning; zero gives OK alone, and any other code adds Help and becomes
// the help context. The code is taken modulo 65536, so 70000 gives 4464 and -1 gives 65535. A
// nonzero HelpContext on the exception wins over the code. A non-numeric code, an empty code or no
// bar shows no dialog.
TEST(Exceptions, CodeConvention) {
  const struct {
    const char* Message;
    int HelpContext;  // of the exception
    bool Shown;
    const char* Text;
    unsigned Buttons;
    int Help;
  } cases[] = {
      {"11000|Cannot reach the server", 0, true, "Cannot reach the server", mbOK | mbHelp, 11000},
      {"abc|letters", 0, false, "", 0, 0},
      {"0|zero", 0, true, "zero", mbOK, 0},
      {"70000|wrapped", 0, true, "wrapped", mbOK | mbHelp, 4464},
      {"7|own context", 5, true, "own context", mbOK | mbHelp, 5},
      {"|empty code", 0, false, "", 0, 0},
      {"no code at all", 0, false, "", 0, 0},
      {" -1|two|bars\nand a line", 0, true, "two|bars\nand a line", mbOK | mbHelp, 65535},
  };
  for (const auto& c : cases) {
    TempDir d;
    auto g = Make(d);
    test::FakeDialogs dialogs;
    g->Dialogs = &dialogs;
    // Each case gets its own folder and TGlobals, so every log read below holds only that case's
    // message.
    g->AppException(nullptr, EProjectError(c.Message, c.HelpContext));
    ASSERT_EQ(dialogs.Shows.size(), c.Shown ? 1u : 0u) << c.Message;
    if (c.Shown) {
      EXPECT_EQ(dialogs.Shows[0].Text, c.Text);
      EXPECT_EQ(dialogs.Shows[0].Type, TMsgDlgType::mtWarning);
      EXPECT_EQ(dialogs.Shows[0].Buttons, c.Buttons) << c.Message;
      EXPECT_EQ(dialogs.Shows[0].Help, c.Help) << c.Message;
    }
    // Logged whole, shown or not.
    EXPECT_NE(test::ReadText(g->ExceptLogFile).find(c.Message), std::string::npos) << c.Message;
  }
}

// The log's missing folders are created. A new log starts with a banner whose date uses the names
// from English(). Each entry holds date, time, class, name in brackets and the message. A sender
// without an owner is followed by a blank line, while a sender with owners lists them from the
// root down, marking the root "+-" and the others "|-".
TEST(Exceptions, GoldenLog) {
  TempDir d;
  auto g = Make(d);
  g->ExceptLogFile = d.File("logs/day/Except_2009_03_07.log");  // its folders do not exist yet
  const TComponent app("TApplication", "");
  const TComponent window("T_frm_main", "_frm_main", &app);
  const TComponent button("TdxBarButton", "dxSave", &window);
  g->LogException(&app, std::runtime_error("first"));
  g->LogException(&button, std::runtime_error("12000|second\r\nline"));
  EXPECT_EQ(test::ReadText(g->ExceptLogFile),
            "+-------------------------------------------------------+\r\n"
            "|         Quentavox Application Exception Log            |\r\n"
            "|         Tollywinder - windows application              |\r\n"
            "| Created Sat 07 March 2009 09:06\r\n"
            "+-------------------------------------------------------+\r\n"
            "\r\n"
            "\r\n"
            "07/03/2009 09:06\tTApplication\t() first\r\n"
            "\r\n"
            "07/03/2009 09:07\tTdxBarButton\t(dxSave) 12000|second\r\nline\r\n"
            "\t\t\t+- TApplication\t()\r\n"
            "\t\t\t|- T_frm_main\t(_frm_main)\r\n"
            "\t\t\t|- TdxBarButton\t(dxSave)\r\n");
}

// A null sender logs N/A, and an object that is not a TComponent logs "Not Component". A component
// without an owner gets no owner chain.
TEST(Exceptions, SenderCases) {
  TempDir d;
  auto g = Make(d);
  const TObject notComponent("TStringList");
  const TComponent alone("TTimer", "");
  const TComponent app("TApplication", "");
  const TComponent window("T_frm_main", "_frm_main", &app);
  g->LogException(nullptr, std::runtime_error("a"));
  g->LogException(&notComponent, std::runtime_error("b"));
  g->LogException(&alone, std::runtime_error("c"));
  g->LogException(&window, std::runtime_error("d"));
  const std::string log = test::ReadText(g->ExceptLogFile);
  EXPECT_NE(log.find("\tN/A\t(N/A) a\r\n\r\n"), std::string::npos);
  EXPECT_NE(log.find("\tNot Component\t(Not Component) b\r\n\r\n"), std::string::npos);
  EXPECT_NE(log.find("\tTTimer\t() c\r\n\r\n"), std::string::npos);
  EXPECT_NE(log.find("\tT_frm_main\t(_frm_main) d\r\n\t\t\t+- TApplication\t()\r\n"
                     "\t\t\t|- T_frm_main\t(_frm_main)\r\n"),
            std::string::npos);
}

// With the log's parent a regular file, opening fails with "Not a directory". AppException does
// not throw, and writes one line to standard error instead.
TEST(Exceptions, AnUnwritableLogIsReportedAndPlayGoesOn) {
  TempDir d;
  auto g = Make(d);
  d.Write("blocker", "a file where the log's folder should be");
  g->ExceptLogFile = d.File("blocker/Except.log");
  testing::internal::CaptureStderr();
  EXPECT_NO_THROW(g->AppException(nullptr, std::runtime_error("lost")));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "tollywinder: cannot open the exception log " + d.File("blocker/Except.log") +
                     ": Not a directory\n");
}

// Files of this process may grow to Bytes at most: a write past that fails as on a full disk.
void LimitFileSize(rlim_t Bytes) {
  // SIGXFSZ is ignored so that a write past the limit fails with an error instead of ending the
  // process.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = Bytes;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

// A symlink planted where the log goes makes the open fail, so the log is opened without following
// links and the link's target keeps its text.
TEST(Exceptions, TheLogFollowsNoLinkAndIsNeverLeftWithoutItsBanner) {
  TempDir d;
  auto g = Make(d);
  d.Write("victim", "precious");
  std::filesystem::create_symlink(d.File("victim"), g->ExceptLogFile);
  testing::internal::CaptureStderr();
  g->AppException(nullptr, std::runtime_error("planted"));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot open the exception log"),
            std::string::npos);
  EXPECT_EQ(test::ReadText(d.File("victim")), "precious");

  // A disk that is full after a few bytes: no log is left, so the next one starts with its banner.
  std::filesystem::remove(g->ExceptLogFile);
  // Forked, not run again from the start: the child works in this test's folder and, leaving
  // through _Exit, would leave a folder of its own behind.
  GTEST_FLAG_SET(death_test_style, "fast");
  // In the child, files are capped at 16 bytes, so the banner cannot be written whole. The child
  // exits with 0 only if no log file was left behind.
  EXPECT_EXIT(
      {
        LimitFileSize(16);
        g->AppException(nullptr, std::runtime_error("no room"));
        std::_Exit(std::filesystem::exists(g->ExceptLogFile) ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");  // its standard error is capped at 16 bytes too
}

// While the destructor saves to a missing folder, OnSaveError tries to log an exception. No log
// file appears, so logging is off once destruction has begun.
TEST(Exceptions, NothingIsLoggedOnceTheSettingsAreGoing) {
  TempDir d;
  std::string logFile;
  {
    auto g = Make(d);
    logFile = g->ExceptLogFile;
    g->OnSaveError = [&](const std::string&) { g->LogException(nullptr, std::runtime_error("x")); };
    g->IniFileName = d.File("missing/app.ini");
  }
  EXPECT_FALSE(std::filesystem::exists(logFile));
}

}  // namespace
