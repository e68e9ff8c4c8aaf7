// The window's "파일 열기": its host over the window, the button in the profile
// card beside "내보내기" and "가져오기", and the drop of a file onto the grid.
#pragma once

namespace zendri::ui {

class FileOpener;
class ProfileCard;
class SpreadsheetApp;

// Made once the grid and the profile card exist; owned by the window.
FileOpener* install_file_opener(SpreadsheetApp& window, ProfileCard& card);

}  // namespace zendri::ui
