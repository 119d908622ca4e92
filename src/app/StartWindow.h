#pragma once

struct CommandLine;
class TCacheFindForm;

// Does to the new main window what the command line asks: a folder goes into the path box and to the top
// of the path history, as a path typed there does when it is searched.
void ApplyCommandLine(TCacheFindForm& form, const CommandLine& commandLine);
