; Quorvane setup: a 64-bit installer that needs no administrator rights.
;
; Built by the CMake target quorvane_setup, which passes:
;   VERSION     the product version (four numbers)
;   BUILD_DIR   the Windows build folder holding quorvane.exe and locale/
;   CATALOGUES  an include file with the macros StageCatalogues, CommitCatalogues,
;               DiscardStagedCatalogues and RemoveCatalogues
;   OUTFILE     the setup program to write
;   PAYLOAD     the folder holding the files to pack, quorvane.exe and locale/, with their times
;               set to the build's (installer/MakeSetup.cmake)
;   FINALIZE    an include file of !uninstfinalize / !finalize lines: the steps makensis runs
;               on the uninstaller and on Setup once written (keeping a copy, signing)
;
; Command line (besides NSIS's own /S and /D=folder):
;   /ALLUSERS     install for all users (needs an elevated Setup)
;   /CURRENTUSER  install for the current user only (the default)

Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true
ManifestSupportedOS all

!ifndef VERSION | BUILD_DIR | CATALOGUES | OUTFILE | PAYLOAD
  !error "VERSION, BUILD_DIR, CATALOGUES, OUTFILE and PAYLOAD must be defined"
!endif
!ifdef FINALIZE
  !include "${FINALIZE}"
!endif

!define PRODUCT "Quorvane"
!define PUBLISHER "Velmarc"
!define UNINSTALL_PARENT "Software\Microsoft\Windows\CurrentVersion\Uninstall"
!define UNINSTALL_KEY "${UNINSTALL_PARENT}\Quorvane"
; A value of the entry: 1 when this installation's Setup made the key that holds the entries
; (a new Wine prefix has none for the user), which then goes with the entry once empty.
!define MADE_PARENT_VALUE "MadeUninstallKey"
!define VENDOR_KEY "Software\Velmarc"
!define SETTINGS_KEY "${VENDOR_KEY}\Quorvane"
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
!include WordFunc.nsh
!include nsDialogs.nsh
!include "${CATALOGUES}"

Var IsAdmin       ; 1 when Setup runs elevated
Var AllUsers      ; 1 for an all-users installation
Var ChosenDir     ; the folder given with /D=, or confirmed on the folder page
Var ModeJustMe    ; radio buttons of the installation-type page
Var ModeAllUsers
Var Scope         ; the program's option for the records of this installation's scope
Var Updating      ; 1 when the folder already holds quorvane.exe
Var Committed     ; 1 once the new files stand under their own names
Var TookOver      ; 1 once the take-over has run
Var ProposedDir   ; another folder, proposed when the chosen one cannot be used
Var MadeParent    ; 1 when the key of the uninstall entries did not exist before this run
Var MadeSettings  ; 1 when the settings key did not exist before this run (the take-over makes it)
Var MadeVendor    ; the same for the maker's key that holds it

!define MUI_ABORTWARNING
!define MUI_ICON "${BUILD_DIR}/generated/quorvane.ico"
!define MUI_UNICON "${BUILD_DIR}/generated/quorvane.ico"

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
!include "${__FILEDIR__}/SettingsEntry.nsh"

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

; $R9: a folder, existing or not. Out $R9: 1 when a file can be created in it or, when it
; does not exist yet, in its nearest existing parent; 0 when a file stands in the way.
Function IsWritable
  StrCpy $R7 $R9
  ${DoUntil} ${FileExists} "$R7\*.*"
    ${If} ${FileExists} "$R7"
      StrCpy $R9 0
      Return
    ${EndIf}
    ${GetParent} $R7 $R6
    ${If} $R6 == ""
    ${OrIf} $R6 == $R7
      StrCpy $R9 0
      Return
    ${EndIf}
    StrCpy $R7 $R6
  ${Loop}
  ClearErrors
  FileOpen $R8 "$R7\~quorvane-setup.tmp" w
  ${If} ${Errors}
    StrCpy $R9 0
  ${Else}
    FileClose $R8
    Delete "$R7\~quorvane-setup.tmp"
    StrCpy $R9 1
  ${EndIf}
FunctionEnd

; A setting's text, or empty text for a value that is not a string: ReadRegStr gives a
; REG_DWORD as its number, which names no program and must not come back as one.
!macro ReadSetting VAR NAME
  ClearErrors
  ReadRegStr ${VAR} HKCU "${SETTINGS_KEY}" "${NAME}"
  ${If} ${Errors}
    StrCpy ${VAR} ""
  ${EndIf}
!macroend

; Out VAR: 1 when the key exists under the root (EnumRegKey fails only for a missing key).
!macro KeyExists VAR ROOT KEY
  ClearErrors
  EnumRegKey ${VAR} ${ROOT} "${KEY}" 0
  ${If} ${Errors}
    StrCpy ${VAR} 0
  ${Else}
    StrCpy ${VAR} 1
  ${EndIf}
!macroend

; $R9: a folder. Out $R9: 1 when the installation of the other scope (all users for a
; per-user Setup, and the reverse) lives there: two entries naming one uninstaller would
; leave one of them behind, naming a deleted file.
Function IsOtherScopeFolder
  ${If} $AllUsers == 1
    ReadRegStr $R8 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${Else}
    ReadRegStr $R8 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${EndIf}
  ${If} $R8 != ""
  ${AndIf} $R8 == $R9
    StrCpy $R9 1
  ${Else}
    StrCpy $R9 0
  ${EndIf}
FunctionEnd

Function DefaultFolder
  ${If} $AllUsers == 1
    StrCpy $ProposedDir "$PROGRAMFILES64\${PRODUCT}"
  ${Else}
    StrCpy $ProposedDir "$LOCALAPPDATA\Programs\${PRODUCT}"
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

  ; For all users only the machine's entry counts: an administrator's own player folder is
  ; no place for a program of every user.
  StrCpy $0 ""
  ${IfNot} $AllUsers == 1
    ReadRegStr $0 HKCU "${PLAYER_APP_PATH}" ""
  ${EndIf}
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
    StrCpy $R9 $1
    Call IsOtherScopeFolder
    ${If} $R9 == 0
    ${AndIf} ${FileExists} "$1\vlc.exe"
      ; A per-user Setup cannot put files into a folder only administrators may write.
      StrCpy $R9 $1
      Call IsWritable
      ${If} $R9 == 1
        StrCpy $INSTDIR $1
        Return
      ${EndIf}
    ${EndIf}
  ${EndIf}

  Call DefaultFolder
  StrCpy $INSTDIR $ProposedDir
FunctionEnd

Function ApplyMode
  ${If} $AllUsers == 1
    SetShellVarContext all
    StrCpy $Scope "/allusers"
  ${Else}
    SetShellVarContext current
    StrCpy $Scope "/user"
  ${EndIf}
  ${If} $ChosenDir != ""
    StrCpy $INSTDIR $ChosenDir
  ${Else}
    Call ProposeFolder
  ${EndIf}
FunctionEnd

; Waits until no quorvane.exe runs from the folder: a running program can be neither
; replaced nor deleted. The wizard asks; a silent run waits up to 20 seconds.
; Out $R9: 1 when it no longer runs, 0 when the user cancelled or the time ran out.
!macro DefineWaitUntilNotRunning prefix
  Function ${prefix}WaitUntilNotRunning
    StrCpy $R9 1
    ${If} ${FileExists} "$INSTDIR\quorvane.exe\*.*"
    ${OrIfNot} ${FileExists} "$INSTDIR\quorvane.exe"
      Return
    ${EndIf}
    StrCpy $R8 0
    ${Do}
      ; Windows refuses to open a running program for writing.
      ClearErrors
      FileOpen $R7 "$INSTDIR\quorvane.exe" a
      ${IfNot} ${Errors}
        FileClose $R7
        Return
      ${EndIf}
      ${If} ${Silent}
        IntOp $R8 $R8 + 1
        ${If} $R8 > 80
          StrCpy $R9 0
          Return
        ${EndIf}
        Sleep 250
      ${Else}
        ${IfNot} ${Cmd} `MessageBox MB_ICONEXCLAMATION|MB_RETRYCANCEL "$(ProgramRunning)" IDRETRY`
          StrCpy $R9 0
          Return
        ${EndIf}
      ${EndIf}
    ${Loop}
  FunctionEnd
!macroend
!insertmacro DefineWaitUntilNotRunning ""
!insertmacro DefineWaitUntilNotRunning "un."

Function .onInit
  !insertmacro ChooseLanguage
  ; NSIS drops a /D= folder it cannot use (one below a file, say) and would install elsewhere.
  ${If} $INSTDIR == ""
    System::Call 'kernel32::GetCommandLine() t .r0'
    ClearErrors
    ${WordFind} $0 " /D=" "E+1}" $1
    ${IfNot} ${Errors}
      StrCpy $INSTDIR $1
      MessageBox MB_ICONSTOP "$(NotWritable)" /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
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
  StrCpy $R9 $INSTDIR
  Call IsOtherScopeFolder
  ${If} $R9 == 1
    Call DefaultFolder
    ${If} $AllUsers == 1
      MessageBox MB_ICONEXCLAMATION|MB_OK "$(FolderOfJustMe)"
    ${Else}
      MessageBox MB_ICONEXCLAMATION|MB_OK "$(FolderOfAllUsers)"
    ${EndIf}
    FindWindow $0 "#32770" "" $HWNDPARENT
    GetDlgItem $0 $0 1019
    SendMessage $0 ${WM_SETTEXT} 0 "STR:$ProposedDir"
    Abort
  ${EndIf}
  StrCpy $R9 $INSTDIR
  Call IsWritable
  ${If} $R9 == 0
    MessageBox MB_ICONEXCLAMATION|MB_OK "$(NotWritable)"
    Abort
  ${EndIf}
  ${IfNot} ${FileExists} "$INSTDIR\vlc.exe"
    MessageBox MB_ICONEXCLAMATION|MB_YESNO|MB_DEFBUTTON2 "$(NoPlayer)" IDYES +2
    Abort
  ${EndIf}
  StrCpy $ChosenDir $INSTDIR
FunctionEnd

; --- installation ----------------------------------------------------------

; $R0: what went wrong. Says it, takes back what this run did to a folder that held no
; installation (an update keeps the earlier one as it was), and ends Setup with exit code 2.
Function Fail
  DetailPrint "$R0"
  MessageBox MB_ICONSTOP|MB_OK "$R0" /SD IDOK
  SetOutPath "$TEMP" ; no folder can be removed while it is the working folder
  Delete "$INSTDIR\quorvane.exe.new"
  Delete "$INSTDIR\${UNINSTALLER}.new"
  !insertmacro DiscardStagedCatalogues
  ${If} $Updating == 0
    ${If} $TookOver == 1
      ExecWait '"$INSTDIR\quorvane.exe" /unregister /silent $Scope'
      ; The take-over made the settings for an installation that is not there.
      ${If} $MadeSettings == 1
        DeleteRegKey HKCU "${SETTINGS_KEY}"
      ${EndIf}
      ${If} $MadeVendor == 1
        DeleteRegKey /ifempty HKCU "${VENDOR_KEY}"
      ${EndIf}
    ${EndIf}
    ${If} $Committed == 1
      Delete "$INSTDIR\quorvane.exe"
      Delete "$INSTDIR\${UNINSTALLER}"
    ${EndIf}
    !insertmacro RemoveCatalogues
    ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 == $INSTDIR
      DeleteRegKey SHCTX "${UNINSTALL_KEY}"
      ${If} $MadeParent == 1
        DeleteRegKey /ifempty SHCTX "${UNINSTALL_PARENT}"
      ${EndIf}
    ${EndIf}
  ${EndIf}
  RMDir "$INSTDIR\locale"
  RMDir "$INSTDIR"
  SetErrorLevel 2
  Abort
FunctionEnd

Section "${PRODUCT}" SecMain
  SectionIn RO
  StrCpy $Committed 0
  StrCpy $TookOver 0
  StrCpy $Updating 0
  !insertmacro KeyExists $MadeParent SHCTX "${UNINSTALL_PARENT}"
  IntOp $MadeParent 1 - $MadeParent
  !insertmacro KeyExists $MadeSettings HKCU "${SETTINGS_KEY}"
  IntOp $MadeSettings 1 - $MadeSettings
  !insertmacro KeyExists $MadeVendor HKCU "${VENDOR_KEY}"
  IntOp $MadeVendor 1 - $MadeVendor
  ${If} ${FileExists} "$INSTDIR\quorvane.exe"
  ${AndIfNot} ${FileExists} "$INSTDIR\quorvane.exe\*.*"
    StrCpy $Updating 1
  ${EndIf}

  ; The wizard checked these on its folder page; a silent Setup meets them here.
  StrCpy $R9 $INSTDIR
  Call IsOtherScopeFolder
  ${If} $R9 == 1
    Call DefaultFolder
    ${If} $AllUsers == 1
      StrCpy $R0 "$(FolderOfJustMe)"
    ${Else}
      StrCpy $R0 "$(FolderOfAllUsers)"
    ${EndIf}
    StrCpy $Updating 1 ; the files there are the other installation's
    Call Fail
  ${EndIf}
  StrCpy $R9 $INSTDIR
  Call IsWritable
  ${If} $R9 == 0
    StrCpy $R0 "$(NotWritable)"
    Call Fail
  ${EndIf}
  Call WaitUntilNotRunning
  ${If} $R9 == 0
    StrCpy $R0 "$(ProgramRunning)"
    Call Fail
  ${EndIf}

  ; Programs remembered with "Remember my choice", and the download clients (the earlier
  ; owners, or programs the user picked), survive an update: the take-over run below would
  ; forget the ones and may replace the others with the owner of the records it sees.
  !insertmacro ReadSetting $R1 "DefaultExe"
  !insertmacro ReadSetting $R2 "DefaultExeMagnet"
  !insertmacro ReadSetting $R3 "DefaultAssociation"
  !insertmacro ReadSetting $R4 "DefaultAssociationMagnet"

  ; Every file goes in under a temporary name first, so that a failure leaves an earlier
  ; installation whole.
  SetOverwrite try
  ClearErrors
  SetOutPath "$INSTDIR"
  File "/oname=quorvane.exe.new" "${PAYLOAD}/quorvane.exe"
  !insertmacro StageCatalogues
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}.new"
  ${If} ${Errors}
    StrCpy $R0 "$(CopyFailed)"
    Call Fail
  ${EndIf}
  StrCpy $Committed 1
  Delete "$INSTDIR\quorvane.exe"
  Rename "$INSTDIR\quorvane.exe.new" "$INSTDIR\quorvane.exe"
  !insertmacro CommitCatalogues
  Delete "$INSTDIR\${UNINSTALLER}"
  Rename "$INSTDIR\${UNINSTALLER}.new" "$INSTDIR\${UNINSTALLER}"
  ${If} ${Errors}
    StrCpy $R0 "$(CopyFailed)"
    Call Fail
  ${EndIf}

  ; Take over .torrent and magnet: and register with the shell, in this installation's
  ; scope only.
  StrCpy $TookOver 1
  ClearErrors
  ExecWait '"$INSTDIR\quorvane.exe" /silent $Scope' $0
  ${If} ${Errors}
    StrCpy $0 "-"
  ${EndIf}
  ${If} $0 != 0
    StrCpy $R0 "$(TakeOverFailed)"
    Call Fail
  ${EndIf}

  ; Not a client that names this program, as older versions could store.
  ${GetFileName} $R3 $6
  ${If} $6 == "quorvane.exe"
    StrCpy $R3 ""
  ${EndIf}
  ${GetFileName} $R4 $6
  ${If} $6 == "quorvane.exe"
    StrCpy $R4 ""
  ${EndIf}
  ClearErrors
  ${If} $R1 != ""
    WriteRegStr HKCU "${SETTINGS_KEY}" "DefaultExe" $R1
  ${EndIf}
  ${If} $R2 != ""
    WriteRegStr HKCU "${SETTINGS_KEY}" "DefaultExeMagnet" $R2
  ${EndIf}
  ${If} $R3 != ""
    WriteRegStr HKCU "${SETTINGS_KEY}" "DefaultAssociation" $R3
  ${EndIf}
  ${If} $R4 != ""
    WriteRegStr HKCU "${SETTINGS_KEY}" "DefaultAssociationMagnet" $R4
  ${EndIf}

  ; The entry comes last, once the uninstaller it names exists. SHCTX is HKLM for all
  ; users, HKCU for one.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quorvane.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  SectionGetSize ${SecMain} $0
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
  !insertmacro WriteModifyEntry
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ; Noted by the Setup that made the entry; an update finds the key there and keeps the note.
  ${If} $MadeParent == 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "${MADE_PARENT_VALUE}" 1
  ${EndIf}
  ${If} ${Errors}
    StrCpy $R0 "$(EntryFailed)"
    Call Fail
  ${EndIf}
  !insertmacro WriteSettingsShortcut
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
    StrCpy $Scope "/allusers"
  ${Else}
    SetShellVarContext current
    StrCpy $Scope "/user"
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
  Call un.WaitUntilNotRunning
  ${If} $R9 == 0
    DetailPrint "$(ProgramRunning)"
    MessageBox MB_ICONSTOP|MB_OK "$(ProgramRunning)" /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}

  ; Give the associations back and remove the shell registration of this installation's
  ; scope; the program needs its settings for that, so they go afterwards.
  ${If} ${FileExists} "$INSTDIR\quorvane.exe"
    ClearErrors
    ExecWait '"$INSTDIR\quorvane.exe" /unregister /silent $Scope' $0
    ${If} ${Errors}
      StrCpy $0 "-"
    ${EndIf}
    ${If} $0 != 0
      DetailPrint "quorvane.exe /unregister ended with $0"
      ${IfNot} ${Cmd} `MessageBox MB_ICONEXCLAMATION|MB_YESNO|MB_DEFBUTTON2 "$(UnregisterFailed)" /SD IDNO IDYES`
        SetErrorLevel 2
        Abort
      ${EndIf}
    ${EndIf}
  ${EndIf}

  ; An older Setup could put both installations into one folder: the files then stay for
  ; the other one, whose entry names this uninstaller.
  ${If} $AllUsers == 1
    ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${Else}
    ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${EndIf}
  ${If} $1 != $INSTDIR
    ; Only the files Setup put there: the folder may be the player's, with files of its own.
    Delete "$INSTDIR\quorvane.exe"
    !insertmacro RemoveCatalogues
    RMDir "$INSTDIR\locale"
    Delete "$INSTDIR\${UNINSTALLER}"
    RMDir "$INSTDIR"
  ${EndIf}

  ; The entry goes with its uninstaller; while that is still there, so is the entry. So does
  ; the key holding the entries, when its Setup made it and nothing else is left in it.
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
  ${OrIf} $0 == ""
    ${If} $1 == $INSTDIR
    ${OrIfNot} ${FileExists} "$INSTDIR\${UNINSTALLER}"
      ReadRegDWORD $2 SHCTX "${UNINSTALL_KEY}" "${MADE_PARENT_VALUE}"
      !insertmacro RemoveSettingsShortcut
      DeleteRegKey SHCTX "${UNINSTALL_KEY}"
      ${If} $2 == 1
        DeleteRegKey /ifempty SHCTX "${UNINSTALL_PARENT}"
      ${EndIf}
    ${EndIf}
  ${EndIf}
  Call un.OtherInstallationExists
  ${If} $R9 == 0
    DeleteRegKey HKCU "${SETTINGS_KEY}"
    ; Left only when the give-back failed and the user chose to remove Quorvane anyway.
    DeleteRegKey HKCU "${VENDOR_KEY}\QuorvaneBackup"
    DeleteRegKey /ifempty HKCU "${VENDOR_KEY}"
  ${EndIf}
  ; The all-users registration that /unregister removed may leave its parent empty.
  ${If} $AllUsers == 1
    DeleteRegKey /ifempty HKLM "${VENDOR_KEY}"
  ${EndIf}
SectionEnd
