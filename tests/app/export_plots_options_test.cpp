// SPDX-License-Identifier: GPL-3.0-or-later
// The window program's --export-plots arguments, parsed without Qt.
#include "app/export_plots_options.h"

#include <gtest/gtest.h>

namespace vemtra {
namespace {

TEST(ExportPlotsOptionsTest, UsableForms) {
    const struct {
        std::vector<std::string_view> args;
        const char* output;
        int order;
        bool offset;
        const char* input;
    } cases[] = {
        {{"--export-plots", "a.svg", "in.CID"}, "a.svg", 2, false, "in.CID"},
        {{"--export-plots=out/b.PNG", "--order", "5", "--me-offset", "x.IN"},
         "out/b.PNG",
         5,
         true,
         "x.IN"},
        {{"--export-plots", "c.pdf", "--order=1", "--", "-weird.CID"},
         "c.pdf",
         1,
         false,
         "-weird.CID"},
        {{"--export-plots", "d.Svg", "-"}, "d.Svg", 2, false, "-"},
        // The options in any order, the export's among them.
        {{"--order", "1", "--export-plots", "e.svg", "IN"}, "e.svg", 1, false, "IN"},
        {{"IN", "--me-offset", "--export-plots=f.pdf"}, "f.pdf", 2, true, "IN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        EXPECT_TRUE(AsksForPlotExport(c.args));
        const ParsedExportPlots parsed = ParseExportPlotsArguments(c.args);
        EXPECT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.options.output, c.output);
        EXPECT_EQ(parsed.options.order, c.order);
        EXPECT_EQ(parsed.options.meOffset, c.offset);
        EXPECT_EQ(parsed.options.input, c.input);
    }
}

TEST(ExportPlotsOptionsTest, Refusals) {
    const struct {
        std::vector<std::string_view> args;
        const char* error;
    } cases[] = {
        {{"--export-plots", "a.svg"}, "no input file"},
        {{"--export-plots"}, "--export-plots needs a value"},
        {{"--export-plots", "a.txt", "in"},
         "--export-plots needs a file name ending in .png, "
         ".svg or .pdf, not \"a.txt\""},
        {{"--export-plots", ".png", "in"},
         "--export-plots needs a file name ending in .png, "
         ".svg or .pdf, not \".png\""},
        {{"--export-plots", "dir.svg/plot", "in"},
         "--export-plots needs a file name ending in "
         ".png, .svg or .pdf, not \"dir.svg/plot\""},
        {{"--export-plots", "a.svg", "--order", "6", "in"}, "--order takes 1 to 5, not \"6\""},
        {{"--export-plots", "a.svg", "--order", "2x", "in"}, "--order takes 1 to 5, not \"2x\""},
        {{"--export-plots", "a.svg", "--me-offset=1", "in"}, "--me-offset takes no value"},
        {{"--export-plots", "a.svg", "in", "more"}, "more than one input file"},
        {{"--export-plots", "a.svg", "--export-plots", "b.svg", "in"},
         "--export-plots given twice"},
        {{"--export-plots", "a.svg", "--coefficients", "in"}, "unknown option --coefficients"},
        {{"--order", "1", "-platform", "offscreen", "--export-plots", "a.svg", "in"},
         "unknown option -platform"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(ParseExportPlotsArguments(c.args).error, c.error);
    }
    // The window's own arguments are not the export's.
    for (const std::vector<std::string_view>& window : {std::vector<std::string_view>{},
                                                        {"in.CID"},
                                                        {"--", "--export-plots", "a.svg"},
                                                        {"--export-plotsx", "a.svg"}})
        EXPECT_FALSE(AsksForPlotExport(window));
    // Help wins over every problem of the export's arguments.
    for (const std::vector<std::string_view>& help :
         {std::vector<std::string_view>{"--export-plots", "a.txt", "-h"},
          {"--help", "--order", "9", "--export-plots", "a.svg"}}) {
        const ParsedExportPlots parsed = ParseExportPlotsArguments(help);
        EXPECT_TRUE(parsed.help);
        EXPECT_EQ(parsed.error, "");
    }
}

}  // namespace
}  // namespace vemtra
