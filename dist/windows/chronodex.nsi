; The Windows installer of the suite, built by scripts/build-windows.sh with Debian's makensis:
;   makensis -DDIST=<programs folder> -DOUTFILE=<setup.exe> -DVERSION=<x.y.z> chronodex.nsi
; It installs the programs with their DLLs, Qt's plugins and French texts, puts the start-menu
; entries in the installation's language (French or English), makes the aliases QTA and
; QTA Export with createalias for the data folder chosen, and registers its uninstaller.
; Unattended: chronodex-setup.exe /S [/DATA=folder] [/D=installation folder] (/D= comes last).

; A 64-bit installer for the 64-bit programs: it runs where they run, and sees the 64-bit
; Program Files and registry without redirection.
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

Name "Chronodex ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Chronodex"
InstallDirRegKey HKLM "Software\Chronodex" "InstallDir"
RequestExecutionLevel admin

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Chronodex"

Var DataDir
Var StartMenuFolder

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
; The data folder: the aliases of the installation point to it and to its Export folder.
!define MUI_PAGE_HEADER_TEXT "$(DataPageTitle)"
!define MUI_PAGE_HEADER_SUBTEXT "$(DataPageSubtitle)"
!define MUI_DIRECTORYPAGE_TEXT_TOP "$(DataPageText)"
!define MUI_DIRECTORYPAGE_VARIABLE $DataDir
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "French"
!insertmacro MUI_LANGUAGE "English"

LangString DataPageTitle ${LANG_FRENCH} "Dossier des données"
LangString DataPageTitle ${LANG_ENGLISH} "Data folder"
LangString DataPageSubtitle ${LANG_FRENCH} "Choisissez où Chronodex garde ses tables."
LangString DataPageSubtitle ${LANG_ENGLISH} "Choose where Chronodex keeps its tables."
LangString DataPageText ${LANG_FRENCH} "Les tables de Chronodex seront dans ce dossier, et les fichiers de paie dans son sous-dossier Export. Un dossier qui a déjà des données est gardé tel quel."
LangString DataPageText ${LANG_ENGLISH} "Chronodex keeps its tables in this folder, and the payroll files in its Export subfolder. A folder that already holds data is kept as it is."
LangString EntryMain ${LANG_FRENCH} "Chronodex"
LangString EntryMain ${LANG_ENGLISH} "Chronodex"
LangString EntryPoll ${LANG_FRENCH} "Horloges Chronodex"
LangString EntryPoll ${LANG_ENGLISH} "Chronodex Clocks"
LangString EntryBackup ${LANG_FRENCH} "Sauvegarde Chronodex"
LangString EntryBackup ${LANG_ENGLISH} "Chronodex Backup"
LangString EntryUninstall ${LANG_FRENCH} "Désinstaller Chronodex"
LangString EntryUninstall ${LANG_ENGLISH} "Uninstall Chronodex"
LangString AliasFailed ${LANG_FRENCH} "Les alias de l'installation n'ont pas pu être créés (createalias a rendu le code $0). Lancez createalias DOSSIER DOSSIER\Export une fois l'installation terminée."
LangString AliasFailed ${LANG_ENGLISH} "The installation's aliases could not be made (createalias returned $0). Run createalias FOLDER FOLDER\Export once the installation is over."

Function .onInit
  StrCpy $DataDir "C:\Chronodex\Data"
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/DATA=" $R1
  ${IfNot} ${Errors}
    StrCpy $DataDir $R1
  ${EndIf}
FunctionEnd

Section "Chronodex" SecMain
  SectionIn RO
  SetOutPath "$INSTDIR"
  File /r "${DIST}/*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$DataDir"
  CreateDirectory "$DataDir\Export"
  ; An existing alias is never changed: createalias keeps it.
  ExecWait '"$INSTDIR\createalias.exe" "$DataDir" "$DataDir\Export"' $0
  ${If} $0 != 0
    MessageBox MB_ICONEXCLAMATION "$(AliasFailed)" /SD IDOK
    DetailPrint "createalias: $0"
  ${EndIf}

  SetShellVarContext all
  StrCpy $StartMenuFolder "$SMPROGRAMS\Chronodex"
  CreateDirectory "$StartMenuFolder"
  ; The programs start in the data folder: the polls' punch data files, their Archive folder and
  ; the import's Reject.dat go there (a shortcut's working folder is the output path).
  SetOutPath "$DataDir"
  CreateShortcut "$StartMenuFolder\$(EntryMain).lnk" "$INSTDIR\chronodex.exe"
  CreateShortcut "$StartMenuFolder\$(EntryPoll).lnk" "$INSTDIR\poll.exe"
  CreateShortcut "$StartMenuFolder\$(EntryBackup).lnk" "$INSTDIR\backup.exe"
  SetOutPath "$INSTDIR"
  CreateShortcut "$StartMenuFolder\$(EntryUninstall).lnk" "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "Software\Chronodex" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "Software\Chronodex" "StartMenuFolder" "$StartMenuFolder"
  WriteRegStr HKLM "Software\Chronodex" "DataDir" "$DataDir"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Chronodex"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Chronodex"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; The programs and the menu go; the data folder, its tables and the settings file stay.
Section "Uninstall"
  SetShellVarContext all
  ReadRegStr $StartMenuFolder HKLM "Software\Chronodex" "StartMenuFolder"
  ${If} $StartMenuFolder != ""
    RMDir /r "$StartMenuFolder"
  ${EndIf}
  RMDir /r "$INSTDIR\plugins"
  RMDir /r "$INSTDIR\translations"
  Delete "$INSTDIR\*.exe"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\qt.conf"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\Chronodex"
SectionEnd
