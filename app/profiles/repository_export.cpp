// Exporting one profile to a file of its own, and the file name it is offered
// under.
#include "app/common/durable_file.hpp"
#include "app/common/local_time.hpp"
#include "app/profiles/repository_files.hpp"

namespace zendri::profiles {

namespace fs = std::filesystem;

std::string _sanitize_profile_filename(std::string_view profile_name) {
  static constexpr std::string_view kForbidden = "<>:\"/\\|?*";
  std::string out;
  out.reserve(profile_name.size());
  bool in_run = false;
  for (char ch : profile_name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || kForbidden.find(ch) != std::string_view::npos) {
      if (!in_run) out += '_';
      in_run = true;
    } else {
      out += ch;
      in_run = false;
    }
  }
  const size_t first = out.find_first_not_of(" .");
  if (first == std::string::npos) return "profile";
  const size_t last = out.find_last_not_of(" .");
  return out.substr(first, last - first + 1);
}

void export_profile_to_file(const ProfileStore& profiles, std::string_view profile_name, const fs::path& destination) {
  const std::string name(profile_name);
  const auto it = profiles.find(name);
  if (it == profiles.end()) throw ProfileError("프로파일 '" + name + "'을 찾을 수 없습니다.");
  Json document = Json::object();
  document["format"] = EXPORT_FORMAT;
  document["version"] = EXPORT_VERSION;
  document["exported_at"] = common::local_time_text(std::chrono::system_clock::now(), common::LOCAL_DATE_TIME);
  document["profiles"] = Json::object();
  document["profiles"][name] = it->is_object() ? _normalize_profile_data(*it) : *it;
  try {
    common::write_file(destination, _dump_json_text(document), false, 0666);
  } catch (const common::DurableFileError& e) {
    throw fs::filesystem_error(e);  // told as the store always has: the action, the reason, the full path
  }
}

}  // namespace zendri::profiles
