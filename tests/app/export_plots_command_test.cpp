// SPDX-License-Identifier: GPL-3.0-or-later
// vemtra --export-plots as a script runs it: no display, the plots in the named file, the
// run's messages and the export's errors on standard error, an exit status to test.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include "test_files.h"

namespace vemtra::testing {
namespace {

struct Outcome {
    int status;
    QString err;
};

// Runs vemtra with no display and no platform chosen.
Outcome Export(const QStringList& args) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    process.setProcessEnvironment(environment);
    process.start(VEMTRA_WINDOW, args);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit)
        << "crashed: " << args.join(' ').toStdString();
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

QString PdfText(const QString& path) {
    QProcess text;
    text.start("pdftotext", {path, "-"});
    EXPECT_TRUE(text.waitForFinished(30000));
    return QString::fromUtf8(text.readAllStandardOutput());
}

class ExportPlotsCommand : public ::testing::Test {
  protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QString Input(const QString& name, const QByteArray& text) const {
        WriteBytes(Path(name), text);
        return Path(name);
    }
    QTemporaryDir dir_;
};

TEST_F(ExportPlotsCommand, WritesEachFormat) {
    const QString probe = Input("probe.CID",
                                "; Raw unit : mV\r\n; Reference unit : K\r\n1 5.52\r\n2 8.97\r\n3 "
                                "13.51\r\n4 19.0\r\n5 25.49\r\n"
                                "6 33.03\r\n7 41.48\r\n");
    // 6145 points as a 16-bit converter around its middle gives them.
    QByteArray lines;
    for (int i = 0; i < 6145; ++i) {
        const int raw = 32768 - 15360 + 5 * i;
        const double x = raw - 32768.0;
        lines += QByteArray::number(raw) + ' ' +
                 QByteArray::number(20 + x * 0.004 + x * x * 1e-8 + (i % 7) * 0.001, 'f', 5) +
                 "\r\n";
    }
    const QString large = Input("large.CID", lines);

    Outcome out = Export({"--export-plots", Path("p.svg"), "--order", "3", probe});
    EXPECT_EQ(out.status, 0) << out.err.toStdString();
    EXPECT_FALSE(out.err.contains("vemtra:")) << out.err.toStdString();
    const QByteArray svg = ReadBytes(Path("p.svg"));
    EXPECT_TRUE(QSvgRenderer(svg).isValid());
    EXPECT_TRUE(svg.contains("Calibration curve: order 3"));
    // As the Fit details window draws them: the units named, the bands shown.
    EXPECT_TRUE(svg.contains("Raw reading (mV)"));
    EXPECT_TRUE(svg.contains("Confidence (k = 2)"));

    out = Export({"--export-plots=" + Path("p.png"), probe});
    EXPECT_EQ(out.status, 0) << out.err.toStdString();
    EXPECT_EQ(QImage(Path("p.png")).size(), QSize(960, 1080));

    // 6145 points, the offset subtracted before the fit and added back on the raw axis.
    out = Export({"--export-plots", Path("large.pdf"), "--me-offset", "--order", "1", large});
    EXPECT_EQ(out.status, 0) << out.err.toStdString();
    const QString words = PdfText(Path("large.pdf"));
    EXPECT_TRUE(words.contains("Calibration curve: order 1")) << words.toStdString();
    EXPECT_TRUE(words.contains("Raw reading"));
}

// --export-plots anywhere makes the run the export, with the options in any order; an option
// it does not know is one line and a pointer to --help, never the window nor an abort.
TEST_F(ExportPlotsCommand, OptionsInAnyOrder) {
    const QString good = Input("good.CID", "1 2\r\n2 3\r\n3 5\r\n");
    Outcome out = Export({"--order", "1", "--export-plots", Path("any.svg"), good});
    EXPECT_EQ(out.status, 0) << out.err.toStdString();
    EXPECT_TRUE(QSvgRenderer(Path("any.svg")).isValid());
    out = Export({good, "--me-offset", "--export-plots=" + Path("last.png")});
    EXPECT_EQ(out.status, 0) << out.err.toStdString();
    EXPECT_FALSE(QImage(Path("last.png")).isNull());
    for (const QStringList& args :
         {QStringList{"--order", "1", "--bogus", "--export-plots", Path("x.svg"), good},
          QStringList{"--order", "--export-plots", Path("x.svg"), good},
          QStringList{"-platform", "offscreen", "--export-plots", Path("x.svg"), good}}) {
        out = Export(args);
        EXPECT_EQ(out.status, 64) << args.join(' ').toStdString();
        const QStringList lines = out.err.split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 2) << out.err.toStdString();
        EXPECT_TRUE(lines[0].startsWith("vemtra: ")) << out.err.toStdString();
        EXPECT_EQ(lines[1], "Try 'vemtra --help' for more information.");
    }
    EXPECT_FALSE(QFile::exists(Path("x.svg")));
}

TEST_F(ExportPlotsCommand, FailuresWriteNothing) {
    const QString bad = Input("bad.CID", "1 2\r\n2 3\r\nthree 4\r\n");
    const QString good = Input("good.CID", "1 2\r\n2 3\r\n3 5\r\n");
    WriteBytes(Path("kept.svg"), "earlier plots");
    const struct {
        QStringList args;
        int status;
        const char* message;
    } cases[] = {
        {{"--export-plots", Path("kept.svg"), bad}, 1, "ERROR : >three< cannot be interpreted !"},
        {{"--export-plots", Path("kept.svg"), bad}, 1, "the run ended without a report"},
        {{"--export-plots", Path("kept.svg"), Path("missing.CID")}, 2, "missing.CID"},
        {{"--export-plots", Path("no/such/folder/x.svg"), good}, 2, "Cannot create file"},
        {{"--export-plots", Path("kept.txt"), good}, 64, "Try 'vemtra --help'"},
        {{"--export-plots", Path("kept.svg"), "--order", "9", good}, 64, "--order takes 1 to 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const Outcome out = Export(c.args);
        EXPECT_EQ(out.status, c.status);
        EXPECT_TRUE(out.err.contains(c.message)) << out.err.toStdString();
    }
    EXPECT_EQ(ReadBytes(Path("kept.svg")), "earlier plots");
    EXPECT_FALSE(QFile::exists(Path("kept.txt")));
}

}  // namespace
}  // namespace vemtra::testing
