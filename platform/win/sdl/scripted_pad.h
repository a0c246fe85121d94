// A virtual controller driven by text commands, for end-to-end tests of the
// real program: off unless the environment variable DROVANE_TEST_PAD names a
// file or a FIFO to read them from.  One command a line:
//   plug                  attach the virtual controller (one at most); the
//                           commands after it run once the program has
//                           opened it
//   unplug                pull it out again
//   press BUTTON          BUTTON as SDL names it: a, b, back, start, dpup,
//   release BUTTON          dpdown, dpleft, dpright, x, y, guide, ...
//   axis AXIS VALUE       AXIS: leftx, lefty, rightx, righty, lefttrigger,
//                           righttrigger; VALUE -32768 .. 32767
// Blank lines and lines starting with # are skipped; a bad command is
// reported on standard error and skipped.
#pragma once

#include <string>

namespace winlayer {

// Opens the file DROVANE_TEST_PAD names (SDL's controller support must be
// running); does nothing when the variable is unset or empty.
void StartScriptedPad();
// Runs every whole command line that has arrived since the last call.
void PollScriptedPad();
// Pulls the controller out and closes the file.
void StopScriptedPad();
// True while commands are being read.
bool ScriptedPadActive();
// Runs one command line; false with a reason when it is not a valid command.
bool RunPadCommand(const std::string& line, std::string& error);

}  // namespace winlayer
