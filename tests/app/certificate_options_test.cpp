// SPDX-License-Identifier: GPL-3.0-or-later
// The window program's --certificate arguments, parsed without Qt.
#include "app/certificate_options.h"

#include <gtest/gtest.h>

namespace vemtra {
namespace {

// Checks the parser that turns the --certificate command line into options or into one error text,
// in which an empty error means success. The first test reads back the options of usable command
// lines, and the second runs a table of wrong ones and compares the start of each message. Both
// pass plain argument lists, without the program's name, and need no file to exist, since only the
// text of the arguments is judged. The functions that decide whether a certificate is asked for
// and how its twin is named are tested along the way.
TEST(CertificateOptionsTest, UsableForms) {
    const ParsedCertificate one =
        ParseCertificateArguments({"--certificate", "lab.json", "--certificate-data=d.json",
                                   "--order", "3", "--output", "out/C.PDF", "--", "-probe.CID"});
    ASSERT_EQ(one.error, "");
    EXPECT_EQ(one.options.profile, "lab.json");
    EXPECT_EQ(one.options.data, "d.json");
    EXPECT_EQ(one.options.order, 3);
    EXPECT_EQ(one.options.output, "out/C.PDF");
    // After "--" a leading dash no longer marks an option, so "-probe.CID" is taken as an input
    // file.
    EXPECT_EQ(one.options.inputs, (std::vector<std::string>{"-probe.CID"}));
    // The ending is recognised in either case and replaced, while the rest of the path keeps its
    // spelling: out/C.PDF gives out/C.json.
    EXPECT_EQ(TwinName(one.options.output), "out/C.json");

    const ParsedCertificate batch =
        ParseCertificateArguments({"a.CID", "--output-dir", "certs", "--force", "--me-offset",
                                   "--certificate=lab.json", "b.IN"});
    ASSERT_EQ(batch.error, "");
    EXPECT_EQ(batch.options.outputDir, "certs");
    EXPECT_TRUE(batch.options.force && batch.options.meOffset);
    // Inputs may stand before, between and after the options; their order on the command line is
    // kept.
    EXPECT_EQ(batch.options.inputs, (std::vector<std::string>{"a.CID", "b.IN"}));
    EXPECT_FALSE(batch.options.GivesReference());

    const ParsedCertificate known = ParseCertificateArguments(
        {"--certificate", "lab.json", "--output-dir", "d", "--u-ref=0.05", "--u-raw", "1e-3",
         "--uncertainties", ".U", "--coverage", "t95", "a.CID", "b.CID"});
    // Each value here is valid by itself; only the combination is refused, since --uncertainties
    // and --u-ref both set u(y). The next command line drops --u-ref and passes.
    EXPECT_EQ(known.error,
              "--uncertainties and --u-ref or --u-ref-rel exclude each other: give "
              "u(y) per point or for all points");
    const ParsedCertificate perPoint = ParseCertificateArguments(
        {"--certificate", "lab.json", "--output-dir", "d", "--u-reading", "0.5", "--u-raw", "1e-3",
         "--uncertainties", ".U", "--coverage", "t95", "a.CID", "b.CID"});
    ASSERT_EQ(perPoint.error, "");
    // The long double suffix matters: 0.001 has no exact binary form, so where long double is
    // wider than double, a value parsed as double would differ here. 0.5 is exact in both and
    // would not show it.
    EXPECT_EQ(perPoint.options.uRaw, 1e-3L);
    EXPECT_EQ(perPoint.options.uReading, 0.5L);
    EXPECT_EQ(perPoint.options.uncertainties, ".U");
    // A file of uncertainties counts as giving the reference, just as --u-ref would; without
    // either, --u-raw, --u-reading and --coverage are refused, as the table below shows.
    EXPECT_TRUE(perPoint.options.studentT95 && perPoint.options.GivesReference());
}

TEST(CertificateOptionsTest, UsageErrorsSayWhy) {
    // Some rows sit on a boundary: ".pdf" has the right ending but no name before it, order 6 is
    // one above the range, an uncertainty of 0 is not above 0, and "0,05" has a comma where a
    // point is needed. The suffix ".U" needs an input name to be added to, which "-" does not
    // give.
    const std::pair<std::vector<std::string_view>, const char*> cases[] = {
        {{"--certificate", "l.json", "in.CID"}, "give either --output CERT.pdf (one input) or"},
        {{"--certificate", "l.json", "--output", "c.pdf", "--output-dir", "d", "in.CID"},
         "give either --output CERT.pdf (one input) or"},
        {{"--certificate", "l.json", "--output", "c.pdf", "a.CID", "b.CID"},
         "--output takes one input; use --output-dir DIR for several"},
        {{"--certificate", "l.json", "--output", "c.png", "a.CID"},
         "--output needs a file name ending in .pdf, not \"c.png\""},
        {{"--certificate", "l.json", "--output", ".pdf", "a.CID"},
         "--output needs a file name ending in .pdf"},
        {{"--certificate", "l.json", "--certificate", "m.json", "--output-dir", "d", "a.CID"},
         "--certificate given twice"},
        {{"--certificate", "l.json", "--output-dir", "d", "--order", "6", "a.CID"},
         "--order takes 1 to 5, not \"6\""},
        {{"--certificate", "l.json", "--output-dir", "d", "--force=yes", "a.CID"},
         "--force takes no value"},
        {{"--certificate", "l.json", "--output-dir", "d"}, "no input file"},
        {{"--certificate", "l.json", "--output-dir", "d", "--tolerance", "1", "a.CID"},
         "unknown option --tolerance"},
        {{"--certificate"}, "--certificate needs a value"},
        {{"--certificate=", "--output-dir", "d", "a.CID"}, "--certificate needs a non-empty value"},
        {{"--certificate=l", "--output-dir", "d", "--u-ref", "0,05", "a.CID"},
         "--u-ref takes a standard uncertainty above 0, not \"0,05\""},
        {{"--certificate=l", "--output-dir", "d", "--u-ref-rel", "0", "a.CID"},
         "--u-ref-rel takes a standard uncertainty above 0, not \"0\""},
        {{"--certificate=l", "--output-dir", "d", "--u-ref", "1", "--u-ref", "2", "a.CID"},
         "--u-ref given twice"},
        {{"--certificate=l", "--output-dir", "d", "--u-reading", "0.1", "a.CID"},
         "--u-raw, --u-ref-common, --u-reading and --coverage need the uncertainty of the "
         "reference values"},
        {{"--certificate=l", "--output-dir", "d", "--u-ref", "1", "--coverage", "k3", "a.CID"},
         "--coverage takes k2 or t95, not \"k3\""},
        {{"--certificate=l", "--output-dir", "d", "--uncertainties", "u.txt", "a.CID", "b.CID"},
         "--uncertainties with several inputs takes a suffix such as .U"},
        {{"--certificate=l", "--output", "c.pdf", "--uncertainties", ".U", "-"},
         "--uncertainties .U names a file beside the input: not with -"},
    };
    for (const auto& [args, error] : cases) {
        const ParsedCertificate parsed = ParseCertificateArguments(args);
        // Only the start is compared, so a row may leave out the end of a long message. No
        // expected text is empty, so a command line wrongly accepted, with an empty error, fails.
        EXPECT_TRUE(parsed.error.starts_with(error)) << error << " -> " << parsed.error;
    }
    // Help wins over every problem.
    EXPECT_TRUE(ParseCertificateArguments({"--help", "--certificate"}).help);
    // Without --help the same list would end in "--certificate needs a value", as in the table.
    EXPECT_EQ(ParseCertificateArguments({"--help", "--certificate"}).error, "");
    // Asked for only before a "--"; a leading "--" is the window's own.
    EXPECT_TRUE(AsksForCertificate({"x.CID", "--certificate=l.json"}));
    // Behind "--" the word is an input name and no longer a request for a certificate.
    EXPECT_FALSE(AsksForCertificate({"--", "--certificate"}));
}

}  // namespace
}  // namespace vemtra
