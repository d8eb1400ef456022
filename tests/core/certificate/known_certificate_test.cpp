// SPDX-License-Identifier: GPL-3.0-or-later
// The certificate of a fit with the points' known uncertainties, against the first example of
// ISO/TS 28037 worked in exact rationals, and its refusals.
#include <gtest/gtest.h>

#include <cmath>

#include "core/certificate/certificate_input.h"
#include "core/certificate/certificate_json.h"
#include "core/certificate/certificate_layout.h"
#include "support/file_bytes.h"

namespace vemtra {
namespace {

using testing::ReadBytes;

// x = 1..6, u(y) = 0.5: X'WX = 4 [[6, 21], [21, 91]], so the known covariance is
// [[91, -21], [-21, 6]] / 420, and the curve's variance at x is (91 - 42 x + 6 x^2) / 420.
// The weighted line is y = 28/15 + 123/70 x with chi^2 = 874/525 at nu = 4.
constexpr const char* kIso =
    "; Probe to calibrate   : ISO line\r\n"
    ";  Rawdata    Reference\r\n"
    "1 3.3\r\n2 5.6\r\n3 7.1\r\n4 9.3\r\n5 10.7\r\n6 12.1\r\n";

struct Made {
    CertificateInput input;
    LabProfile lab = *ParseLabProfile(ReadBytes(VEMTRA_EXAMPLES "/lab-profile.json")).profile;
    AssembledCertificate assembled;
};

// The example data with U = 0.2 at k = 2 for the standard (u_std = 0.1).
CertificateData StandardData() {
    CertificateData data =
        *ParseCertificateData(ReadBytes(VEMTRA_EXAMPLES "/certificate-data.json")).data;
    data.standardExpanded = 0.2L;
    data.standardK = 2;
    return data;
}

CertificateUncertainties ConstantU(long double u) {
    CertificateUncertainties known;
    known.given.ref = u;
    return known;
}

std::unique_ptr<Made> Make(const CertificateData& data, const CertificateUncertainties& known) {
    auto made = std::make_unique<Made>();
    made->input = CertificateInputOf(kIso, "iso.CID", 1, false);
    CertificateSource source = SourceOf(made->input, made->lab, data, "iso.CID");
    source.known = known;
    made->assembled = AssembleCertificate(source);
    return made;
}

TEST(KnownCertificate, FirstIsoExampleWithTheStandardInEveryU) {
    for (const long double uReading : {0.0L, 0.1L}) {
        CertificateUncertainties known = ConstantU(0.5L);
        known.uReading = uReading;
        const auto made = Make(StandardData(), known);
        ASSERT_TRUE(made->assembled.certificate) << made->assembled.refusals.front();
        const CertificateResults& r = made->assembled.certificate->results;
        EXPECT_EQ(r.method, "weighted least squares, known u(y)");
        ASSERT_EQ(r.coefficients.size(), 2u);
        EXPECT_NEAR(static_cast<double>(r.coefficients[0].value), 28.0 / 15, 1e-15);
        EXPECT_NEAR(static_cast<double>(r.coefficients[1].value), 123.0 / 70, 1e-15);
        EXPECT_NEAR(static_cast<double>(*r.coefficients[0].standardUncertainty),
                    std::sqrt(91.0 / 420), 1e-15);
        EXPECT_NEAR(static_cast<double>(*r.coefficients[1].standardUncertainty),
                    std::sqrt(6.0 / 420), 1e-15);
        EXPECT_NEAR(static_cast<double>(r.correlation[0][1]), -21 / std::sqrt(546.0), 1e-15);
        // P(chi^2_4 >= c) = exp(-c/2) (1 + c/2).
        const double c = 874.0 / 525;
        EXPECT_NEAR(static_cast<double>(*r.chiSquared), c, 1e-14);
        EXPECT_NEAR(static_cast<double>(*r.pValue), std::exp(-c / 2) * (1 + c / 2), 1e-12);
        EXPECT_EQ(r.consistent, true);
        EXPECT_FALSE(r.s);
        EXPECT_FALSE(r.nuEffectiveMin);  // every term known
        EXPECT_EQ(r.k, 2);
        EXPECT_NEAR(static_cast<double>(r.coverageProbability), std::erf(std::sqrt(2.0)), 1e-15);
        ASSERT_EQ(r.points.size(), 6u);
        const double slope = 123.0 / 70;
        for (int i = 0; i < 6; ++i) {
            const double x = i + 1;
            const double u2 = (91 - 42 * x + 6 * x * x) / 420 + 0.1 * 0.1 +
                              slope * slope * static_cast<double>(uReading * uReading);
            const double calculated = 28.0 / 15 + 123.0 / 70 * x;
            EXPECT_NEAR(static_cast<double>(r.points[i].expanded), 2 * std::sqrt(u2), 1e-14) << i;
            EXPECT_NEAR(static_cast<double>(r.points[i].calculated), calculated, 1e-14) << i;
            EXPECT_NEAR(static_cast<double>(r.points[i].difference),
                        calculated - static_cast<double>(r.points[i].reference), 1e-14)
                << i;
            EXPECT_FALSE(r.points[i].nuEffective);
            EXPECT_EQ(r.points[i].uReference, 0.5L);
            EXPECT_FALSE(r.points[i].uRaw);
        }
    }
}

TEST(KnownCertificate, PrintedAndTwinSayWhatWasGiven) {
    const auto made = Make(StandardData(), ConstantU(0.5L));
    ASSERT_TRUE(made->assembled.certificate);
    Certificate certificate = *made->assembled.certificate;
    certificate.number = "EX-2026-00002";
    certificate.issueDate = "2026-12-16";
    std::string text;
    for (const CertificateLine& line : CertificateLines(certificate, 90, "0"))
        text += line.text + " ";
    EXPECT_NE(text.find("0.5 \u00b0C at every point"), std::string::npos) << text;
    EXPECT_NE(text.find("with infinite effective degrees of freedom"), std::string::npos);
    EXPECT_NE(text.find("chi^2 = 1.66476, p = 0.7971"), std::string::npos) << text;
    const nlohmann::ordered_json twin = CertificateJson(certificate);
    const auto& results = twin["results"];
    EXPECT_EQ(results["method"], "weighted least squares, known u(y)");
    EXPECT_TRUE(results["uncertainty"]["nu_effective_min"].is_null());
    EXPECT_TRUE(results["points"][0]["nu_effective"].is_null());
    EXPECT_EQ(results["consistency"]["checked"], true);
    EXPECT_EQ(results["uncertainties_given"][0],
              "u(y) of the reference values: 0.5 \u00b0C at every point");
}

TEST(KnownCertificate, RefusalsAndTheSignatorysOverride) {
    struct Case {
        const char* what;
        long double u, common;
        bool override;
        const char* refusal;  // nullptr: issued
    };
    const Case cases[] = {
        {"the standard's part as the common part", 0.5L, 0.1L, false, nullptr},
        {"another common part", 0.5L, 0.3L, false, "is not the reference standard's"},
        // u(y) = 0.05 leaves chi^2 = 100 times 874/525 at nu = 4.
        {"data the uncertainties do not explain", 0.05L, 0, false, "consistency check failed"},
        {"the same with the override", 0.05L, 0, true, nullptr},
        {"an override where nothing failed", 0.5L, 0, true, nullptr},
    };
    for (const Case& c : cases) {
        CertificateData data = StandardData();
        if (c.override) data.consistencyOverride = "the probe's drift is known and accepted";
        CertificateUncertainties known = ConstantU(c.u);
        known.given.common = c.common;
        const auto made = Make(data, known);
        if (c.refusal == nullptr) {
            ASSERT_TRUE(made->assembled.certificate)
                << c.what << ": " << made->assembled.refusals.front();
            // Printed only where it overrides a failed check.
            EXPECT_EQ(made->assembled.certificate->data.consistencyOverride.has_value(),
                      made->assembled.certificate->results.consistent == false)
                << c.what;
            continue;
        }
        ASSERT_FALSE(made->assembled.certificate) << c.what;
        bool named = false;
        for (const std::string& refusal : made->assembled.refusals)
            named = named || refusal.find(c.refusal) != std::string::npos;
        EXPECT_TRUE(named) << c.what << ": " << made->assembled.refusals.front();
    }
}

TEST(KnownCertificate, UncertainRawReadingsTakeTheDistanceRegression) {
    CertificateUncertainties known = ConstantU(0.5L);
    known.given.raw = 0.2L;
    const auto made = Make(StandardData(), known);
    ASSERT_TRUE(made->assembled.certificate) << made->assembled.refusals.front();
    EXPECT_EQ(made->assembled.certificate->results.method.rfind(
                  "generalized distance regression, known u(x) and u(y)", 0),
              0u);
}

}  // namespace
}  // namespace vemtra
