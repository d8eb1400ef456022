// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Results menu's "Fit details": one details window per main window, created on first use,
// raised afterwards, following every "calculate" of the main window.
namespace vemtra {

class Dialogs;
class FitDetailsWindow;
class TCalib_Form;

FitDetailsWindow* OpenFitDetails(TCalib_Form& form, Dialogs& dialogs);

}  // namespace vemtra
