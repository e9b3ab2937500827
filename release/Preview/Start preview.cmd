@echo off
rem SPDX-License-Identifier: MIT
rem Kestrawing's live preview without the simulator: this package's @BITS@ Kestrawing.gau and
rem GaugeSound.dll run on this machine and show in the default browser, at cruise, with the demo
rem sounds. Close this window or press Ctrl+C to stop it. USER-GUIDE.txt, "Test without the
rem simulator", says how to point it at your own panel's sounds and your own copy of the module.
setlocal
set "HERE=%~dp0"
"%HERE%kestrawing-live.exe" --module "%HERE%..\..\@MODULE@" --gauge-sound "%HERE%..\..\@GAUGE_SOUND@" --sounds "%HERE%..\..\DemoSounds" --scenario "%HERE%..\Scenarios\cruise.json" --open %*
rem A refusal (a port in use, a file missing) stays on the screen until a key is pressed.
if errorlevel 1 pause
