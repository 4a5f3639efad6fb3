; The per-user installer of Trelvana for Windows: no administrator rights,
; into the user's own programs folder, with an uninstaller listed under the
; system's installed programs. makensis gets VERSION, DATE (the release's,
; from debian/changelog), FILES (the folder with the programs and the
; licence) and OUTFILE from packaging/windows/CMakeLists.txt.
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
Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section
  SetOutPath "$INSTDIR"
  File "${FILES}\trelvana-batch.exe"
  File "${FILES}\LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKCU "${KEY}" "DisplayName" "Trelvana"
  WriteRegStr HKCU "${KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$INSTDIR\trelvana-batch.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${KEY}"
SectionEnd
