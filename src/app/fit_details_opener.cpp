// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fit_details_opener.h"

#include <QObject>

#include "app/calib_form.h"
#include "app/fit_details_window.h"

namespace vemtra {
namespace {

// The main window as the details window sees it; a child of the main window.
class FormFitSource : public QObject, public FitSource {
  public:
    explicit FormFitSource(TCalib_Form& form) : QObject(&form), form_(form) {
        setObjectName("FitDetailsSource");
    }
    std::optional<RunResult> lastRun() const override { return form_.lastRun(); }
    void selectOrderAndCalculate(int order) override { form_.selectOrderAndCalculate(order); }

  private:
    TCalib_Form& form_;
};

}  // namespace

FitDetailsWindow* OpenFitDetails(TCalib_Form& form, Dialogs& dialogs) {
    auto* window = form.findChild<FitDetailsWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (window == nullptr) {
        auto* source = new FormFitSource(form);
        window = new FitDetailsWindow(*source, dialogs, &form);
        QObject::connect(&form, &TCalib_Form::calculationFinished, window,
                         &FitDetailsWindow::Refresh);
    }
    window->Present();
    return window;
}

}  // namespace vemtra
