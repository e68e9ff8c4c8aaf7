; The Windows installer of Zendri (makensis). scripts/windows-app.sh passes:
;   DIST      the folder of the program and every DLL it needs
;   FILES     an include file with the File lines of that folder
;   REMOVE    an include file with the Delete / RMDir lines for the uninstaller
;   NOTICES   the open-source notices as a UTF-8 text file (the notices page)
;   OUTFILE   the installer to write
;   VERSION   the program's version
;
; Installs for the current user by default, without administrator rights, into
; %LOCALAPPDATA%\Programs\Zendri with its Start-menu entry and uninstall entry
; under the user's own profile and registry (HKCU). Installing for every user of
; the computer (Program Files, HKLM) is the other choice on the first page, or
; /ALLUSERS on the command line; it needs administrator rights and asks for them.
; An existing installation, for this user or for all, is found, offered for
; replacement and removed before the new copy goes in. The per-user data folder
; (%LOCALAPPDATA%\Zendri) is never touched: profiles and logs stay when the program
; is removed or installed again.
;
; Command line: /S silent (current user unless /ALLUSERS), /ALLUSERS, /D=folder.
Target amd64-unicode
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "nsDialogs.nsh"

Name "Zendri"
OutFile "${OUTFILE}"
RequestExecutionLevel user
SetCompressor /SOLID lzma
BrandingText "Zendri ${VERSION}"
ShowInstDetails hide
ShowUninstDetails hide

!define PRODUCT_KEY "Software\Zendri"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zendri"

Var AllUsers        ; 1: for every user (Program Files, HKLM); empty: this user only
Var Elevated        ; 1 when this process runs with administrator rights
Var OldDir          ; the folder of an installation found at start; empty when none
Var OldAllUsers     ; 1 when that installation is the all-users one
Var ModePage
Var ModeCurrent
Var ModeAll

!define MUI_ICON "${DIST}\icon.ico"
!define MUI_UNICON "${DIST}\icon.ico"
!define MUI_WELCOMEFINISHPAGE_BITMAP "installer-side.bmp"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "installer-side.bmp"
!define MUI_HEADERIMAGE
!define MUI_HEADERIMAGE_RIGHT
!define MUI_HEADERIMAGE_BITMAP "installer-header.bmp"
!define MUI_HEADERIMAGE_UNBITMAP "installer-header.bmp"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
; The notices are information, not an agreement: the page goes on with "다음".
!define MUI_PAGE_HEADER_TEXT "오픈소스 라이선스"
!define MUI_PAGE_HEADER_SUBTEXT "Zendri에 포함된 오픈소스 구성 요소와 그 라이선스입니다."
!define MUI_LICENSEPAGE_TEXT_TOP "아래 구성 요소는 각자의 라이선스를 따릅니다."
!define MUI_LICENSEPAGE_TEXT_BOTTOM "설치 후에도 프로그램 폴더의 THIRD_PARTY_LICENSES.md에서 볼 수 있습니다."
!define MUI_LICENSEPAGE_BUTTON "다음 >"
!insertmacro MUI_PAGE_LICENSE "${NOTICES}"
Page custom ModePageShow ModePageLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartZendri
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Korean"

; The registry and shell folders of the chosen kind of installation.
!macro UseMode
  ${If} $AllUsers == 1
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
!macroend

!macro SetElevated
  StrCpy $Elevated ""
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 == "Admin"
    StrCpy $Elevated 1
  ${EndIf}
!macroend

; Looks for an earlier installation: this user's first, then the all-users one.
!macro FindInstallation
  StrCpy $OldDir ""
  StrCpy $OldAllUsers ""
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\uninstall.exe"
    StrCpy $OldDir $0
  ${Else}
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
    ${AndIf} ${FileExists} "$0\uninstall.exe"
      StrCpy $OldDir $0
      StrCpy $OldAllUsers 1
    ${EndIf}
  ${EndIf}
!macroend

Function .onInit
  !insertmacro SetElevated
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/ALLUSERS" $R1
  ${IfNot} ${Errors}
    StrCpy $AllUsers 1
  ${EndIf}
  ${If} $AllUsers == 1
  ${AndIf} $Elevated != 1
  ${AndIf} ${Silent}
    ; A silent all-users install started without the rights it needs.
    SetErrorLevel 740
    Quit
  ${EndIf}
  ; /D= on the command line has set the folder already.
  ${If} $INSTDIR == ""
    ${If} $AllUsers == 1
      StrCpy $INSTDIR "$PROGRAMFILES64\Zendri"
    ${Else}
      StrCpy $INSTDIR "$LOCALAPPDATA\Programs\Zendri"
    ${EndIf}
  ${EndIf}
  !insertmacro FindInstallation
  ${If} $OldDir != ""
    MessageBox MB_YESNO|MB_ICONQUESTION "이미 설치된 Zendri가 있습니다.$\n$OldDir$\n$\n이전 설치를 제거하고 새로 설치할까요?$\n(프로파일과 로그는 그대로 남습니다.)" /SD IDYES IDYES replace
    Quit
    replace:
  ${EndIf}
FunctionEnd

; The kind of installation. Choosing every user from a process without
; administrator rights starts the installer again with them (Windows asks).
Function ModePageShow
  ${If} $AllUsers == 1
  ${AndIf} $Elevated == 1
    Abort  ; started elevated for every user: nothing to choose
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "설치 대상" "Zendri를 누구를 위해 설치할지 고르세요."
  nsDialogs::Create 1018
  Pop $ModePage
  ${NSD_CreateRadioButton} 0 10u 100% 14u "현재 사용자만 (관리자 권한 필요 없음, 권장)"
  Pop $ModeCurrent
  ${NSD_CreateLabel} 12u 26u 100% 12u "$LOCALAPPDATA\Programs\Zendri"
  Pop $0
  ${NSD_CreateRadioButton} 0 48u 100% 14u "이 컴퓨터의 모든 사용자 (관리자 권한 필요)"
  Pop $ModeAll
  ${NSD_CreateLabel} 12u 64u 100% 12u "$PROGRAMFILES64\Zendri"
  Pop $0
  ${If} $AllUsers == 1
    ${NSD_Check} $ModeAll
  ${Else}
    ${NSD_Check} $ModeCurrent
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function ModePageLeave
  ${NSD_GetState} $ModeAll $0
  ${If} $0 == ${BST_CHECKED}
    ${If} $Elevated != 1
      ExecShell "runas" "$EXEPATH" "/ALLUSERS"
      Quit
    ${EndIf}
    ${If} $AllUsers != 1
      StrCpy $AllUsers 1
      StrCpy $INSTDIR "$PROGRAMFILES64\Zendri"
    ${EndIf}
  ${Else}
    ${If} $AllUsers == 1
      StrCpy $AllUsers ""
      StrCpy $INSTDIR "$LOCALAPPDATA\Programs\Zendri"
    ${EndIf}
  ${EndIf}
FunctionEnd

; The finish page's "Zendri 실행": never with the installer's administrator rights
; (profiles and logs would go to the administrator's folders). From an elevated
; installer the shell starts it, as the signed-in user.
Function StartZendri
  ${If} $Elevated == 1
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\zendri.exe"'
  ${Else}
    Exec '"$INSTDIR\zendri.exe"'
  ${EndIf}
FunctionEnd

; Removes the installation found at start, with its own uninstaller, run in place
; so that this waits for it; then the uninstaller itself and its folder.
Function RemoveOldInstallation
  ${If} $OldDir == ""
    Return
  ${EndIf}
  DetailPrint "이전 설치 제거: $OldDir"
  ${If} $OldAllUsers == 1
  ${AndIf} $Elevated != 1
    ExecShellWait "runas" "$OldDir\uninstall.exe" "/S /KEEPSELF _?=$OldDir"
  ${Else}
    ExecWait '"$OldDir\uninstall.exe" /S /KEEPSELF _?=$OldDir'
  ${EndIf}
  ${If} ${FileExists} "$OldDir\zendri.exe"
    MessageBox MB_OK|MB_ICONEXCLAMATION "이전 설치를 제거하지 못했습니다:$\n$OldDir$\n$\n새 설치는 계속합니다. 이전 설치는 Windows 설정의 '앱'에서 제거하세요." /SD IDOK
  ${Else}
    Delete "$OldDir\uninstall.exe"
    RMDir "$OldDir"
  ${EndIf}
FunctionEnd

Section "Zendri"
  Call RemoveOldInstallation
  !insertmacro UseMode
  SetOutPath "$INSTDIR"
  !include "${FILES}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateDirectory "$SMPROGRAMS\Zendri"
  CreateShortcut "$SMPROGRAMS\Zendri\Zendri.lnk" "$INSTDIR\zendri.exe" "" "$INSTDIR\zendri.exe" 0
  CreateShortcut "$SMPROGRAMS\Zendri\Zendri 제거.lnk" "$INSTDIR\uninstall.exe"
  WriteRegStr SHCTX "${PRODUCT_KEY}" "InstallDir" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Zendri"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "Zendri"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zendri.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  ; Run in place (not from a copy in %TEMP%), so that it returns when the removal
  ; is done.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; The uninstaller serves the installation it sits in: the all-users one when the
; machine's uninstall entry names its folder.
Function un.onInit
  !insertmacro SetElevated
  StrCpy $AllUsers ""
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    StrCpy $AllUsers 1
    ${If} $Elevated != 1
      ${IfNot} ${Silent}
        ${GetParameters} $R0
        ExecShell "runas" "$EXEPATH" "$R0"
      ${EndIf}
      SetErrorLevel 740
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

Section "Uninstall"
  !insertmacro UseMode
  Delete "$SMPROGRAMS\Zendri\Zendri.lnk"
  Delete "$SMPROGRAMS\Zendri\Zendri 제거.lnk"
  RMDir "$SMPROGRAMS\Zendri"
  ; Only the files the installer put there: a folder shared with other files keeps them.
  !include "${REMOVE}"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  DeleteRegKey SHCTX "${PRODUCT_KEY}"
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/KEEPSELF" $R1
  ${If} ${Errors}
  ${AndIf} $EXEDIR == $INSTDIR
    ; Run in place: this file can only go once this process has ended. A hidden
    ; batch file retries for up to a minute, then removes itself.
    GetTempFileName $0
    Delete $0
    StrCpy $0 "$0.cmd"
    FileOpen $1 $0 w
    FileWrite $1 '@echo off$\r$\nfor /L %%i in (1,1,60) do ($\r$\n'
    FileWrite $1 '  del /F /Q "$INSTDIR\uninstall.exe" 2>NUL$\r$\n'
    FileWrite $1 '  if not exist "$INSTDIR\uninstall.exe" goto gone$\r$\n'
    FileWrite $1 '  ping -n 2 127.0.0.1 >NUL$\r$\n)$\r$\n:gone$\r$\n'
    FileWrite $1 'rmdir "$INSTDIR" 2>NUL$\r$\ndel "%~f0"$\r$\n'
    FileClose $1
    SetOutPath $TEMP  ; the batch file's working folder: not the one it removes
    ExecShell "open" "$0" "" SW_HIDE
  ${ElseIf} $EXEDIR != $INSTDIR
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
  ${EndIf}
  ; (/KEEPSELF: a new installation replacing this one removes the uninstaller and
  ; the folder itself once this process has ended.)
SectionEnd
