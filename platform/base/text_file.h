// Windows text-mode files. Logs and tables that the workbench writes in text
// mode must look on disk as they did on Windows: every "\n" that the program
// writes reaches the file as CR LF (so a written "\r\n" becomes CR CR LF),
// and reading in text mode turns each CR LF back into "\n" (a lone CR stays).
// A Ctrl-Z byte is read like any other byte: binary junk inside a log must not
// end the reading early.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

// Opens a translating stdio stream ("r", "w", "a", "r+", "w+", "a+"; a "t" is
// ignored, a "b" is not expected here). fprintf, fputs, fgets, fread, fwrite
// and fclose work on it as on any stream. Null on failure.
std::FILE* openTextModeFile(const std::string& path, const char* mode);

// The same translating stream onto the open descriptor `fd`, which the
// stream takes: closed with it, or at once when no stream can be made (null
// then, with errno set).
std::FILE* openTextModeStream(int fd, const char* mode);

// The bytes that a text-mode write of `text` puts on disk.
std::string toTextModeBytes(std::string_view text);

// The text that a text-mode read of the disk bytes `bytes` gives.
std::string fromTextModeBytes(std::string_view bytes);

}  // namespace platform
