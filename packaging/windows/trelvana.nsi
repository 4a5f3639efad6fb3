; The per-user installer of Trelvana for Windows: no administrator rights,
; into the user's own programs folder, with an uninstaller listed under the
; system's installed programs and a Start-menu entry for the window.
; makensis gets VERSION, DATE (the release's, from debian/changelog), FILES
; (the folder with the programs and the licences), ICON (the program's) and
; OUTFILE from packaging/windows/CMakeLists.txt.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
; No file times in the installer: two builds from the same files are the same.
SetDateSave off
RequestExecutionLevel user

!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Trelvana"
Name "Trelvana ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Trelvana"
BrandingText "Trelvana ${VERSION} (${DATE})"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Trelvana"
VIAddVersionKey "ProductVersion" "${VERSION} (${DATE})"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Trelvana ${VERSION} installer"
VIAddVersionKey "LegalCopyright" "${COPYRIGHT}"

LicenseData "${FILES}\LICENSE.txt"
Icon "${ICON}"
UninstallIcon "${ICON}"
Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; The Start-menu entry is the user's own (RequestExecutionLevel user).
Section
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${FILES}\Trelvana.exe"
  File "${FILES}\trelvana-batch.exe"
  File "${FILES}\LICENSE.txt"
  File "${FILES}\FONTS-LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Trelvana.lnk" "$INSTDIR\Trelvana.exe" "" "$INSTDIR\Trelvana.exe" 0
  WriteRegStr HKCU "${KEY}" "DisplayName" "Trelvana"
  WriteRegStr HKCU "${KEY}" "DisplayIcon" '"$INSTDIR\Trelvana.exe",0'
  WriteRegStr HKCU "${KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\Trelvana.lnk"
  Delete "$INSTDIR\Trelvana.exe"
  Delete "$INSTDIR\trelvana-batch.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\FONTS-LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${KEY}"
SectionEnd
