// SPDX-License-Identifier: GPL-3.0-or-later
// The machine forms of a calibration with known uncertainties: the JSON document parsed back
// field by field (and written the fast way byte for byte as the library dumps it), the point
// table and the C header on the weighted curve. Numbers are checked against the published
// straight-line example and hand-worked budgets.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/c_header.h"
#include "core/fit_json.h"
#include "core/known_uncertainty.h"
#include "core/number_format.h"
#include "core/point_table.h"
#include "core/uncertainty_file.h"
#include "support/process_runner.h"
#include "support/scratch_folder.h"

namespace vemtra {
namespace {

using nlohmann::json;

// ISO/TS 28037, 6.3, first example, with a unit line first: the points are on lines 2..7.
// a = 28/15, b = 123/70, covariance [[13/60, -1/20], [-1/20, 1/70]], chi^2 = 874/525, nu = 4.
constexpr const char* kIsoInput = "; Raw unit : s\n1 3.3\n2 5.6\n3 7.1\n4 9.3\n5 10.7\n6 12.1\n";

class KnownUncertaintyFormats : public testing::ScratchFolderTest {
  protected:
    void SetUp() override {
        ScratchFolderTest::SetUp();
        run_ = RunInput(File("iso.CID", kIsoInput), 1, false, nullptr, 0);
        ASSERT_EQ(run_.outcome, Outcome::Report);
        evidence_ = ComputeEvidence(run_.result);
        UncertaintySpec asked;
        asked.ref = 0.5L;
        asked.common = 0.25L;
        fit_ = FitWithKnownUncertainties(run_.result.points, run_.result.order, asked);
        ASSERT_TRUE(fit_.error.empty()) << fit_.error;
    }
    FitJsonSource Source() const { return {"iso.CID", 1, false, 0, &run_, &evidence_}; }
    InputRun run_;
    FitEvidence evidence_;
    KnownUncertaintyFit fit_;
};

void ExpectCloseTo(const json& number, long double truth, double tolerance, const char* what) {
    ASSERT_TRUE(number.is_number()) << what << ": " << number;
    EXPECT_NEAR(number.get<double>(), static_cast<double>(truth), tolerance) << what;
}

TEST_F(KnownUncertaintyFormats, JsonFieldByField) {
    QuantityUnits units;
    units.raw.unit = "s";
    units.reference.name = "temperature";
    units.reference.unit = "\u00b0C";
    const ReadingCurve curve = CurveForReadings(run_.result.points, 1, 0, &fit_);
    FitJsonSource source = Source();
    source.weighted = &fit_;
    source.units = &units;
    source.readings = {
        EvaluateReading(curve, ReadingDirection::Forward, "4", 4, 0.1L, false, CoverageRule::K2),
        EvaluateReading(curve, ReadingDirection::Inverse, "10.5", 10.5L, 0.5L, false,
                        CoverageRule::K2),
        EvaluateReading(curve, ReadingDirection::Forward, "7", 7, 0, false, CoverageRule::K2)};
    const std::string text = FitJsonText(source);
    EXPECT_EQ(text, FitJsonText(FitJson(source)));
    const json document = json::parse(text);
    EXPECT_EQ(document["schema"], "vemtra-fit/2");
    const json& fit = document["fit"];

    // The additions stand before "points", which stays last (checked on the text: the parsed
    // object sorts its keys).
    EXPECT_LT(text.find("\"units\""), text.find("\"weighted\""));
    EXPECT_LT(text.find("\"weighted\""), text.find("\"readings\""));
    EXPECT_LT(text.find("\"readings\""), text.find("\"points\""));
    EXPECT_EQ(fit["points"].size(), 6u);

    EXPECT_EQ(fit["units"], json::parse(R"({"raw": {"name": null, "unit": "s"},
        "reference": {"name": "temperature", "unit": "\u00b0C"}})"));

    const json& w = fit["weighted"];
    EXPECT_TRUE(w["unavailable"].is_null());
    EXPECT_EQ(w["method"], "wls");
    EXPECT_EQ(w["order"], 1);
    EXPECT_EQ(w["n"], 6);
    EXPECT_EQ(w["p"], 2);
    EXPECT_EQ(w["nu"], 4);
    const long double exact[] = {28.0L / 15, 123.0L / 70};
    for (std::size_t k = 0; k < 2; ++k) {
        const long double value =
            std::strtold(w["coefficients"][k]["text"].get<std::string>().c_str(), nullptr);
        EXPECT_EQ(value, fit_.coefficients[k]);
        EXPECT_NEAR(value, exact[k], 4e-19L);
        EXPECT_EQ(w["coefficients"][k]["value"].get<double>(), static_cast<double>(value));
    }
    const long double covariance[2][2] = {{13.0L / 60, -1.0L / 20}, {-1.0L / 20, 1.0L / 70}};
    const long double factor = 874.0L / 525 / 4;
    for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 2; ++k) {
            ExpectCloseTo(w["covariance"][j][k], covariance[j][k], 1e-16, "covariance");
            ExpectCloseTo(w["scaled_covariance"][j][k], covariance[j][k] * factor, 1e-16,
                          "scaled covariance");
        }
    ExpectCloseTo(w["uncertainties"][0], std::sqrt(13.0L / 60), 1e-16, "u(a)");
    ExpectCloseTo(w["scaled_uncertainties"][1], std::sqrt(factor / 70), 1e-16, "scaled u(b)");
    ExpectCloseTo(w["chi_squared"], 874.0L / 525, 1e-15, "chi^2");
    ExpectCloseTo(w["p_value"], 0.7971082686L, 1e-10, "p");
    EXPECT_EQ(w["consistent"], true);
    EXPECT_EQ(w["iterations"], 0);
    EXPECT_EQ(w["converged"], true);
    EXPECT_EQ(w["common_uncertainty"], 0.25);
    EXPECT_EQ(w["order_comparison"]["test"], "chi-squared difference");
    EXPECT_EQ(w["order_comparison"]["recommended"], 1);
    ExpectCloseTo(w["order_comparison"]["rows"][1]["chi_squared"], 73.0L / 140, 1e-15, "chi^2 2");
    ExpectCloseTo(w["order_comparison"]["rows"][1]["chi_squared_drop"], 874.0L / 525 - 73.0L / 140,
                  1e-15, "D 2");
    EXPECT_EQ(w["outliers"]["flagged"], json::array());
    ExpectCloseTo(w["outliers"]["critical"], 6.2315434733665L, 1e-9, "t(3) at 5 % / 6");
    EXPECT_FALSE(w["outliers"]["rule"].get<std::string>().empty());

    // x0 = 4, u(x0) = 0.1, common 0.25: curve 0.2126925, reading 0.1757143, u_c = 0.3723085.
    const json& forward = fit["readings"][0];
    EXPECT_EQ(forward["kind"], "forward");
    EXPECT_EQ(forward["typed"], "4");
    EXPECT_EQ(forward["reading"], 4.0);
    EXPECT_EQ(forward["u_reading"], 0.1);
    ExpectCloseTo(forward["value"], 28.0L / 15 + 4 * 123.0L / 70, 1e-14, "value");
    ExpectCloseTo(forward["sensitivity"], 123.0L / 70, 1e-15, "sensitivity");
    ExpectCloseTo(forward["terms"]["curve"], 0.21269248984883137L, 1e-15, "curve");
    ExpectCloseTo(forward["terms"]["reading"], 0.17571428571428571L, 1e-15, "reading");
    EXPECT_EQ(forward["terms"]["common"], 0.25);
    EXPECT_EQ(forward["terms"]["scatter"], 0.0);
    ExpectCloseTo(forward["combined"], 0.37230848156089175L, 1e-15, "u_c");
    EXPECT_TRUE(forward["nu_effective"].is_null());  // infinite
    EXPECT_EQ(forward["k"], 2.0);
    ExpectCloseTo(forward["coverage"], 0.9544997361036416L, 1e-15, "coverage");
    ExpectCloseTo(forward["expanded"], 0.7446169631217835L, 1e-15, "U");
    EXPECT_EQ(forward["extrapolated"], false);
    EXPECT_TRUE(forward["refusal"].is_null());

    // Y = 10.5, u(Y) = 0.5: x = 1813/369, u_c = 0.3520646 with the common part.
    const json& inverse = fit["readings"][1];
    EXPECT_EQ(inverse["kind"], "inverse");
    ExpectCloseTo(inverse["value"], 1813.0L / 369, 1e-14, "x");
    ExpectCloseTo(inverse["combined"], 0.35206459984231028L, 1e-15, "u(x)");

    const json& refused = fit["readings"][2];
    EXPECT_EQ(refused["refusal"],
              "the reading 7 lies outside the calibrated range 1 to 6; "
              "extrapolation was not asked for");
    for (const char* none : {"value", "sensitivity", "terms", "combined", "nu_effective", "k",
                             "coverage", "expanded", "extrapolated"})
        EXPECT_TRUE(refused[none].is_null()) << none;
}

// Without the additions, or with units that name nothing, the document is the one it was.
TEST_F(KnownUncertaintyFormats, JsonWithoutAdditionsKeepsItsBytes) {
    const std::string plain = FitJsonText(Source());
    EXPECT_EQ(plain.find("\"weighted\""), std::string::npos);
    EXPECT_EQ(plain.find("\"units\""), std::string::npos);
    EXPECT_EQ(plain.find("\"readings\""), std::string::npos);
    const QuantityUnits nothing;
    FitJsonSource source = Source();
    source.units = &nothing;
    EXPECT_EQ(FitJsonText(source), plain);
    EXPECT_EQ(FitJsonText(FitJson(source)), plain);
}

TEST_F(KnownUncertaintyFormats, JsonOfAFitThatCouldNotBeMade) {
    UncertaintySpec shortFile;
    shortFile.perPoint = ParseUncertaintyFile("0.5\n0.5\n").values;
    const KnownUncertaintyFit bad = FitWithKnownUncertainties(run_.result.points, 1, shortFile);
    FitJsonSource source = Source();
    source.weighted = &bad;
    const std::string text = FitJsonText(source);
    EXPECT_EQ(text, FitJsonText(FitJson(source)));
    const json w = json::parse(text)["fit"]["weighted"];
    EXPECT_EQ(w["unavailable"], "the uncertainties give 2 values for 6 data points");
    for (const char* none : {"coefficients", "covariance", "chi_squared", "p_value", "consistent",
                             "order_comparison", "outliers"})
        EXPECT_TRUE(w[none].is_null()) << none;
}

std::vector<std::string> CsvRows(const std::string& csv) {
    std::vector<std::string> rows;
    std::istringstream in(csv);
    for (std::string row; std::getline(in, row);) {
        EXPECT_EQ(row.back(), '\r');
        row.pop_back();
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> CsvFields(const std::string& row) {
    std::vector<std::string> fields(1);
    for (const char c : row) {
        if (c == ',')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

// At x = 1 the weighted line gives 28/15 + 123/70 = 761/210; the curve's uncertainty there with
// the common part is sqrt(13/60 - 1/10 + 1/70 + 1/16) = 0.4398322.
TEST_F(KnownUncertaintyFormats, PointTableOnTheWeightedCurve) {
    const std::vector<std::string> rows = CsvRows(PointTableCsv(run_.result, &evidence_, &fit_));
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0],
              "point,line,raw,x,reference,calculated,difference,studentized_residual,u_c,"
              "u_reference,u_raw");
    const std::vector<std::string> first = CsvFields(rows[1]);
    ASSERT_EQ(first.size(), 11u);
    EXPECT_EQ(first[0], "1");
    EXPECT_EQ(first[1], "2");
    const long double calculated = std::strtold(first[5].c_str(), nullptr);
    EXPECT_NEAR(calculated, 761.0L / 210, 4e-18L);
    EXPECT_EQ(std::strtold(first[6].c_str(), nullptr), calculated - run_.result.points[0].y);
    // 3.3 lies below the line: calculated - reference > 0, and the studentized residual too.
    EXPECT_GT(std::strtold(first[7].c_str(), nullptr), 0);
    EXPECT_NEAR(std::strtold(first[8].c_str(), nullptr), 0.43983221909312300L, 1e-17L);
    EXPECT_EQ(first[9], "0.5");
    EXPECT_EQ(first[10], "");
    // Without the weighted fit: the report's table, as before.
    EXPECT_EQ(CsvRows(PointTableCsv(run_.result, &evidence_))[0],
              "point,line,raw,x,reference,calculated,difference,standardized_residual,u_c");
}

TEST_F(KnownUncertaintyFormats, CHeaderCarriesTheWeightedCurve) {
    const std::string header = CHeaderOf(run_.result, &evidence_, "iso.CID", &fit_);
    EXPECT_NE(header.find(" * Weighted fit with known uncertainties: weighted least squares, "
                          "known u(y).\n"),
              std::string::npos);
    EXPECT_EQ(header.find("_STANDARD_DEVIATION"), std::string::npos);
    EXPECT_EQ(header.find("CAL_ISO_S "), std::string::npos);
    EXPECT_NE(header.find("#define CAL_ISO_NU 4\n"), std::string::npos);
    const std::size_t chi = header.find("#define CAL_ISO_CHI_SQUARED ");
    ASSERT_NE(chi, std::string::npos);
    EXPECT_NEAR(std::strtold(header.c_str() + chi + 28, nullptr), 874.0L / 525, 4e-18L);
    for (std::size_t k = 0; k < 2; ++k)
        EXPECT_NE(header.find("    " + Exponent21(fit_.coefficients[k]) + "L, /* x^" +
                              std::to_string(k) + " */\n"),
                  std::string::npos)
            << header;
    EXPECT_NEAR(fit_.coefficients[1], 123.0L / 70, 4e-19L);

    const std::string path = File("iso.h", header);
    const testing::ProcessOutcome compiled =
        testing::RunProcess({"/usr/bin/gcc", "-std=c99", "-pedantic", "-Wall", "-Wextra", "-Werror",
                             "-fsyntax-only", "-x", "c", path});
    EXPECT_EQ(compiled.status, 0) << compiled.err;

    UncertaintySpec shortFile;
    shortFile.perPoint = ParseUncertaintyFile("0.5\n0.5\n").values;
    const KnownUncertaintyFit bad = FitWithKnownUncertainties(run_.result.points, 1, shortFile);
    EXPECT_EQ(CHeaderRefusal(run_.result, &evidence_, &bad),
              "no weighted fit: the uncertainties give 2 values for 6 data points");
    EXPECT_EQ(CHeaderRefusal(run_.result, &evidence_, &fit_), "");
}

}  // namespace
}  // namespace vemtra
