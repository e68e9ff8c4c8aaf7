// A fresh folder under the system temporary folder, removed with everything in it
// when the object goes away.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zendri::testing {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

// Whole file as bytes; "" when it cannot be read.
std::string read_file_text(const std::filesystem::path& file);
// Writes the text, creating missing parent folders.
void write_file_text(const std::filesystem::path& file, std::string_view text);

}  // namespace zendri::testing
