// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Results menu's commands: Write to file and Print of the results pane.
#include <QString>

class QPlainTextEdit;

namespace vemtra {

class Dialogs;

// Shows the save dialog with proposedName; writes the pane's lines, each followed by CR LF.
// On OK proposedName becomes the chosen name. Errors throw PlatformError.
void WriteResultsToFile(const QPlainTextEdit& pane, Dialogs& dialogs, QString& proposedName);

// Prints the pane's lines as the pane shows them (wrapped lines as on screen) in
// "Courier new" at 12 points. Errors throw PlatformError.
void PrintResults(const QPlainTextEdit& pane, Dialogs& dialogs);

}  // namespace vemtra
