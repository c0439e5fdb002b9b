#include "platform/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/FileStream.h"
#include "platform/posix/FileDescriptor.h"
#include "platform/posix/PosixProcess.h"

extern char** environ;

namespace {

// The first executable regular file of that name in a folder of $PATH; empty
// entries (the current folder) are skipped, so nothing runs from wherever we stand.
std::string FindInPath(const std::string& AName) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "";
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (folder.empty()) continue;
    std::string candidate = std::string(folder) + "/" + AName;
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return {};
}

// The argument vector in the form exec wants, built before any fork: a child of
// a threaded process may not allocate.
class TNativeArgv {
 public:
  explicit TNativeArgv(const std::vector<std::string>& args) : FStorage(args) {
    for (std::string& a : FStorage) FPointers.push_back(a.data());
    FPointers.push_back(nullptr);
  }
  char* const* Data() const { return FPointers.data(); }
  const char* Program() const { return FPointers.front(); }

 private:
  std::vector<std::string> FStorage;
  std::vector<char*> FPointers;
};

// Signals that a library of ours may ignore or handle; an ignored one would
// stay ignored in the program we start.
constexpr int kResetSignals[] = {SIGPIPE, SIGCHLD, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM};

class TSpawnSetup {
 public:
  TSpawnSetup() {
    posix_spawn_file_actions_init(&FActions);
    posix_spawnattr_init(&FAttr);
  }
  ~TSpawnSetup() {
    posix_spawn_file_actions_destroy(&FActions);
    posix_spawnattr_destroy(&FAttr);
  }
  TSpawnSetup(const TSpawnSetup&) = delete;
  TSpawnSetup& operator=(const TSpawnSetup&) = delete;
  posix_spawn_file_actions_t FActions;
  posix_spawnattr_t FAttr;
};

int Spawn(const TNativeArgv& args, pid_t& pid) {
  TSpawnSetup setup;
  int rc = posix_spawn_file_actions_addopen(&setup.FActions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(&setup.FActions, STDERR_FILENO + 1);
  sigset_t empty, defaults;
  sigemptyset(&empty);
  sigemptyset(&defaults);
  for (int sig : kResetSignals) sigaddset(&defaults, sig);
  if (rc == 0) rc = posix_spawnattr_setsigmask(&setup.FAttr, &empty);
  if (rc == 0) rc = posix_spawnattr_setsigdefault(&setup.FAttr, &defaults);
  if (rc == 0) rc = posix_spawnattr_setflags(&setup.FAttr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  if (rc != 0) return rc;
  // posix_spawnp searches PATH only for a bare name; a path is taken as it is.
  return posix_spawnp(&pid, args.Program(), &setup.FActions, &setup.FAttr, args.Data(), environ);
}

// In a forked child: only async-signal-safe calls from here to exec.
void PrepareChild(int devNull, int maxFd) {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  for (int sig : kResetSignals) sigaction(sig, &dfl, nullptr);
  if (devNull == STDIN_FILENO) {
    fcntl(STDIN_FILENO, F_SETFD, 0);
  } else {
    dup2(devNull, STDIN_FILENO);
  }
  if (close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
    for (int fd = STDERR_FILENO + 1; fd < maxFd; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  sigset_t empty;
  sigemptyset(&empty);
  sigprocmask(SIG_SETMASK, &empty, nullptr);
}

[[noreturn]] void ReportExecFailure(int reportFd) {
  const int error = errno;
  ssize_t n;
  do {
    n = write(reportFd, &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  _exit(127);
}

// The child's exec error, or 0 when the pipe closed on a successful exec.
int ReadExecError(int reportFd) {
  int error = 0;
  ssize_t n;
  do {
    n = read(reportFd, &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(sizeof error) ? error : 0;
}

pid_t WaitFor(pid_t pid, int& status) {
  pid_t r;
  do {
    r = waitpid(pid, &status, 0);
  } while (r < 0 && errno == EINTR);
  return r;
}

int MaxDescriptor() {
  const long max = sysconf(_SC_OPEN_MAX);
  return max > 0 && max < 65536 ? static_cast<int>(max) : 65536;
}

// Blocks every signal for the fork, so no handler of ours runs in the child
// before it has reset them.
class TSignalsBlocked {
 public:
  TSignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &FOld);
  }
  ~TSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &FOld, nullptr); }
  TSignalsBlocked(const TSignalsBlocked&) = delete;
  TSignalsBlocked& operator=(const TSignalsBlocked&) = delete;

 private:
  sigset_t FOld;
};

// What a forked child needs, opened before the fork: stdin's replacement and
// a pipe on which a failed exec reports its errno (end of file: it ran).
struct TForkPrep {
  TFileDescriptor DevNull;
  TFileDescriptor ReportRead, ReportWrite;
  int Error = 0;
  TForkPrep() {
    DevNull.Reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    int fds[2];
    if (DevNull.Get() < 0 || pipe2(fds, O_CLOEXEC) != 0) {
      Error = errno;
      return;
    }
    ReportRead.Reset(fds[0]);
    ReportWrite.Reset(fds[1]);
  }
};

int StartFromDescriptor(const TNativeArgv& args, int execFd, pid_t& pid) {
  TForkPrep prep;
  if (prep.Error) return prep.Error;
  const int maxFd = MaxDescriptor();
  int forkError = 0;
  {
    TSignalsBlocked blocked;
    pid = fork();
    if (pid == 0) {
      PrepareChild(prep.DevNull.Get(), maxFd);
      // The exec descriptor is close-on-exec as well: a binary runs from it
      // without needing it open afterwards.
      fexecve(execFd, args.Data(), environ);
      ReportExecFailure(prep.ReportWrite.Get());
    }
    forkError = errno;
  }
  if (pid < 0) return forkError;
  prep.ReportWrite.Close();
  const int execError = ReadExecError(prep.ReportRead.Get());
  if (execError != 0) {
    int status;
    WaitFor(pid, status);
  }
  return execError;
}

}  // namespace

TProcessResult SpawnHiddenAndWait(const std::vector<std::string>& argv, int execFd) {
  TProcessResult result;
  if (argv.empty()) {
    result.StartError = EINVAL;
    return result;
  }
  const TNativeArgv args(argv);
  pid_t pid = -1;
  const int error = execFd >= 0 ? StartFromDescriptor(args, execFd, pid) : Spawn(args, pid);
  if (error != 0) {
    result.StartError = error;
    return result;
  }
  result.Started = true;
  int status = 0;
  if (WaitFor(pid, status) != pid) {
    result.WaitError = errno;
    return result;
  }
  if (WIFEXITED(status)) {
    result.ExitCodeRead = true;
    result.ExitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    // A killed program has ended all the same; the code tells how, as shells do.
    result.ExitCodeRead = true;
    result.ExitCode = 128 + WTERMSIG(status);
  }
  return result;
}

bool SpawnDetached(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  const std::string path = argv.front().find('/') == std::string::npos ? FindInPath(argv.front()) : argv.front();
  if (path.empty()) return false;
  const TNativeArgv args(argv);

  TForkPrep prep;
  if (prep.Error) return false;
  const int maxFd = MaxDescriptor();
  pid_t pid;
  {
    TSignalsBlocked blocked;
    pid = fork();
    if (pid == 0) {
      // The middle process leaves at once, so the program is nobody's child
      // here: it outlives us and never lingers as our zombie.
      PrepareChild(prep.DevNull.Get(), maxFd);
      setsid();
      const pid_t grandchild = _Fork();
      if (grandchild < 0) ReportExecFailure(prep.ReportWrite.Get());
      if (grandchild > 0) _exit(0);
      execve(path.c_str(), args.Data(), environ);
      ReportExecFailure(prep.ReportWrite.Get());
    }
  }
  if (pid < 0) return false;
  prep.ReportWrite.Close();
  int status;
  WaitFor(pid, status);
  return ReadExecError(prep.ReportRead.Get()) == 0;
}

TProcessResult RunHiddenAndWait(const std::string& ACommandLine, const TFileStream* AExecuteFrom) {
  return SpawnHiddenAndWait(SplitCommandLine(ACommandLine),
                            AExecuteFrom ? static_cast<int>(AExecuteFrom->NativeHandle()) : -1);
}

bool RunProgram(const std::string& ACommandLine) { return SpawnDetached(SplitCommandLine(ACommandLine)); }
