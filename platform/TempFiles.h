// Files the wizard makes and removes: temporary files that nobody else can
// plant or swap (created exclusively, owner-only, never through a link), and
// the few questions asked about files. The naming rule is the core's; the
// calls are implemented once per edition. Any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class TFileStream;

// What separates a folder from a name in a path on this edition.
#ifdef _WIN32
inline constexpr char kPathDelimiter = '\\';
#else
inline constexpr char kPathDelimiter = '/';
#endif

// "<dir><delimiter><prefix><number in upper-case hex><extension>", the
// delimiter added only when ADirectory is given and does not end with one.
std::string UniqueTempFileName(const std::string& ADirectory, const std::string& APrefix, std::uint32_t ANumber,
                               const std::string& AExtension);

// The user's temporary folder, without a closing delimiter ($TMPDIR when it is
// a folder, else /tmp; Windows: GetTempPath).
std::string TempDirectory();

// Creates a new empty file named by UniqueTempFileName with a random number,
// exclusively and owner-only, and returns its path. A name that is taken is
// tried again with another number; any other failure raises EOSError with the
// system's text.
std::string CreateUniqueTempFile(const std::string& APrefix, const std::string& AExtension,
                                 const std::string& ADirectory = TempDirectory());
// The same, but the file stays open for reading and writing: work through the
// stream rather than the name, so the file cannot be swapped in between.
std::unique_ptr<TFileStream> CreateUniqueTempStream(const std::string& APrefix, const std::string& AExtension,
                                                    const std::string& ADirectory = TempDirectory());

// Creates a new folder "<dir><delimiter><prefix><number in upper-case hex>"
// for one run's files and returns its path. On Windows only Administrators
// and SYSTEM may write in it and the user may read and run what it holds, so
// nothing the user's own programs write can land beside an elevated run; on
// Linux it is the owner's alone (0700). A taken name is tried again; any other
// failure raises EOSError with the system's text.
std::string CreatePrivateTempFolder(const std::string& APrefix, const std::string& ADirectory = TempDirectory());

// Deletes the file (a link itself, never its target) when it exists; true when
// it is gone afterwards.
bool DeleteFileIfExists(const std::string& APath);

// What became of a file or folder that was to go.
enum class TRemoval { rmGone, rmAtRestart, rmFailed };
// Deletes the file; when the system refuses because the file is in use (a
// running program on Windows), asks it to delete the file at the next restart
// instead. A missing file counts as gone.
TRemoval DeleteFileNowOrAtRestart(const std::string& APath);
// Removes a folder the same way when it is still in use or not yet empty:
// queued after the file that waits for the restart, it is empty by the time
// its turn comes. A missing folder counts as gone.
TRemoval RemoveFolderNowOrAtRestart(const std::string& APath);
// The folder part of a path: everything before its last delimiter (empty
// when there is none).
std::string ExtractFileDir(const std::string& APath);
// Whether APath names an existing regular file (through links).
bool FileExists(const std::string& APath);
// The program's own executable, readable even when its file has since been
// replaced or renamed, as an updater may do.
std::string OwnExecutablePath();
