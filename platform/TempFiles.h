// Temporary files that nobody else can plant or swap: created exclusively
// (O_CREAT|O_EXCL), owner-only, never through a symbolic link.
#pragma once

#include <QString>

// $TMPDIR when set and usable, else /tmp.
QString TempDirectory();

// Creates a new empty file "<dir>/<prefix><hex><extension>" exclusively with
// mode 0600 and returns its path; raises EOSError with the system's text when
// no such file can be made.
QString CreateUniqueTempFile(const QString& prefix, const QString& extension,
                             const QString& directory = TempDirectory());

// The same, but the file stays open: returns its descriptor (read and write,
// close-on-exec; the caller closes it) and sets APath. Work through the
// descriptor rather than the name, so the file cannot be swapped in between.
int OpenUniqueTempFile(const QString& prefix, const QString& extension, QString& APath,
                       const QString& directory = TempDirectory());

// Opens path for writing as a new file (O_CREAT|O_EXCL|O_NOFOLLOW, 0600) and
// returns the descriptor, or -1 with errno set. A file or link already at
// that name makes it fail rather than be followed or reused.
int CreateExclusiveFile(const QString& path, int mode = 0600);

// Deletes the file when it exists; true when it is gone afterwards.
bool DeleteFileIfExists(const QString& path);
