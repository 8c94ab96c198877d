// Byte-exact text files: 8-bit lines, CR LF written, LF or CR LF read, and
// writes that never truncate the target on failure (temporary file, flush,
// rename over the target).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/support/status.h"

namespace flowtile::support {

// Writes `lines`, each followed by CR LF (or LF when crlf is false), to a
// temporary file beside `path` and renames it over `path`. On failure the
// target is left as it was, the temporary file removed, and the failure names
// `path` and why (the system's words). A symbolic link is written through to
// its target; an existing file keeps its mode and (where permitted) its owner;
// temporary files of an earlier save of the same file whose process is gone
// are removed first.
support::Status writeTextFileAtomic(const std::string& path, const std::vector<std::string>& lines,
                                    bool crlf = true);

// Writes raw bytes the same way.
support::Status writeFileAtomic(const std::string& path, const std::string& bytes);

// The file's bytes, at most `limit` of them (the rest is not read). A failure
// when it cannot be opened or read (a folder cannot be read): it names `path`
// and why, and errno still tells why.
support::Expected<std::string> readFileBytes(const std::string& path,
                                             std::size_t limit = static_cast<std::size_t>(-1));

// Splits bytes into lines at LF, dropping the CRs before it (CR LF, and the
// CR CR LF of a text-mode copy of a CR LF file); a last line without an LF
// loses the CRs closing it too; no empty entry after a final line end.
std::vector<std::string> splitLines(const std::string& bytes);

bool fileExists(const std::string& path);
bool folderExists(const std::string& path);

}  // namespace flowtile::support
