// SPDX-License-Identifier: GPL-3.0-or-later
// The machine-readable forms read back: JSON through the library, the CSV point table, and the
// C header compiled and evaluated. Each number is checked against the run's 80-bit values and
// the report's printed texts.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "core/c_header.h"
#include "core/fit_evidence.h"
#include "core/fit_json.h"
#include "core/input_run.h"
#include "core/number_text.h"
#include "core/pad_field.h"
#include "core/point_table.h"
#include "core/report.h"
#include "report_cases.h"

namespace vemtra::cli::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

long double ReadBack(const std::string& text) {
    char* end = nullptr;
    const long double value = std::strtold(text.c_str(), &end);
    EXPECT_EQ(*end, '\0') << text;
    return value;
}

// The report's column for a calculated value: sign, 7 significant digits, 6 decimals.
std::string Printed(long double value) {
    // Appended, not "+" + ...: GCC 12 at -O3 warns falsely (-Wrestrict) on that form.
    const std::string field =
        PadField(std::string(value >= 0 ? "+" : "").append(GeneralText(value, 7)), 12, 6);
    return field.substr(field.find_first_not_of(' '));
}

// A JSON number holds the nearest double, null for "none".
void ExpectNumber(const json& number, std::optional<long double> value, const std::string& what) {
    if (!value) {
        EXPECT_TRUE(number.is_null()) << what;
        return;
    }
    ASSERT_TRUE(number.is_number()) << what << ": " << number;
    EXPECT_EQ(number.get<double>(), static_cast<double>(*value)) << what;
}

// A coefficient: the nearest double and the 21-digit text of the very 80-bit value.
void ExpectCoefficient(const json& c, long double value, const std::string& what) {
    ExpectNumber(c["value"], value, what);
    EXPECT_EQ(ReadBack(c["text"].get<std::string>()), value) << what;
}

struct InProcess {
    InputRun run;
    FitEvidence evidence;
};

InProcess Compute(const ReportCase& c) {
    InProcess p{RunInput(CasePath(c), c.order, c.offset, nullptr, 0), {}};
    EXPECT_EQ(p.run.outcome, Outcome::Report);
    p.evidence = ComputeEvidence(p.run.result);
    return p;
}

TEST(FitJsonTest, EveryNumberIsTheRunsValue) {
    for (const ReportCase& c : kReportCases) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> args = CaseArgs(c);
        args.insert(args.end(), {"--format", "json", CasePath(c)});
        const CalcOutcome outcome = RunCalc(args);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        const json document = json::parse(outcome.out);
        const InProcess p = Compute(c);
        const RunResult& r = p.run.result;
        const FitEvidence& e = p.evidence;
        EXPECT_EQ(document["schema"], "vemtra-fit/2");
        EXPECT_EQ(document["outcome"], "report");
        EXPECT_EQ(document["exit_status"], 0);
        EXPECT_EQ(document["offset"], c.offset ? 32768 : 0);
        const json& fit = document["fit"];
        ASSERT_EQ(fit["order"], r.order);
        ASSERT_EQ(fit["n"], r.points.size());

        ASSERT_EQ(fit["coefficients"].size(), static_cast<std::size_t>(r.order + 1));
        for (int j = 0; j <= r.order; ++j) {
            const json& coefficient = fit["coefficients"][j];
            const std::string what = "A[" + std::to_string(j) + "]";
            EXPECT_EQ(coefficient["power"], j);
            ExpectCoefficient(coefficient["report"], r.coefficients[j + 1], what);
            if (e.singular || !e.unavailable.empty()) {
                EXPECT_TRUE(coefficient["exact"].is_null());
                continue;
            }
            ExpectCoefficient(coefficient["exact"], e.coefficients[j].exact, what + " exact");
            EXPECT_EQ(coefficient["trust_digits"], e.coefficients[j].trustDigits);
            ExpectNumber(coefficient["uncertainty"], e.coefficients[j].uncertainty, what + " u");
        }
        EXPECT_EQ(fit["singular"], e.singular);
        if (e.singular || !e.unavailable.empty()) {
            // No points at all (c070): a report, but nothing to solve, and the reason said.
            EXPECT_EQ(fit["evidence_unavailable"], "the input has no data points");
            EXPECT_TRUE(fit["statistics"].is_null());
            EXPECT_TRUE(fit["points"].empty());
            continue;
        }
        EXPECT_TRUE(fit["evidence_unavailable"].is_null());

        const json& s = fit["statistics"];
        EXPECT_EQ(s["nu"], e.statistics.nu);
        ExpectNumber(s["rss"], e.statistics.rss, "rss");
        ExpectNumber(s["s"], e.statistics.s, "s");
        ExpectNumber(s["r_squared"], e.statistics.rSquared, "R2");
        ExpectNumber(s["condition_number"], e.statistics.conditionNumber, "condition");
        for (std::size_t i = 0; i < e.statistics.covariance.size(); ++i)
            for (std::size_t k = 0; k < e.statistics.covariance[i].size(); ++k)
                ExpectNumber(s["covariance"][i][k], e.statistics.covariance[i][k], "cov");
        const json& rows = fit["order_comparison"]["rows"];
        ASSERT_EQ(rows.size(), e.orders.rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i]["order"], e.orders.rows[i].order);
            ExpectNumber(rows[i]["s"], e.orders.rows[i].s, "order s");
            ExpectNumber(rows[i]["p_value"], e.orders.rows[i].pValue, "p");
        }

        // The points against the report's own table.
        const auto table = ReportRows(p.run.paneBytes);
        ASSERT_EQ(fit["points"].size(), table.size());
        for (std::size_t k = 0; k < table.size(); ++k) {
            const json& point = fit["points"][k];
            SCOPED_TRACE(k);
            EXPECT_EQ(point["line"], r.points[k].line);
            ExpectNumber(point["raw"], r.points[k].raw, "raw");
            ExpectNumber(point["x"], r.points[k].x, "x");
            ExpectNumber(point["reference"], r.points[k].y, "reference");
            // Seven printed digits of the nearest double agree with the report's column.
            EXPECT_EQ(Printed(point["calculated"].get<double>()), table[k][3]);
            ExpectNumber(point["standardized_residual"], e.points[k].standardized, "z");
            ExpectNumber(point["u_c"], e.points[k].curveUncertainty, "u_c");
        }
    }
}

// The text written straight away is the library's dump of the whole document, byte for byte:
// with and without evidence, offset or not, and for a run without a report.
TEST(FitJsonTest, WrittenTextIsTheDocumentsDump) {
    for (const ReportCase& c : kReportCases) {
        const InProcess p = Compute(c);
        for (const FitEvidence* evidence :
             {&p.evidence, static_cast<const FitEvidence*>(nullptr)}) {
            const FitJsonSource source{"in \"x\".CID", c.order, c.offset, 0, &p.run, evidence};
            EXPECT_EQ(FitJsonText(source), FitJsonText(FitJson(source))) << CasePath(c);
        }
    }
    InputRun none;
    none.outcome = Outcome::InputError;
    none.messages = {"ERROR in line #2: <x>"};
    const FitJsonSource source{"bad.CID", 2, false, 1, &none, nullptr};
    EXPECT_EQ(FitJsonText(source), FitJsonText(FitJson(source)));
}

using FitJsonFiles = ScratchFolderTest;

// Four points with the exact line y = 4x: residuals 1, -1, -1, 1, s = sqrt(2),
// u(A[0]) = sqrt(2 * 7/10), u(A[1]) = sqrt(2 / 5).
TEST_F(FitJsonFiles, ExactValuesOfAHandCheckedFit) {
    const fs::path& folder = folder_;
    WriteBytes(folder / "line.CID", "0 1\n1 3\n2 7\n3 13\n");
    const CalcOutcome outcome =
        RunCalc({"--order", "1", "--format", "json", (folder / "line.CID").string()});
    ASSERT_EQ(outcome.status, 0);
    const json fit = json::parse(outcome.out)["fit"];
    EXPECT_EQ(fit["coefficients"][0]["exact"]["text"], "0.00000000000000000000e+00");
    EXPECT_EQ(fit["coefficients"][1]["exact"]["text"], "4.00000000000000000000e+00");
    EXPECT_EQ(fit["coefficients"][0]["uncertainty"].get<double>(), std::sqrt(1.4));
    EXPECT_EQ(fit["coefficients"][1]["uncertainty"].get<double>(), std::sqrt(0.4));
    EXPECT_EQ(fit["statistics"]["s"].get<double>(), std::sqrt(2.0));
    EXPECT_EQ(fit["statistics"]["rss"], 4.0);
    EXPECT_EQ(fit["statistics"]["nu"], 2);
}

// No report: still one JSON document, with the messages, no fit, and the report's status.
TEST_F(FitJsonFiles, RunsWithoutAReport) {
    const fs::path& folder = folder_;
    WriteBytes(folder / "bad.CID", "1 2\nx\n3 4\n\xb5 1\n");
    WriteBytes(folder / "one.CID", "; one\n10 20\n");
    const struct {
        std::string file;
        int status;
        const char* outcome;
        std::vector<std::string> messages;
        std::string error;
    } cases[] = {
        {"bad.CID",
         1,
         "input-error",
         {"ERROR in line #1: <x>", "ERROR : >\xc2\xb5< cannot be interpreted !"},
         ""},
        {"one.CID", 2, "stopped", {}, "Invalid floating point operation"},
        {"absent.CID", 2, "unreadable", {}, "Cannot open file %s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = (folder / c.file).string();
        const CalcOutcome outcome = RunCalc({"--format", "json", path});
        EXPECT_EQ(outcome.status, c.status);
        const json document = json::parse(outcome.out);
        EXPECT_EQ(document["schema"], "vemtra-fit/2");
        EXPECT_EQ(document["input"], path);
        EXPECT_EQ(document["outcome"], c.outcome);
        EXPECT_EQ(document["exit_status"], c.status);
        EXPECT_EQ(document["messages"], json(c.messages));
        std::string error = c.error;
        if (const auto at = error.find("%s"); at != std::string::npos) error.replace(at, 2, path);
        EXPECT_EQ(document["error"], error.empty() ? json(nullptr) : json(error));
        EXPECT_TRUE(document["fit"].is_null());
    }
}

std::vector<std::string> CsvFields(const std::string& record) {
    std::vector<std::string> fields(1);
    for (const char ch : record) {
        if (ch == ',')
            fields.emplace_back();
        else
            fields.back() += ch;
    }
    return fields;
}

// Each CSV row read back rebuilds the report's table row byte for byte.
TEST(PointTableTest, ReadsBackIntoTheReportsRows) {
    for (const ReportCase& c : kReportCases) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> args = CaseArgs(c);
        args.insert(args.end(), {"--format", "csv", CasePath(c)});
        const CalcOutcome outcome = RunCalc(args);
        ASSERT_EQ(outcome.status, 0);
        const InProcess p = Compute(c);
        std::vector<std::string> reportLines, records;
        for (std::size_t at = 0, end; (end = p.run.paneBytes.find("\r\n", at)) != std::string::npos;
             at = end + 2)
            reportLines.push_back(p.run.paneBytes.substr(at, end - at));
        for (std::size_t at = 0, end; (end = outcome.out.find("\r\n", at)) != std::string::npos;
             at = end + 2)
            records.push_back(outcome.out.substr(at, end - at));
        ASSERT_EQ(records.size(), p.run.result.points.size() + 1);
        EXPECT_EQ(records[0],
                  "point,line,raw,x,reference,calculated,difference,"
                  "standardized_residual,u_c");
        const auto firstRow =
            std::find(reportLines.begin(), reportLines.end(), std::string(62, '-')) + 1;
        for (std::size_t k = 0; k + 1 < records.size(); ++k) {
            const std::vector<std::string> f = CsvFields(records[k + 1]);
            ASSERT_EQ(f.size(), 9u);
            const FitPoint& point = p.run.result.points[k];
            EXPECT_EQ(f[0], std::to_string(k + 1));
            EXPECT_EQ(f[1], std::to_string(point.line));
            EXPECT_EQ(ReadBack(f[2]), point.raw);
            EXPECT_EQ(ReadBack(f[3]), point.x);
            const long double calculated = ReadBack(f[5]);
            EXPECT_EQ(TableRow(static_cast<std::int32_t>(k + 1), point.x, ReadBack(f[4]),
                               calculated, ReadBack(f[6]), c.offset),
                      firstRow[static_cast<std::ptrdiff_t>(k)]);
            const PointEvidence& e = p.evidence.points[k];
            EXPECT_EQ(f[7].empty() ? std::nullopt : std::optional(ReadBack(f[7])), e.standardized);
            EXPECT_EQ(f[8].empty() ? std::nullopt : std::optional(ReadBack(f[8])),
                      e.curveUncertainty);
        }
    }
}

using CHeaderFiles = ScratchFolderTest;

// The header compiles as C and as C++; evaluated at every point, the long double form gives
// the report's calculated values exactly and the double form to the report's printed digits.
TEST_F(CHeaderFiles, CompiledHeaderGivesTheReportsValues) {
    const fs::path& folder = folder_;
    std::string program = "#include <cstdio>\n";
    std::string calls;
    for (const ReportCase& c : kReportCases) {
        std::vector<std::string> args = CaseArgs(c);
        const std::string header = (folder / (std::string(c.file) + ".h")).string();
        args.insert(args.end(), {"--format", "c", "--output", header, CasePath(c)});
        const CalcOutcome outcome = RunCalc(args);
        const InProcess p = Compute(c);
        if (p.run.result.points.empty()) {
            // No points determine no curve: no header for firmware (c070).
            EXPECT_EQ(outcome.status, 3) << c.file;
            EXPECT_EQ(outcome.err, "no C header: the input has no data points\n");
            EXPECT_FALSE(fs::exists(header));
            continue;
        }
        ASSERT_EQ(outcome.status, 0) << c.file << outcome.err;
        const CalcOutcome asC =
            vemtra::testing::RunProcess({"/usr/bin/gcc", "-std=c99", "-pedantic", "-Wall",
                                         "-Wextra", "-Werror", "-fsyntax-only", "-x", "c", header});
        ASSERT_EQ(asC.status, 0) << asC.err << ReadBytes(header);
        program += "#include \"" + header + "\"\n";
        const std::string stem = CIdentifierStem(c.file);
        for (const FitPoint& point : p.run.result.points) {
            // The raw reading as typed; x + offset is exact for these inputs' readings.
            char raw[64];
            std::snprintf(raw, sizeof raw, "%La", point.x + (c.offset ? kMeOffset : 0));
            calls += "    std::printf(\"%.20Le %.17g\\n\", " + stem + "_value_ld(" + raw + "L), " +
                     stem + "_value(static_cast<double>(" + raw + "L)));\n";
        }
    }
    program += "int main() {\n" + calls + "}\n";
    WriteBytes(folder / "main.cpp", program);
    const std::string binary = (folder / "evaluate").string();
    const CalcOutcome compiled = vemtra::testing::RunProcess(
        {"/usr/bin/g++", "-std=c++17", "-Wall", "-Wextra", "-Werror", "-O2", "-ffp-contract=off",
         "-o", binary, (folder / "main.cpp").string()});
    ASSERT_EQ(compiled.status, 0) << compiled.err;
    const CalcOutcome evaluated = vemtra::testing::RunProcess({binary});
    ASSERT_EQ(evaluated.status, 0);
    std::istringstream values(evaluated.out);
    for (const ReportCase& c : kReportCases) {
        SCOPED_TRACE(c.file);
        const InProcess p = Compute(c);
        const auto table = ReportRows(p.run.paneBytes);
        auto coefficients = std::make_unique<TDataArray>();
        for (int slot = 1; slot <= 6; ++slot)
            (*coefficients)[slot] = p.run.result.coefficients[slot];
        for (std::size_t k = 0; k < table.size(); ++k) {
            std::string ld, d;
            values >> ld >> d;
            EXPECT_EQ(ReadBack(ld), CalculatedValue(*coefficients, p.run.result.points[k].x)) << k;
            EXPECT_EQ(Printed(ReadBack(ld)), table[k][3]) << k;
            EXPECT_EQ(Printed(ReadBack(d)), table[k][3]) << k;
        }
    }
}

TEST(CHeaderTest, NamesFromOutsideTextStaySafe) {
    const struct {
        const char* path;
        const char* stem;
    } names[] = {
        {"in/PT100-7.CID", "cal_PT100_7"},
        {"probe", "cal_probe"},
        {"a__b_.CID", "cal_a_b"},
        {"dir.x/-", "cal"},
        {"7up.IN", "cal_7up"},
        {"x/*/.CID", "cal_CID"},
    };
    for (const auto& n : names) EXPECT_EQ(CIdentifierStem(n.path), n.stem) << n.path;
    // A name that tries to end the comment and inject code stays inside the comment.
    RunResult run{
        RunEnding::Report, 1, {0, 1.5L, 0.5L}, false, {{-1, 1, 1, -1}, {1, 1, 2, 1}, {1, 3, 3, 1}}};
    const std::string header =
        CHeader(run, {"x*/ int evil; /*\n#include <stdlib.h>.CID", "2026-01-01T00:00:00Z", 1, {}});
    EXPECT_EQ(header.find("*/ int evil"), std::string::npos);
    EXPECT_EQ(header.find("\n#include"), std::string::npos);
    EXPECT_NE(header.find(" * Input: x?/ int evil; /??#include ?stdlib.h?.CID\n"),
              std::string::npos)
        << header;
}

// The texts are the same in a locale with a decimal comma.
TEST(FormatsLocaleTest, DecimalPointInEveryLocale) {
    const ReportCase c = kReportCases[1];
    const InProcess p = Compute(c);
    auto texts = [&] {
        return FitJsonText(FitJson({"x.CID", c.order, c.offset, 0, &p.run, &p.evidence})) +
               PointTableCsv(p.run.result, &p.evidence) +
               CHeader(p.run.result, {"x.CID", "2026-01-01T00:00:00Z", 0.25L, 0.5L});
    };
    const std::string plain = texts();
    EXPECT_NE(plain.find("_STANDARD_DEVIATION 2.50000000000000000000e-01L"), std::string::npos);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no de_DE.UTF-8";
    const std::string german = texts();
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(german, plain);
}

}  // namespace
}  // namespace vemtra::cli::testing
