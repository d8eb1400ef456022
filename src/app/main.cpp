// SPDX-License-Identifier: GPL-3.0-or-later
// vemtra: the calibration window. An optional first argument names an input file to open;
// --help and --version answer on standard output without opening a window; --export-plots
// writes the fit's charts to a file instead, and --certificate a calibration certificate, both
// without a window.
#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <string_view>
#include <vector>

#include "app/calib_form.h"
#include "app/certificate_command.h"
#include "app/export_plots_command.h"
#include "app/qt_dialogs.h"
#include "app/window_arguments.h"

int main(int argc, char* argv[]) {
    if (const std::optional<int> status = vemtra::RunExportPlotsCommand(argc, argv)) return *status;
    if (const std::optional<int> status = vemtra::RunCertificateCommand(argc, argv)) return *status;
    const std::vector<std::string_view> raw(argv + (argc > 0 ? 1 : 0), argv + argc);
    const vemtra::WindowArguments parsed = vemtra::ParseWindowArguments(raw);
    switch (parsed.action) {
        case vemtra::WindowArguments::Action::ShowVersion:
            std::fputs(vemtra::kWindowVersionText, stdout);
            return 0;
        case vemtra::WindowArguments::Action::ShowHelp:
            std::fputs(vemtra::kWindowUsageText, stdout);
            return 0;
        case vemtra::WindowArguments::Action::Open:
            break;
    }

    QApplication application(argc, argv);
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.vemtra.vemtra"));
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    if (parsed.skipSeparator && !arguments.isEmpty() && arguments.constFirst() == "--")
        arguments.removeFirst();
    vemtra::QtDialogs dialogs(vemtra::ApplicationTitle(QApplication::applicationFilePath()));
    vemtra::TCalib_Form form(dialogs, arguments);
    form.ShowAtStartUp();
    QApplication::exec();
    return 0;
}
