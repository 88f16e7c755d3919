// tollywinder-server: the path-sharing service.
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>

#include "ShareServer.h"

using namespace tw::server;

namespace {

// The running program's path is read through /proc/self/exe. When that link cannot be read, Argv0
// made absolute against the working directory is used instead, so a relative start path still
// gives a folder.
std::string ExecutableDir(const char* Argv0) {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return (ec ? std::filesystem::absolute(Argv0) : self).parent_path().string();
}

// The maps beside the program (the build folder) or, installed, in the shared data folder.
std::string DefaultMaps(const char* Argv0) {
  // Looks first for a map folder beside the executable, then for ../share/tollywinder/map relative
  // to it: /usr/bin gives /usr/share/tollywinder/map after normalising. Filesystem errors go to ec
  // and count as "not a directory".
  const std::filesystem::path dir = ExecutableDir(Argv0);
  std::error_code ec;
  if (std::filesystem::is_directory(dir / "map", ec)) return (dir / "map").string();
  const std::filesystem::path shared = dir / "../share/tollywinder/map";
  if (std::filesystem::is_directory(shared, ec)) return shared.lexically_normal().string();
  return (dir / "map").string();  // named in the error that follows
}

// Milliseconds of wall-clock time since 1970, the unit of the store's ExpiresAt and CreatedAt.
std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

// The command line with the options of --config FILE before the rest (the command line wins).
std::optional<std::vector<std::string>> Arguments(int Argc, char** Argv, std::string& Error) {
  // Options from files are collected in the order their --config options appear, and all other
  // arguments are appended after them. "--port 9 --config a.conf" therefore gives a.conf's options
  // followed by "--port 9".
  std::vector<std::string> given(Argv + 1, Argv + Argc), args, rest;
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (given[i] != "--config") {
      rest.push_back(given[i]);
      continue;
    }
    // A trailing --config with no path fails the whole command line instead of being skipped.
    if (i + 1 >= given.size()) {
      Error = "--config needs a value";
      return std::nullopt;
    }
    const std::string path = given[++i];
    std::ifstream in(path, std::ios::binary);
    // The buffer holds kMaxConfigBytes + 1 bytes, so a file over the limit still reaches
    // ParseConfig longer than the limit. gcount then trims the buffer to what was read.
    std::string text(kMaxConfigBytes + 1, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(std::size_t(in.gcount()));
    // Reaching the end of file sets failbit together with eofbit, so only a failure without eof
    // counts as an error, as with a file that cannot be opened.
    if (!in && !in.eof()) {
      Error = "the configuration " + path + " cannot be read";
      return std::nullopt;
    }
    const auto fromFile = ParseConfig(text, Error);
    if (!fromFile) {
      Error = path + ": " + Error;
      return std::nullopt;
    }
    args.insert(args.end(), fromFile->begin(), fromFile->end());
  }
  args.insert(args.end(), rest.begin(), rest.end());
  return args;
}

int main(int Argc, char** Argv) {
  std::string error;
  const auto args = Arguments(Argc, Argv, error);
  // When Arguments fails, ParseServerArgs is skipped and error keeps the configuration message.
  // Exit code 2 marks bad usage, apart from the 1 used for runtime failures.
  const auto options = args ? ParseServerArgs(*args, error) : std::nullopt;
  if (!options) {
    std::cerr << "tollywinder-server: " << error << "\n\n" << ServerUsage();
    return 2;
  }
  if (options->Help) {
    std::cout << ServerUsage();
    return 0;
  }
  if (options->Version) {
    std::cout << "tollywinder-server " << TW_VERSION << "\n";
    return 0;
  }
  // MigrateOnly and Check use one connection, report the schema against the newest migration, and
  // exit with 1 while migrations are pending, so a script can test for it.
  if (options->MigrateOnly || options->Check) {
    try {
      const auto store = OpenStore(options->Database, 1, options->DbSeconds);
      if (options->MigrateOnly) store->Migrate();
      const int now = store->SchemaVersion(), newest = Migrations().back().Version;
      std::cout << "tollywinder-server: schema " << now << " of " << newest
                << (now < newest ? " (migrations pending)" : " (up to date)") << "\n";
      return now < newest ? 1 : 0;
    } catch (const std::exception& e) {
      std::cerr << "tollywinder-server: " << e.what() << "\n";
      return 1;
    }
  }
  // SIGINT and SIGTERM are waited for by one thread of ours, not delivered at random points.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Threads started afterwards inherit this mask, so only the sigwait below receives the two
  // signals. With SIGPIPE ignored, writing to a closed connection returns an error instead of
  // ending the process.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);
  // Every connection is a descriptor: take all the system allows this process.
  rlimit files{};
  // The soft descriptor limit is raised to the hard one. A failed setrlimit is not fatal; the
  // getrlimit after it reads whatever limit applies, for the startup line.
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  getrlimit(RLIMIT_NOFILE, &files);

  try {
    const std::string maps = options->Maps.empty() ? DefaultMaps(Argv[0]) : options->Maps;
    const TContent content = LoadContent(maps);
    const auto store =
        OpenStore(options->Database, options->Threads, options->DbSeconds, options->KeepBest);
    store->Migrate();
    std::mutex logMutex;
    const auto log = [&logMutex](const std::string& Line) {
      // Lines from several threads are written whole under one mutex, and endl flushes each one at
      // once.
      const std::lock_guard lock(logMutex);
      std::cout << Line << std::endl;
    };
    // store, content and log are declared before server, so they are destroyed after it.
    TShareServer server(*options, {*store, content, NowMs, log});
    const int port = server.Bind();
    std::cout << "tollywinder-server: listening on " << options->Bind << ":" << port
              << ", database "
              << (options->Database.find("://") == std::string::npos ? options->Database
                                                                     : std::string("PostgreSQL"))
              << ", schema " << store->SchemaVersion() << ", " << files.rlim_cur << " descriptors"
              << std::endl;
    // The waiter holds server and stopSignals by reference, so it must be joined before they leave
    // this scope.
    std::thread waiter([&] {
      int signal = 0;
      sigwait(&stopSignals, &signal);
      std::cout << "tollywinder-server: stopping (signal " << signal << ")" << std::endl;
      server.Stop();
    });
    server.Run();
    // Run ends on a signal or when the socket failed; the waiter must end either way.
    pthread_kill(waiter.native_handle(), SIGTERM);
    waiter.join();
    std::cout << "tollywinder-server: stopped" << std::endl;
  } catch (const std::exception& e) {
    std::cerr << "tollywinder-server: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
