// The largest run the window takes: 6145 data lines at 5th order with comments, through a
// minimal host that only looks at what it is given (the window's own insertion is not the run's).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/calculation_run.h"
#include "core/data_array.h"
#include "largest_input.h"

namespace {

using vemtra::Text;
using vemtra::TextView;

std::vector<Text> LargestInput() {
    std::vector<Text> lines;
    for (const std::string& line : vemtra::bench::LargestInputLines())
        lines.push_back(vemtra::WidenAscii(line));
    return lines;
}

class BenchHost : public vemtra::RunHost {
  public:
    explicit BenchHost(const std::vector<Text>& editor) : editor_(editor) {}
    int EditorLineCount() const override { return static_cast<int>(editor_.size()); }
    Text EditorLine(int index) const override { return editor_[index]; }
    int OrderIndex() const override { return orderIndex_; }
    void SelectOrder(int index) override { orderIndex_ = index; }
    bool OffsetChecked() const override { return false; }
    void AppendResultLines(const std::vector<Text>& lines) override {
        paneLines_ += lines.size();
        for (const Text& line : lines) paneCharacters_ += line.size();
    }
    void ClearResults() override { paneLines_ = paneCharacters_ = 0; }
    void SetResultsWordWrap(bool) override {}
    void EnableResultsMenu() override {}
    void ShowMessage(TextView) override { std::abort(); }  // the input has no faults
    void Reset() {
        ClearResults();
        orderIndex_ = 4;
    }
    std::size_t PaneLines() const { return paneLines_; }
    std::size_t PaneCharacters() const { return paneCharacters_; }

  private:
    const std::vector<Text>& editor_;
    int orderIndex_ = 4;
    std::size_t paneLines_ = 0;
    std::size_t paneCharacters_ = 0;
};

void BM_LargestRunAtFifthOrder(benchmark::State& state) {
    const std::vector<Text> editor = LargestInput();
    BenchHost host(editor);
    for (auto _ : state) {
        host.Reset();
        benchmark::DoNotOptimize(vemtra::CalculationRun(host));
    }
    if (host.PaneLines() < static_cast<std::size_t>(vemtra::kDataArraySize)) std::abort();
    state.counters["pane_chars"] = static_cast<double>(host.PaneCharacters());
}
BENCHMARK(BM_LargestRunAtFifthOrder)->Unit(benchmark::kMillisecond);

}  // namespace
