; The Windows installer: per user, no administrator; the program in
; %LOCALAPPDATA%\Programs\Quilmorant, an entry in the Start menu with its
; icon, and an uninstaller (also in Settings' list of apps) that removes
; everything it put there. cmake/pack_windows.cmake runs makensis on it with
; VERSION, STAGE (the folder of files to install), ICON and OUTFILE defined.
; Silent: quilmorant-VERSION-setup.exe /S, and uninstall.exe /S.
; 64-bit, as the program is.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quilmorant"

Name "Quilmorant"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Quilmorant"
Icon "${ICON}"
UninstallIcon "${ICON}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "Quilmorant"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "Quilmorant ${VERSION} installer"
VIAddVersionKey /LANG=1033 "LegalCopyright" "the Quilmorant developers, MIT License"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${STAGE}/quilmorant.exe"
  File "${STAGE}/LICENSE.txt"
  File "${STAGE}/README.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Quilmorant.lnk" "$INSTDIR\quilmorant.exe" "" "$INSTDIR\quilmorant.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Quilmorant"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quilmorant.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "the Quilmorant developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\Quilmorant.lnk"
  Delete "$INSTDIR\quilmorant.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The folder of per-user programs, if the installer was the one to make it.
  RMDir "$LOCALAPPDATA\Programs"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; The list of apps itself, if the installer was the one to make it.
  DeleteRegKey /ifempty HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall"
  ; The uninstaller runs from a copy in the temporary folder, which it marks
  ; for deletion at the next start; the folder of that copy goes after it.
  RMDir /REBOOTOK "$EXEDIR"
SectionEnd
