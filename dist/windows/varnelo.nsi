; The Windows installer of Varnelo (makensis, Unicode, Modern UI 2), built by
; dist/windows/CMakeLists.txt from the staged program folder:
;
;   makensis -INPUTCHARSET UTF8 -WX -DVERSION=<x.y.z> -DSTAGE=<folder> -DICON=<file.ico>
;            -DOUTFILE=<setup.exe> varnelo.nsi
;
; It installs for the current user (%LOCALAPPDATA%\Programs\Varnelo) or for all users
; (Program Files\Varnelo): the program and its licences, a Start-menu shortcut with the
; program's icon, an uninstaller, and the entry under Uninstall that Apps & features lists.
; The uninstaller removes exactly those, file by file: a folder chosen by the user may hold
; other files, so it is never removed recursively.
;
; Command line, as well as the pages: /S (silent), /CurrentUser or /AllUsers, /D=<folder>
; (last, unquoted, spaces allowed). The texts follow the system's language: Simplified
; Chinese or English.
;
; Left out on purpose: a language chooser (the system's language decides, as it does for the
; program itself), a licence page (the licences ask for no acceptance; they are installed
; beside the program), and desktop shortcuts or file associations (the tool opens no files).

Unicode true
ManifestDPIAware true
SetCompressor /SOLID lzma

!ifndef VERSION | STAGE | ICON | OUTFILE
  !error "Give -DVERSION=, -DSTAGE=, -DICON= and -DOUTFILE= (dist/windows/CMakeLists.txt does)"
!endif

!define PRODUCT "Varnelo"
!define PUBLISHER "The Varnelo developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"

; Per user, unless the user is an administrator, who may choose either (for all users unless
; told otherwise). The uninstaller takes the mode from its own command line (written into
; UninstallString), else from the entry that a previous install left.
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INIT_TEXT_ALLUSERSNOTPOSSIBLE "$(VarneloAllUsersNotPossible)"
!include MultiUser.nsh
!include MUI2.nsh
!include FileFunc.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\varnelo.exe"

!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first language is the fallback for systems in neither.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"

LangString VarneloAllUsersNotPossible ${LANG_ENGLISH} \
  "Your account may not install $(^Name) for all users of this computer. Run the installer \
   as an administrator, or install for yourself only (/CurrentUser)."
LangString VarneloAllUsersNotPossible ${LANG_SIMPCHINESE} \
  "您的帐户无权为本机所有用户安装 $(^Name)。请以管理员身份运行安装程序，或只为自己安装 (/CurrentUser)。"
LangString VarneloShortcutDescription ${LANG_ENGLISH} "Plate-number query"
LangString VarneloShortcutDescription ${LANG_SIMPCHINESE} "车牌号码查询"
LangString VarneloSectionProgram ${LANG_ENGLISH} "Program"
LangString VarneloSectionProgram ${LANG_SIMPCHINESE} "程序"

; What Explorer shows in the installer's own properties.
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "LegalCopyright" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"

Function .onInit
  ; /D= sets $INSTDIR before this runs; the install mode's default folder must not replace it.
  StrCpy $0 $INSTDIR
  !insertmacro MULTIUSER_INIT
  StrCmp $0 "" +2
  StrCpy $INSTDIR $0
FunctionEnd

Function un.onInit
  ; The uninstaller removes what is in its own folder, never the folder another install wrote
  ; into the registry.
  StrCpy $0 $INSTDIR
  !insertmacro MULTIUSER_UNINIT
  StrCpy $INSTDIR $0
FunctionEnd

Section "$(VarneloSectionProgram)" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  ; The same files as the portable ZIP, from the same staged folder.
  File "${STAGE}\varnelo.exe"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\zhi-mang-xing-OFL.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The shortcut starts the tool in its own folder and shows the executable's icon.
  CreateShortcut "${SHORTCUT}" "$INSTDIR\varnelo.exe" "" "$INSTDIR\varnelo.exe" 0 \
    SW_SHOWNORMAL "" "$(VarneloShortcutDescription)"

  ; SHCTX is HKLM for all users, HKCU for one (MultiUser's SetShellVarContext).
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\varnelo.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" \
    '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" \
    '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $1 $2 $3
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $1
SectionEnd

Section "Uninstall"
  Delete "${SHORTCUT}"
  Delete "$INSTDIR\varnelo.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\zhi-mang-xing-OFL.txt"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: whatever else the folder holds was not put there by the installer.
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
