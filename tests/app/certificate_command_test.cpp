// SPDX-License-Identifier: GPL-3.0-or-later
// vemtra --certificate as a lab runs it: the PDF read back with pdftotext (every mandatory
// field, the number and "page i of n" on every page, the marked end, the input's SHA-256 as
// sha256sum gives it), its JSON twin, the production line numbering parallel runs without a
// repeat and keeping existing files, and the refusals.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include "certificate_tools.h"
#include "test_files.h"

namespace vemtra::testing {
namespace {

// Runs the built window program as a separate process, with no display and a fixed date, and
// judges it by what it leaves: exit status, both output streams, the PDF, its JSON twin and the
// counter file. Each test writes its inputs and a copy of the lab profile into its own temporary
// folder, passes their paths to RunVemtra and checks the returned Outcome before opening any file.
// The PDF is read back through command-line tools, so hashes and text are compared with values the
// program did not supply. The profile must be copied before the run that names it.
QProcessEnvironment Headless() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    // The value is 20801 whole days of 86400 s, so it falls on midnight UTC; a date taken in a
    // time zone west of that would read 2026-12-13. Without it the issue date expected below would
    // depend on the day the tests run.
    environment.insert("SOURCE_DATE_EPOCH", "1797206400");  // 2026-12-14
    return environment;
}

struct Outcome {
    int status;
    QString out, err;
};

// Blocks until the program ends. The checks in here are EXPECT, since a fatal gtest assertion
// needs a function returning void; the Outcome therefore comes back even after a timeout or a
// crash, and callers test its status themselves.
Outcome RunVemtra(const QStringList& args) {
    QProcess process;
    process.setProcessEnvironment(Headless());
    process.start(VEMTRA_WINDOW, args);
    EXPECT_TRUE(process.waitForFinished(120000));
    // QProcess gives a valid exit code only after a normal exit, so a crash has to be caught here
    // and not through the status.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << args.join(' ').toStdString();
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// gtest builds a new fixture for each test, so every test starts with an empty folder and without
// a counter file. That is why the first certificate of a test can be expected to be number 00001.
class CertificateCommand : public ::testing::Test {
  protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }
    // Returns the full path, ready for the argument list. The refusal test passes the same name
    // again for each case and needs the old content replaced.
    QString Input(const QString& name, const QByteArray& text) const {
        WriteBytes(Path(name), text);
        return Path(name);
    }
    // QFile::copy does not overwrite: a second call in one test would return the copy already
    // there, along with any change made to it. Tests that need the path more than once keep it in
    // a variable.
    QString Profile() const {
        // The example, its counter in this folder.
        QFile::copy(Examples("lab-profile.json"), Path("lab.json"));
        return Path("lab.json");
    }
    QTemporaryDir dir_;
};

TEST_F(CertificateCommand, ThePdfCarriesEveryMandatoryFieldAndIsTiedToItsInput) {
    const QString input = Input("probe.CID", Probe(60));
    const Outcome run =
        RunVemtra({"--certificate", Profile(), "--certificate-data",
                   Examples("certificate-data.json"), "--output", Path("cert.pdf"), input});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // Standard output is one line for each certificate: the number, a space, the path. Scripts can
    // rely on it, so any further text there fails the test.
    EXPECT_EQ(run.out, "EX-2026-00001 " + Path("cert.pdf") + "\n");
    const int pages = PageCount(Path("cert.pdf"));
    // With a single page the check of the heading on each page would prove nothing about its
    // repetition; the 60 points are there to fill more than one.
    ASSERT_GE(pages, 2);
    QString all;
    for (int page = 1; page <= pages; ++page) {
        // Pages are read one at a time, so a heading missing from one page cannot be made up for
        // by another.
        const QString text = PageText(Path("cert.pdf"), page);
        EXPECT_TRUE(text.contains(
            QString("Calibration certificate EX-2026-00001 - page %1 of %2").arg(page).arg(pages)))
            << page << "\n"
            << text.toStdString();
        all += text;
    }
    EXPECT_TRUE(PageText(Path("cert.pdf"), pages).contains("End of certificate EX-2026-00001"));
    const QString sha = Tool("sha256sum", {input}).left(64);
    // A string contains the empty string, so without this check a sha256sum that printed nothing
    // would let the search for the hash pass.
    ASSERT_EQ(sha.size(), 64);
    const char* mandatory[] = {"Calibration Certificate",
                               "Example Calibration Laboratory",
                               "Messweg 12",
                               "EX-K-00000-01-00",
                               "Date of issue",
                               "2026-12-14",
                               "Sample Instruments Ltd.",
                               "Bath probe B7",  // the comment line wins over the data file
                               "Pt100 A",
                               "SN-1",
                               "2026-12-10",
                               "Comparison calibration",
                               "23 \u00b1 0.5 \u00b0C",
                               "traceable to national standards",
                               "SPRT-7",
                               "EX-K-2026-0815",
                               "U = 0.02 \u00b0C (k = 2)",
                               "Order 2 was fitted as asked",
                               "Correlation coefficients",
                               "r(a0, a1)",
                               "coverage factor k = 2",
                               "two significant digits",
                               "apply to the item as calibrated",
                               "Dr. A. Example",
                               "Head of the calibration laboratory",
                               "Signature"};
    for (const char* field : mandatory)
        EXPECT_TRUE(all.contains(QString::fromUtf8(field))) << field;
    // simplified() turns each run of white space into one space but does not join a hash wrapped
    // over two lines, so the 64 digits must be printed unbroken.
    EXPECT_TRUE(all.simplified().contains(sha)) << sha.toStdString();

    // The twin: parsed, the same number and hash, its own hash printed on the certificate.
    const QByteArray twinBytes = ReadBytes(Path("cert.json"));
    const nlohmann::json twin = nlohmann::json::parse(twinBytes.toStdString());
    EXPECT_EQ(twin["schema"], "vemtra-certificate/1");
    EXPECT_EQ(twin["number"], "EX-2026-00001");
    EXPECT_EQ(twin["input"]["sha256"], sha.toStdString());
    EXPECT_EQ(twin["dates"]["calibration"], "2026-12-14");
    EXPECT_EQ(twin["results"]["points"].size(), 60u);
    // The certificate prints the hash of the twin's bytes, so these must be final before the PDF
    // is made; rewriting the twin afterwards, even only its spacing, would break the tie.
    EXPECT_TRUE(all.simplified().contains(Tool("sha256sum", {Path("cert.json")}).left(64)));
    // Each point's printed U has two significant digits, and its values end at U's last digit.
    for (const auto& point : twin["results"]["points"]) {
        // The printed values are strings because their trailing zeros count: as a number, 0.020
        // would lose its second significant digit.
        const std::string u = point["printed"]["expanded_uncertainty"];
        const std::string calculated = point["printed"]["calculated"];
        const std::size_t uDot = u.find('.'), cDot = calculated.find('.');
        // Each side counts the characters from the decimal point on, or 0 without a point. For U
        // "0.020" and a value "23.417" that is 5 - 1 = 4 and 6 - 2 = 4, so both end at the same
        // decimal place.
        EXPECT_EQ(u.size() - (uDot == std::string::npos ? u.size() : uDot),
                  calculated.size() - (cDot == std::string::npos ? calculated.size() : cDot))
            << u << " " << calculated;
        std::string digits;
        // Zeros count only after the first other digit: "0.020" leaves "20", two digits. The point
        // sorts below '0' and is skipped, while an exponent's 'e' sorts above '1' and is counted,
        // so "2.0e-5" would give four and fail.
        for (const char c : u)
            if (c >= '1' || (c == '0' && !digits.empty())) digits += c;
        EXPECT_EQ(digits.size(), 2u) << u;
    }

    // PDF/A-1b as the writer declares it, its fonts embedded.
    const QByteArray pdf = ReadBytes(Path("cert.pdf"));
    EXPECT_TRUE(pdf.contains("pdfaid:part") || pdf.contains("pdfaid:part=\"1\""));
    // Every font embedded: the "emb" column, fifth from the end of pdffonts' rows.
    const QStringList rows = Tool("pdffonts", {Path("cert.pdf")}).split('\n').mid(2);
    int fonts = 0;
    for (const QString& row : rows) {
        const QStringList columns = row.split(' ', Qt::SkipEmptyParts);
        if (columns.size() < 6) continue;
        ++fonts;
        // Counted from the end because a font type such as "CID TrueType" holds a space, which
        // would shift the columns counted from the front.
        EXPECT_EQ(columns[columns.size() - 5], "yes") << row.toStdString();
    }
    // Keeps the loop from passing on an empty table, when pdffonts failed or listed nothing.
    EXPECT_GE(fonts, 2);
}

TEST_F(CertificateCommand, TheProductionLineNumbersParallelRunsOnceAndKeepsExistingFiles) {
    const QString profile = Profile();
    QStringList first, second;
    for (int i = 0; i < 4; ++i) {
        first << Input(QString("a%1.CID").arg(i), Probe(8, "A" + QByteArray::number(i)));
        second << Input(QString("b%1.CID").arg(i), Probe(8, "B" + QByteArray::number(i)));
    }
    const QStringList common{"--certificate",      profile,
                             "--certificate-data", Examples("certificate-data.json"),
                             "--output-dir",       Path("out")};
    QDir().mkdir(Path("out"));
    QProcess one, two;
    // QProcess cannot be copied, so the pairs hold pointers. Both processes are started before
    // either is waited for; waiting inside this loop would run them one after the other and no
    // longer test the shared counter.
    for (auto [process, inputs] : {std::pair{&one, &first}, std::pair{&two, &second}}) {
        process->setProcessEnvironment(Headless());
        process->start(VEMTRA_WINDOW, common + *inputs);
    }
    ASSERT_TRUE(one.waitForFinished(180000) && two.waitForFinished(180000));
    EXPECT_EQ(one.exitCode(), 0) << one.readAllStandardError().toStdString();
    EXPECT_EQ(two.exitCode(), 0) << two.readAllStandardError().toStdString();
    QSet<QString> numbers;
    for (const QString& name : QDir(Path("out")).entryList({"*.json"})) {
        const nlohmann::json twin =
            nlohmann::json::parse(ReadBytes(Path("out/" + name)).toStdString());
        // The set drops repeats: if two runs both took 00003, the eight twins would leave only
        // seven numbers.
        numbers.insert(QString::fromStdString(twin["number"].get<std::string>()));
        EXPECT_TRUE(QFile::exists(Path("out/" + name.chopped(5) + ".pdf"))) << name.toStdString();
    }
    EXPECT_EQ(numbers.size(), 8);
    // Together with the size this shows 1 to 8 without a gap. Which file got which number depends
    // on how the runs interleave, so it is not checked. The four fixed zeros in the pattern hold
    // only up to 9.
    for (int n = 1; n <= 8; ++n)
        EXPECT_TRUE(numbers.contains(QString("EX-2026-0000%1").arg(n))) << n;
    // The counter file holds the last number taken, not the next one to give.
    EXPECT_EQ(ReadBytes(Path("out/certificate-counter.txt")), "8\n");

    // Again: every file exists, none is replaced, no number is taken.
    const QByteArray before = ReadBytes(Path("out/a0.pdf"));
    const Outcome again = RunVemtra(common + first);
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(again.err.contains("a0.pdf exists; --force replaces it"))
        << again.err.toStdString();
    EXPECT_EQ(ReadBytes(Path("out/a0.pdf")), before);
    // Still 8: the refusal has to come before a number is taken, or each failed run would leave a
    // gap in the sequence.
    EXPECT_EQ(ReadBytes(Path("out/certificate-counter.txt")), "8\n");
    const Outcome forced = RunVemtra(common + QStringList{"--force", first[0]});
    EXPECT_EQ(forced.status, 0) << forced.err.toStdString();
    // A replaced certificate gets a new number, 9, and does not take over the one the old file
    // had.
    EXPECT_EQ(forced.out, "EX-2026-00009 " + Path("out") + "/a0.pdf\n");
}

TEST_F(CertificateCommand, KnownUncertaintiesGiveTheWeightedFitAndItsCheck) {
    const QString input = Input("probe.CID", Probe(12));
    QByteArray perPoint;
    for (int i = 0; i < 12; ++i) perPoint += "0.005\n";
    // The argument ".U" is a suffix added to the whole input name, so the file must be
    // probe.CID.U, with one line for each of the 12 points.
    WriteBytes(input + ".U", perPoint);
    const Outcome run = RunVemtra({"--certificate", Profile(), "--certificate-data",
                                   Examples("certificate-data.json"), "--output-dir", Path("out"),
                                   "--uncertainties", ".U", "--u-reading", "1", input});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    QString all;
    for (int page = 1; page <= PageCount(Path("out/probe.pdf")); ++page)
        all += PageText(Path("out/probe.pdf"), page);
    // Phrases may be broken across lines in the PDF; after this they match with single spaces.
    all = all.simplified();
    for (const char* text : {"weighted least squares, known u(y)", "0.005 \u00b0C at every point",
                             "Consistency check (chi-squared at the 5 % level)",
                             "with infinite effective degrees of freedom"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(text))) << text << "\n" << all.toStdString();
    const nlohmann::json twin =
        nlohmann::json::parse(ReadBytes(Path("out/probe.json")).toStdString());
    EXPECT_EQ(twin["results"]["consistency"]["checked"], true);
    EXPECT_EQ(twin["results"]["u_reading"]["value"], 1.0);
    // JSON has no infinity, so infinite degrees of freedom are stored as null.
    EXPECT_TRUE(twin["results"]["uncertainty"]["nu_effective_min"].is_null());
    // Tied to the file of u(y) too: its hash printed and in the twin, each point's u there.
    const QString sha = Tool("sha256sum", {input + ".U"}).left(64);
    EXPECT_TRUE(all.contains(sha)) << sha.toStdString();
    EXPECT_EQ(twin["input"]["uncertainties"]["sha256"], sha.toStdString());
    EXPECT_EQ(twin["results"]["points"][11]["u_reference"]["value"], 0.005);
}

TEST_F(CertificateCommand, RefusalsWriteNothingAndSayWhatIsMissing) {
    const QString profile = Profile();
    struct Case {
        QByteArray input;
        QStringList extra;
        // Status 1 means that the content was refused, 2 that a file could not be opened; a wrong
        // command line gives 64, tested at the end.
        int status;
        const char* message;
    };
    const Case cases[] = {
        // Without the data file: the customer, the reference standard, the signatory...
        {Probe(8), {}, 1, "the mandatory field \"reference_standard.uncertainty\" is missing"},
        {"0 1\r\n1 x\r\n",
         {"--certificate-data", Examples("certificate-data.json")},
         1,
         "no certificate from an input that did not give a report"},
        {"1 1\r\n1 2\r\n1 3\r\n",
         {"--certificate-data", Examples("certificate-data.json"), "--order", "1"},
         1,
         "the fit is singular"},
        {Probe(8), {"--certificate-data", Path("missing.json")}, 2, "Cannot open file"},
        {Probe(8),
         {"--certificate-data", Examples("certificate-data.json"), "--uncertainties",
          Path("u.txt")},
         1,
         "u.txt: the uncertainties give 2 values for 8 data points"},
        // u(y) far below the scatter of the points.
        {Probe(8),
         {"--certificate-data", Examples("certificate-data.json"), "--u-ref", "1e-6"},
         1,
         "the consistency check failed"},
    };
    // The table above holds only the path of this file, so it is enough to write it before the
    // loop runs. Its 2 values face the 8 points of the probe.
    WriteBytes(Path("u.txt"), "0.01\n0.01\n");
    for (const Case& c : cases) {
        const QString input = Input("in.CID", c.input);
        const Outcome run =
            RunVemtra(QStringList{"--certificate", profile, "--output", Path("c.pdf")} + c.extra +
                      QStringList{input});
        EXPECT_EQ(run.status, c.status) << c.message << "\n" << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
        // All cases share this output name, so checking inside the loop shows which case wrote a
        // file.
        EXPECT_FALSE(QFile::exists(Path("c.pdf")));
        EXPECT_FALSE(QFile::exists(Path("c.json")));
    }
    // Never over a file the certificate is made from, even with --force: the twin of lab.pdf
    // would be the profile, that of u.pdf the uncertainties.
    const QString input = Input("in.CID", Probe(8));
    QByteArray perPoint;
    for (int i = 0; i < 8; ++i) perPoint += "0.005\n";
    WriteBytes(Path("u.json"), perPoint);
    const QByteArray profileBytes = ReadBytes(profile);
    for (const auto& [pdf, extra] :
         {std::pair{Path("lab.pdf"), QStringList{}},
          std::pair{Path("u.pdf"), QStringList{"--uncertainties", Path("u.json")}}}) {
        const Outcome run =
            RunVemtra(QStringList{"--certificate", profile, "--certificate-data",
                                  Examples("certificate-data.json"), "--force", "--output", pdf} +
                      extra + QStringList{input});
        EXPECT_EQ(run.status, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("is a file the certificate is made from"))
            << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf));
    }
    // Comparing the bytes also catches a file that was opened for writing and cut short before the
    // refusal.
    EXPECT_EQ(ReadBytes(profile), profileBytes);
    EXPECT_EQ(ReadBytes(Path("u.json")), perPoint);
    EXPECT_FALSE(QFile::exists(Path("certificate-counter.txt")));  // no number taken
    // x.CID is never created: the command line must be judged before any input is opened, or the
    // message would be about the missing file.
    const Outcome usage = RunVemtra({"--certificate", profile, "--output", Path("c.png"), "x.CID"});
    EXPECT_EQ(usage.status, 64);
    EXPECT_TRUE(usage.err.contains("--output needs a file name ending in .pdf"));
}

}  // namespace
}  // namespace vemtra::testing
