; What the installer and its uninstaller do beyond CPack's own script
; (NSIS.template.in): included at its top, where UNINSTALL_KEY and
; VENDOR_KEY are defined.  An earlier install is removed whole before the
; files are put in; the uninstall entry tells its folder and size; the
; uninstaller removes the folders the installer made above the install
; folder, the vendor's registry key once empty, and its own copy in %TEMP%.
!include FileFunc.nsh

Var PCP_MADE      ; the highest folder the installer made for $INSTDIR
Var PCP_OLD       ; an earlier install's uninstaller

; The highest of $INSTDIR and its parents that does not exist yet into $R0
; ("" when $INSTDIR is there already).
Function pcp_first_missing
  StrCpy $R0 ""
  StrCpy $R1 "$INSTDIR"
  loop:
    IfFileExists "$R1\*.*" done
    StrCpy $R0 "$R1"
    ${GetParent} "$R1" $R2
    StrCmp $R2 "" done
    StrCmp $R2 $R1 done
    StrCpy $R1 $R2
    Goto loop
  done:
FunctionEnd

; Removes the empty folders from $R1 up to $R0 (both included).
!macro PCP_REMOVE_EMPTY_UP_TO un
Function ${un}pcp_remove_empty_up_to
  StrCmp $R0 "" done
  loop:
    RMDir "$R1"
    StrCmp $R1 $R0 done
    ${GetParent} "$R1" $R2
    StrCmp $R2 "" done
    StrCmp $R2 $R1 done
    StrCpy $R1 $R2
    Goto loop
  done:
FunctionEnd
!macroend
!insertmacro PCP_REMOVE_EMPTY_UP_TO ""
!insertmacro PCP_REMOVE_EMPTY_UP_TO "un."

; Runs first, before CPack's section puts the files in.
Section "-Earlier install and new folders"
  ; An earlier install, wherever it is: its uninstaller run in its folder
  ; (so not copied away, and so left behind by itself), then it and the
  ; folders that install made.
  ReadRegStr $PCP_OLD SHCTX "${UNINSTALL_KEY}" "UninstallString"
  StrCmp $PCP_OLD "" pcp_no_old
  StrCpy $R0 $PCP_OLD 1
  StrCmp $R0 '"' 0 +2
    StrCpy $PCP_OLD $PCP_OLD -1 1
  IfFileExists $PCP_OLD 0 pcp_no_old
  ${GetParent} $PCP_OLD $R1
  ReadRegStr $R0 SHCTX "${UNINSTALL_KEY}" "MadeFolder"
  StrCmp $R0 "" 0 +2
    StrCpy $R0 $R1
  Push $R0
  Push $R1
  ExecWait '"$PCP_OLD" /S _?=$R1'
  Delete $PCP_OLD
  Pop $R1
  Pop $R0
  Call pcp_remove_empty_up_to
  pcp_no_old:
  Call pcp_first_missing
  StrCpy $PCP_MADE $R0
SectionEnd

; vermo under "Open with" for text files and EPUBs: the application's own
; key with the command that opens a file (in a console of 80 x 25, as the
; Start-menu entry) and the types it supports, and its name in each type's
; OpenWithList.  The types' default programs are left as they are.
!define PCP_APP_KEY "Software\Classes\Applications\vermo.exe"
!macro PCP_OPEN_WITH
  WriteRegStr SHCTX "${PCP_APP_KEY}" "FriendlyAppName" "vermo, a book reader"
  WriteRegStr SHCTX "${PCP_APP_KEY}\DefaultIcon" "" '"$INSTDIR\vermo.exe",0'
  WriteRegStr SHCTX "${PCP_APP_KEY}\shell\open\command" "" \
    '"$SYSDIR\cmd.exe" /c mode con cols=80 lines=25 && "$INSTDIR\vermo.exe" "%1"'
  WriteRegStr SHCTX "${PCP_APP_KEY}\SupportedTypes" ".txt" ""
  WriteRegStr SHCTX "${PCP_APP_KEY}\SupportedTypes" ".epub" ""
  WriteRegStr SHCTX "Software\Classes\.txt\OpenWithList\vermo.exe" "" ""
  WriteRegStr SHCTX "Software\Classes\.epub\OpenWithList\vermo.exe" "" ""
!macroend
; Removes that again, and the types' keys where nothing else is left in them.
!macro PCP_NO_OPEN_WITH
  DeleteRegKey SHCTX "${PCP_APP_KEY}"
  DeleteRegKey SHCTX "Software\Classes\.txt\OpenWithList\vermo.exe"
  DeleteRegKey SHCTX "Software\Classes\.epub\OpenWithList\vermo.exe"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.txt\OpenWithList"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.epub\OpenWithList"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.txt"
  DeleteRegKey /ifempty SHCTX "Software\Classes\.epub"
!macroend

; In CPack's section, after the uninstall entry is written.
!macro PCP_AFTER_INSTALL
  !insertmacro PCP_OPEN_WITH
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  StrCmp $PCP_MADE "" +2
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "MadeFolder" "$PCP_MADE"
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
!macroend

Var PCP_UN_MADE

; At the uninstaller's start, while the uninstall entry is still there.
!macro PCP_BEFORE_UNINSTALL
  ReadRegStr $PCP_UN_MADE SHCTX "${UNINSTALL_KEY}" "MadeFolder"
  !insertmacro PCP_NO_OPEN_WITH
!macroend

Function un.onUninstSuccess
  ; The folders above $INSTDIR that the installer made, when empty.
  StrCpy $R0 $PCP_UN_MADE
  ${GetParent} "$INSTDIR" $R1
  StrCmp $R0 "$INSTDIR" pcp_parents_done
  Call un.pcp_remove_empty_up_to
  pcp_parents_done:
  DeleteRegKey /ifempty SHCTX "${VENDOR_KEY}"
  ; Run from its copy in %TEMP% (as an uninstaller started from its
  ; folder is), the copy cannot remove itself: a hidden command removes
  ; its folder once it has ended.
  ${GetFileName} "$EXEDIR" $R0
  StrCpy $R0 $R0 4
  StrCmp $R0 "~nsu" 0 pcp_in_place
  SetOutPath "$TEMP"
  ExecShell "" "$SYSDIR\cmd.exe" '/c cd /d "$TEMP" & ping -n 3 127.0.0.1 >nul & rd /s /q "$EXEDIR"' SW_HIDE
  pcp_in_place:
FunctionEnd
