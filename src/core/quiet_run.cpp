#include "core/quiet_run.h"

namespace vemtra {
namespace {

class QuietHost : public RunHost {
  public:
    QuietHost(const std::vector<std::string>& lines, int order, bool offset)
        : lines_(lines), orderIndex_(order - 1), offset_(offset) {}
    int EditorLineCount() const override { return static_cast<int>(lines_.size()); }
    Text EditorLine(int index) const override {
        return WidenLatin1(lines_[static_cast<std::size_t>(index)]);
    }
    int OrderIndex() const override { return orderIndex_; }
    void SelectOrder(int index) override { orderIndex_ = index; }
    bool OffsetChecked() const override { return offset_; }
    void AppendResultLines(const std::vector<Text>&) override {}
    void ClearResults() override {}
    void SetResultsWordWrap(bool) override {}
    void EnableResultsMenu() override {}
    void ShowMessage(TextView) override {}

  private:
    const std::vector<std::string>& lines_;
    int orderIndex_;
    bool offset_;
};

}  // namespace

RunResult RunLines(const std::vector<std::string>& lines, int order, bool offset) {
    QuietHost host(lines, order, offset);
    return CalculationRun(host);
}

}  // namespace vemtra
