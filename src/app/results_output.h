// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Results menu's commands: Write to file and Print of the results pane.
class QPlainTextEdit;

namespace vemtra {

class Dialogs;
struct FileDialogSettings;

// Shows the save dialog as settings give it; writes the pane's lines, each followed by CR LF.
// On OK the settings keep the chosen name as the next proposal. Errors throw PlatformError.
void WriteResultsToFile(const QPlainTextEdit& pane, Dialogs& dialogs, FileDialogSettings& settings);

// Prints the pane's lines as the pane shows them (wrapped lines as on screen) in
// "Courier new" at 12 points. Errors throw PlatformError.
void PrintResults(const QPlainTextEdit& pane, Dialogs& dialogs);

}  // namespace vemtra
