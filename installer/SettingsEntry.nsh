; Where users look for a program's settings: a Start menu entry "Quorvane settings" in the
; installation's scope ($SMPROGRAMS follows SetShellVarContext), and the Modify of the
; uninstall entry in Settings > Apps. Both run quorvane.exe /settings.
;
; The entry's name is in the user's language, as the chooser's tip names it; the uninstall
; entry keeps the file name written, so that the uninstaller removes that one in any language.

; With the uninstall entry's other values: Settings > Apps offers Modify (an earlier version
; wrote NoModify 1).
!macro WriteModifyEntry
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "ModifyPath" '"$INSTDIR\quorvane.exe" /settings'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 0
!macroend

; Once the uninstall entry stands. An update in another language replaces the earlier name.
; A Start menu that cannot be written fails nothing: the settings stay reachable through
; Settings > Apps.
!macro WriteSettingsShortcut
  ReadRegStr $R5 SHCTX "${UNINSTALL_KEY}" "SettingsShortcut"
  ${If} $R5 != ""
  ${AndIf} $R5 != "$(SettingsShortcut).lnk"
    Delete "$SMPROGRAMS\$R5"
  ${EndIf}
  ClearErrors
  CreateShortCut "$SMPROGRAMS\$(SettingsShortcut).lnk" "$INSTDIR\quorvane.exe" "/settings" "$INSTDIR\quorvane.exe" 0
  ${IfNot} ${Errors}
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "SettingsShortcut" "$(SettingsShortcut).lnk"
  ${EndIf}
  ClearErrors
!macroend

; Before the uninstall entry goes: the Start menu entry goes with it. Only a file name of the
; Start menu's own folder is taken from the entry.
!macro RemoveSettingsShortcut
  ReadRegStr $R5 SHCTX "${UNINSTALL_KEY}" "SettingsShortcut"
  ${GetFileName} $R5 $R6
  ${If} $R6 != ""
  ${AndIf} $R6 == $R5
    Delete "$SMPROGRAMS\$R6"
  ${EndIf}
  Delete "$SMPROGRAMS\$(SettingsShortcut).lnk"
!macroend
