; The Windows installer of Zendri (makensis). scripts/windows-app.sh passes:
;   DIST      the folder of the program and every DLL it needs
;   FILES     an include file with the File lines of that folder
;   REMOVE    an include file with the Delete / RMDir lines for the uninstaller
;   OUTFILE   the installer to write
;   VERSION   the program's version
; Installs into Program Files with a Start-menu entry and an uninstaller. The
; per-user data folder (%LOCALAPPDATA%\Zendri) is never touched: profiles and logs
; stay when the program is removed or installed again.
; A 64-bit installer for the 64-bit program (Unicode).
Target amd64-unicode
!include "MUI2.nsh"

Name "Zendri"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Zendri"
InstallDirRegKey HKLM "Software\Zendri" "InstallDir"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
BrandingText "Zendri ${VERSION}"

!define MUI_ICON "${DIST}\icon.ico"
!define MUI_UNICON "${DIST}\icon.ico"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\zendri.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Korean"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zendri"

Section "Zendri"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  !include "${FILES}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateDirectory "$SMPROGRAMS\Zendri"
  CreateShortcut "$SMPROGRAMS\Zendri\Zendri.lnk" "$INSTDIR\zendri.exe" "" "$INSTDIR\icon.ico"
  CreateShortcut "$SMPROGRAMS\Zendri\Zendri 제거.lnk" "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "Software\Zendri" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Zendri"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\icon.ico"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Zendri\Zendri.lnk"
  Delete "$SMPROGRAMS\Zendri\Zendri 제거.lnk"
  RMDir "$SMPROGRAMS\Zendri"
  ; Only the files the installer put there: a folder shared with other files keeps them.
  !include "${REMOVE}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\Zendri"
SectionEnd
