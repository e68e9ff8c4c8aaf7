// The recovery file: the working state of the window (the document, every cell
// text and the profile name in the entry), written a short time after each edit
// so that a crash loses at most the last moments of work.
//
// The file is one line "ZENDRI-RECOVERY {version} {length} {crc32, 8 hex digits}"
// followed by exactly {length} bytes of JSON: {"saved_at": unix seconds,
// "profile_name": text, "record": a profile record with its "sheet_data"}. It is
// written like the profile store (temporary file, flush to disk, one rename); the
// line makes a file that is cut short, altered or from a newer version known as
// such before anything of it is used.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/editor/document.hpp"
#include "app/profiles/validator.hpp"

namespace zendri::editor {

inline constexpr int RECOVERY_FILE_VERSION = 1;
inline constexpr std::string_view RECOVERY_FILE_MAGIC = "ZENDRI-RECOVERY";
inline constexpr std::uintmax_t MAX_RECOVERY_FILE_BYTES = std::uintmax_t{512} << 20;

// A grid row's texts as kept (up to its last written cell); shared and never
// changed once made, so the window can hand them to another thread for nothing.
using SharedRow = std::shared_ptr<const std::vector<std::string>>;

// What is written: a copy of the document and the rows (the note row first; a
// null row is empty).
struct RecoverySnapshot {
  EditorState document;
  std::vector<SharedRow> rows;
  std::string profile_name;
  std::int64_t saved_at = 0;
};

// The file's text.
std::string recovery_file_text(const RecoverySnapshot& snapshot);
// Writes the file durably; throws common::DurableFileError (the old file stays).
void write_recovery_file(const std::filesystem::path& path, const RecoverySnapshot& snapshot);

class RecoveryFileError : public std::runtime_error {
 public:
  RecoveryFileError(const std::string& message, bool newer) : std::runtime_error(message), newer_(newer) {}
  // The file comes from a newer version.
  bool newer() const { return newer_; }

 private:
  bool newer_;
};

struct RecoveredWork {
  profiles::Json record;  // validated as a profile record
  std::string profile_name;
  std::int64_t saved_at = 0;
  // Anything worth offering: a cell text or a setting that is not the default.
  bool has_content = false;
};

// Reads and checks a recovery file's text; throws RecoveryFileError with the
// user's message.
RecoveredWork read_recovery_text(std::string_view text);
RecoveredWork read_recovery_file(const std::filesystem::path& path);

}  // namespace zendri::editor
