#include "app/common/command_line.hpp"

#include <charconv>

#include "app/common/paths.hpp"

namespace zendri::common {

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine line;
  const auto value = [&](size_t& i, const char* option) -> std::optional<std::string> {
    if (i + 1 >= args.size() || args[i + 1].empty()) {
      if (line.error.empty()) line.error = std::string(option) + " 뒤에 값이 없습니다.";
      return std::nullopt;
    }
    return args[++i];
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h" || a == "/?") {
      line.help = true;
    } else if (a == "--run") {
      if (auto v = value(i, "--run")) line.run_profile = *v;
    } else if (a == "--data") {
      if (auto v = value(i, "--data")) line.data = path_from_utf8(*v);
    } else if (a == "--report") {
      if (auto v = value(i, "--report")) line.report = path_from_utf8(*v);
    } else if (a == "--header") {
      line.data_has_header = true;
    } else if (a == "--from") {
      if (auto v = value(i, "--from")) {
        int n = 0;
        const auto r = std::from_chars(v->data(), v->data() + v->size(), n);
        if (r.ec != std::errc() || r.ptr != v->data() + v->size() || n < 1) {
          if (line.error.empty()) line.error = "--from 뒤에는 1 이상의 행 번호를 쓰세요: " + *v;
        } else {
          line.from_row = n;
        }
      }
    }
  }
  if (line.error.empty() && !line.run_profile && (line.data || line.report || line.from_row > 0 || line.data_has_header)) {
    line.error = "--data, --header, --report, --from은 --run \"<프로필 이름>\"과 함께 쓰세요.";
  }
  return line;
}

std::string command_line_help() {
  return "Zendri - 표의 행마다 다른 프로그램에 입력을 반복합니다.\n"
         "\n"
         "사용법:\n"
         "  zendri                       창을 엽니다.\n"
         "  zendri --run \"<프로필 이름>\" [--data <파일>] [--header] [--report <파일>] [--from <행>]\n"
         "                               저장된 프로필을 불러와 바로 실행합니다.\n"
         "  zendri --help                이 도움말을 보여 줍니다.\n"
         "\n"
         "--run 실행:\n"
         "  창이 열리고 프로필을 불러온 뒤, 평소처럼 3초 준비 시간 후 실행합니다. 실행 중에는 창에\n"
         "  진행 상황이 보이고, ESC 키나 \"중단\" 버튼으로 언제든 멈출 수 있습니다. 실행이 끝나면\n"
         "  창이 닫히고 아래 종료 코드를 돌려줍니다. 이미 실행 중인 다른 Zendri 창은 건드리지 않습니다.\n"
         "  --data <파일>    프로필의 시트 대신 이 파일의 행을 입력합니다 (.xlsx, .csv, .tsv, .txt;\n"
         "                   인코딩과 구분 문자는 내용으로 알아보고, Excel 파일은 처음 보이는 시트를 씁니다).\n"
         "  --header         --data 파일의 첫 행은 제목이므로 입력하지 않습니다.\n"
         "  --report <파일>  행마다 한 줄씩 결과를 씁니다: 행,결과,오류 (CSV, UTF-8 BOM).\n"
         "  --from <행>      이 행 번호부터 실행합니다 (시트의 행 번호, 1부터).\n"
         "\n"
         "종료 코드:\n"
         "  0  모든 행이 완료되었습니다.\n"
         "  1  일부 행이 실패했습니다 (--report 파일에 행마다 오류가 있습니다).\n"
         "  2  사용자가 멈췄습니다 (ESC, 중단 버튼, 창 닫기).\n"
         "  3  시작할 수 없었습니다: 프로필이 없거나, 데이터 파일을 읽을 수 없거나, 대상 창을\n"
         "     찾을 수 없거나, 화면(데스크톱 세션)에 연결할 수 없거나, 화면이 잠겨 입력이 전달되지\n"
         "     않거나, 실행할 수 없는 설정입니다.\n"
         "\n"
         "예약 실행: Windows 작업 스케줄러의 \"프로그램 시작\"에 zendri.exe와 인수를, Linux에서는\n"
         "cron에 DISPLAY를 지정한 명령을 넣습니다 (README 참고).\n";
}

void append_csv_cell(std::string& out, const std::string& cell) {
  const bool quote = cell.find_first_of(",\"\r\n") != std::string::npos;
  if (!quote) {
    out += cell;
    return;
  }
  out += '"';
  for (char c : cell) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string run_report_csv(const std::vector<ReportLine>& lines) {
  std::string out = "\xEF\xBB\xBF행,결과,오류\r\n";
  for (const auto& line : lines) {
    out += std::to_string(line.row);
    out += ',';
    append_csv_cell(out, line.outcome);
    out += ',';
    append_csv_cell(out, line.error);
    out += "\r\n";
  }
  return out;
}

}  // namespace zendri::common
