// vemtra: the calibration window. An optional first argument names an input file to open.
#include <QApplication>
#include <QStringList>

#include "app/calib_form.h"
#include "app/qt_dialogs.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    vemtra::QtDialogs dialogs(vemtra::ApplicationTitle(QApplication::applicationFilePath()));
    vemtra::TCalib_Form form(dialogs, arguments);
    form.ShowAtStartUp();
    QApplication::exec();
    return 0;
}
