// vemtra: the calibration window. An optional first argument names an input file to open;
// --export-plots writes the fit's charts to a file instead, without a window.
#include <QApplication>
#include <QStringList>

#include "app/calib_form.h"
#include "app/export_plots_command.h"
#include "app/qt_dialogs.h"

int main(int argc, char* argv[]) {
    if (const std::optional<int> status = vemtra::RunExportPlotsCommand(argc, argv)) return *status;
    QApplication application(argc, argv);
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    vemtra::QtDialogs dialogs(vemtra::ApplicationTitle(QApplication::applicationFilePath()));
    vemtra::TCalib_Form form(dialogs, arguments);
    form.ShowAtStartUp();
    QApplication::exec();
    return 0;
}
