@echo off
rem Starts the Dravik core client: dravik_startup.cmd [ARCHIVE [-nolog]]
rem Needs Java 8 or later, under JAVA_HOME or on the path. CORECLIENT_JAVA_OPTIONS goes to it, such as -Xmx2g.
setlocal
set "ARCHIVE=%~1"
if not defined ARCHIVE set "ARCHIVE=coreclient.jar"
set "JAVA=java"
if defined JAVA_HOME set "JAVA=%JAVA_HOME%\bin\java"

rem Windows locks an archive that runs, so an update waits beside it for this start.
if exist "%ARCHIVE%.new" move /y "%ARCHIVE%.new" "%ARCHIVE%" >nul

"%JAVA%" %CORECLIENT_JAVA_OPTIONS% -jar "%ARCHIVE%" %2
