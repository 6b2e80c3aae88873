; Quorvane setup: a 64-bit installer that needs no administrator rights.
;
; Built by the CMake target quorvane_setup, which passes:
;   VERSION     the product version (four numbers)
;   BUILD_DIR   the Windows build folder holding quorvane.exe and locale/
;   CATALOGUES  an include file with the macros InstallCatalogues and RemoveCatalogues
;   OUTFILE     the setup program to write
;
; Command line (besides NSIS's own /S and /D=folder):
;   /ALLUSERS     install for all users (needs an elevated Setup)
;   /CURRENTUSER  install for the current user only (the default)

Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true
ManifestSupportedOS all

!ifndef VERSION | BUILD_DIR | CATALOGUES | OUTFILE
  !error "VERSION, BUILD_DIR, CATALOGUES and OUTFILE must be defined"
!endif

!define PRODUCT "Quorvane"
!define PUBLISHER "Velmarc"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvane"
!define SETTINGS_KEY "Software\Velmarc\Quorvane"
!define PLAYER_APP_PATH "Software\Microsoft\Windows\CurrentVersion\App Paths\vlc.exe"
!define UNINSTALLER "uninstall.exe"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"
; No InstallDir: an empty $INSTDIR in .onInit tells that no /D= was given.

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${PUBLISHER}"

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh
!include "${CATALOGUES}"

Var IsAdmin       ; 1 when Setup runs elevated
Var AllUsers      ; 1 for an all-users installation
Var ChosenDir     ; the folder given with /D=, or confirmed on the folder page
Var ModeJustMe    ; radio buttons of the installation-type page
Var ModeAllUsers

!define MUI_ABORTWARNING

; --- pages -----------------------------------------------------------------
Page custom ModePageCreate ModePageLeave
!define MUI_DIRECTORYPAGE_TEXT_TOP "$(DirectoryTop)"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The languages of Setup and the uninstaller. Each starts in the Windows display language
; when it is one of these (NSIS chooses it; no language dialog), else in English, the first.
; NSIS's own files word its pages; installer/lang/<language>.nsh holds Setup's own texts.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "German"
!insertmacro MUI_LANGUAGE "French"
!insertmacro MUI_LANGUAGE "Spanish"
!insertmacro MUI_LANGUAGE "Italian"
!insertmacro MUI_LANGUAGE "PortugueseBR"
!insertmacro MUI_LANGUAGE "Russian"
!insertmacro MUI_LANGUAGE "Ukrainian"
!insertmacro MUI_LANGUAGE "Polish"
!insertmacro MUI_LANGUAGE "Dutch"
!insertmacro MUI_LANGUAGE "Turkish"
!insertmacro MUI_LANGUAGE "Japanese"
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "Korean"

; --- texts -----------------------------------------------------------------
!include "${__FILEDIR__}/lang/English.nsh"
!include "${__FILEDIR__}/lang/German.nsh"
!include "${__FILEDIR__}/lang/French.nsh"
!include "${__FILEDIR__}/lang/Spanish.nsh"
!include "${__FILEDIR__}/lang/Italian.nsh"
!include "${__FILEDIR__}/lang/PortugueseBR.nsh"
!include "${__FILEDIR__}/lang/Russian.nsh"
!include "${__FILEDIR__}/lang/Ukrainian.nsh"
!include "${__FILEDIR__}/lang/Polish.nsh"
!include "${__FILEDIR__}/lang/Dutch.nsh"
!include "${__FILEDIR__}/lang/Turkish.nsh"
!include "${__FILEDIR__}/lang/Japanese.nsh"
!include "${__FILEDIR__}/lang/SimpChinese.nsh"
!include "${__FILEDIR__}/lang/Korean.nsh"

; --- helpers ---------------------------------------------------------------

; NSIS falls back from the display language to another of the same primary language; for
; traditional Chinese (Taiwan, Hong Kong, Macao) that would be simplified Chinese, the wrong
; script: English serves instead.
!macro ChooseLanguage
  ${If} $LANGUAGE == ${LANG_SIMPCHINESE}
    System::Call 'kernel32::GetUserDefaultUILanguage() i .r0'
    ${If} $0 == 1028   ; zh-TW
    ${OrIf} $0 == 3076 ; zh-HK
    ${OrIf} $0 == 5124 ; zh-MO
      StrCpy $LANGUAGE ${LANG_ENGLISH}
    ${EndIf}
  ${EndIf}
!macroend

!macro DetectAdmin
  StrCpy $IsAdmin 0
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 == "Admin"
    StrCpy $IsAdmin 1
  ${EndIf}
!macroend

; $R9: a folder. Out $R9: 1 when a file can be created in it, else 0.
Function IsWritable
  ClearErrors
  FileOpen $R8 "$R9\~quorvane-setup.tmp" w
  ${If} ${Errors}
    StrCpy $R9 0
  ${Else}
    FileClose $R8
    Delete "$R9\~quorvane-setup.tmp"
    StrCpy $R9 1
  ${EndIf}
FunctionEnd

; Sets $INSTDIR to the folder to propose: this mode's earlier installation, else the
; player's folder (found through its App Paths entry), else the usual programs folder.
Function ProposeFolder
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\quorvane.exe"
    StrCpy $INSTDIR $0
    Return
  ${EndIf}

  ReadRegStr $0 HKCU "${PLAYER_APP_PATH}" ""
  ${If} $0 == ""
    ReadRegStr $0 HKLM "${PLAYER_APP_PATH}" ""
  ${EndIf}
  ${If} $0 != ""
    ; The entry may quote the path.
    StrCpy $1 $0 1
    ${If} $1 == '"'
      StrCpy $0 $0 "" 1
      StrCpy $0 $0 -1
    ${EndIf}
    ${GetParent} $0 $1
    ${If} ${FileExists} "$1\vlc.exe"
      ; A per-user Setup cannot put files into a folder only administrators may write.
      StrCpy $R9 $1
      Call IsWritable
      ${If} $R9 == 1
        StrCpy $INSTDIR $1
        Return
      ${EndIf}
    ${EndIf}
  ${EndIf}

  ${If} $AllUsers == 1
    StrCpy $INSTDIR "$PROGRAMFILES64\${PRODUCT}"
  ${Else}
    StrCpy $INSTDIR "$LOCALAPPDATA\Programs\${PRODUCT}"
  ${EndIf}
FunctionEnd

Function ApplyMode
  ${If} $AllUsers == 1
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
  ${If} $ChosenDir != ""
    StrCpy $INSTDIR $ChosenDir
  ${Else}
    Call ProposeFolder
  ${EndIf}
FunctionEnd

Function .onInit
  !insertmacro ChooseLanguage
  StrCpy $ChosenDir $INSTDIR
  !insertmacro DetectAdmin

  ; An elevated Setup updates an earlier all-users installation in place.
  StrCpy $AllUsers 0
  ${If} $IsAdmin == 1
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
      StrCpy $AllUsers 1
    ${EndIf}
  ${EndIf}

  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/ALLUSERS" $R1
  ${IfNot} ${Errors}
    StrCpy $AllUsers 1
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/CURRENTUSER" $R1
  ${IfNot} ${Errors}
    StrCpy $AllUsers 0
  ${EndIf}

  ${If} $AllUsers == 1
  ${AndIf} $IsAdmin == 0
    MessageBox MB_ICONSTOP "$(NeedsAdmin)" /SD IDOK
    SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
    Quit
  ${EndIf}
  Call ApplyMode
FunctionEnd

; The choice between just me and all users, offered only to an elevated Setup.
Function ModePageCreate
  ${If} $IsAdmin == 0
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "$(ModeTitle)" "$(ModeSubtitle)"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateRadioButton} 0 20u 100% 12u "$(ModeJustMeText)"
  Pop $ModeJustMe
  ${NSD_AddStyle} $ModeJustMe ${WS_GROUP}
  ${NSD_CreateRadioButton} 0 40u 100% 12u "$(ModeAllUsersText)"
  Pop $ModeAllUsers
  ${If} $AllUsers == 1
    ${NSD_Check} $ModeAllUsers
  ${Else}
    ${NSD_Check} $ModeJustMe
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function ModePageLeave
  ${NSD_GetState} $ModeAllUsers $0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $AllUsers 1
  ${Else}
    StrCpy $AllUsers 0
  ${EndIf}
  Call ApplyMode
FunctionEnd

Function DirectoryLeave
  ${If} ${FileExists} "$INSTDIR\*.*"
    StrCpy $R9 $INSTDIR
    Call IsWritable
    ${If} $R9 == 0
      MessageBox MB_ICONEXCLAMATION|MB_OK "$(NotWritable)"
      Abort
    ${EndIf}
  ${EndIf}
  ${IfNot} ${FileExists} "$INSTDIR\vlc.exe"
    MessageBox MB_ICONEXCLAMATION|MB_YESNO|MB_DEFBUTTON2 "$(NoPlayer)" IDYES +2
    Abort
  ${EndIf}
  StrCpy $ChosenDir $INSTDIR
FunctionEnd

; --- installation ----------------------------------------------------------

Section "${PRODUCT}" SecMain
  SectionIn RO

  ; Programs remembered with "Remember my choice" survive an update; the take-over run
  ; below would forget them.
  ReadRegStr $R0 HKCU "${SETTINGS_KEY}" "DefaultExe"
  ReadRegStr $R1 HKCU "${SETTINGS_KEY}" "DefaultExeMagnet"

  SetOutPath "$INSTDIR"
  File "${BUILD_DIR}/quorvane.exe"
  !insertmacro InstallCatalogues
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  ; Take over .torrent and magnet: and register with the shell.
  ExecWait '"$INSTDIR\quorvane.exe" /silent' $0
  ${If} $0 != 0
    DetailPrint "quorvane.exe /silent ended with $0"
  ${EndIf}
  ${If} $R0 != ""
    WriteRegStr HKCU "${SETTINGS_KEY}" "DefaultExe" $R0
  ${EndIf}
  ${If} $R1 != ""
    WriteRegStr HKCU "${SETTINGS_KEY}" "DefaultExeMagnet" $R1
  ${EndIf}

  ; SHCTX is HKLM for all users, HKCU for one.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quorvane.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  SectionGetSize ${SecMain} $0
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; --- uninstallation --------------------------------------------------------

Function un.onInit
  !insertmacro ChooseLanguage
  !insertmacro DetectAdmin
  ; The entry that names this folder tells how it was installed.
  StrCpy $AllUsers 0
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $1 != $INSTDIR
      StrCpy $AllUsers 1
    ${EndIf}
  ${EndIf}
  ${If} $AllUsers == 1
    ${If} $IsAdmin == 0
      MessageBox MB_ICONSTOP "$(UnNeedsAdmin)" /SD IDOK
      SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
      Quit
    ${EndIf}
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
FunctionEnd

; $R9 out: 1 when an uninstall entry of either root names another folder that still holds
; quorvane.exe: that installation keeps the settings.
Function un.OtherInstallationExists
  StrCpy $R9 0
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} $0 != $INSTDIR
  ${AndIf} ${FileExists} "$0\quorvane.exe"
    StrCpy $R9 1
  ${EndIf}
  ${If} $1 != ""
  ${AndIf} $1 != $INSTDIR
  ${AndIf} ${FileExists} "$1\quorvane.exe"
    StrCpy $R9 1
  ${EndIf}
FunctionEnd

Section "Uninstall"
  ; Give the associations back to the download client and remove the shell registration;
  ; the program needs its settings for that, so they go afterwards.
  ${If} ${FileExists} "$INSTDIR\quorvane.exe"
    ExecWait '"$INSTDIR\quorvane.exe" /unregister /silent' $0
    ${If} $0 != 0
      DetailPrint "quorvane.exe /unregister ended with $0"
    ${EndIf}
  ${EndIf}

  ; Only the files Setup put there: the folder may be the player's, with files of its own.
  Delete "$INSTDIR\quorvane.exe"
  !insertmacro RemoveCatalogues
  RMDir "$INSTDIR\locale"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"

  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
  ${OrIf} $0 == ""
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ${EndIf}
  Call un.OtherInstallationExists
  ${If} $R9 == 0
    DeleteRegKey HKCU "${SETTINGS_KEY}"
    DeleteRegKey /ifempty HKCU "Software\Velmarc"
  ${EndIf}
  ; The all-users registration that /unregister removed may leave its parent empty; without
  ; the right to write there this does nothing.
  DeleteRegKey /ifempty HKLM "Software\Velmarc"
SectionEnd
