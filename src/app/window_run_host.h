#pragma once
// The window as the calculation run sees it: the editor's lines, the order list, the offset
// check box, the results pane with the Results menu, and the message box.
#include <vector>

#include "core/calculation_run.h"

class QAction;
class QCheckBox;
class QComboBox;
class QPlainTextEdit;

namespace vemtra {

class Dialogs;

struct RunControls {
    const QPlainTextEdit& editor;
    QComboBox& orderList;
    const QCheckBox& offset;
    QPlainTextEdit& results;
    QAction& resultsMenu;
};

class WindowRunHost : public RunHost {
  public:
    WindowRunHost(RunControls controls, Dialogs& dialogs) : c_(controls), dialogs_(dialogs) {}

    int EditorLineCount() const override;
    Text EditorLine(int index) const override;
    int OrderIndex() const override;
    void SelectOrder(int index) override;
    bool OffsetChecked() const override;
    void AppendResultLines(const std::vector<Text>& lines) override;
    void ClearResults() override;
    void SetResultsWordWrap(bool wrap) override;
    void EnableResultsMenu() override;
    void ShowMessage(TextView message) override;

  private:
    RunControls c_;
    Dialogs& dialogs_;
};

}  // namespace vemtra
