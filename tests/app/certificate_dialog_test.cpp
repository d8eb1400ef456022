// SPDX-License-Identifier: GPL-3.0-or-later
// The Fit details window's certificate: the dialog's fields read whatever the locale, the
// user's edits winning; the refusals listed, naming what is missing, with nothing enabled;
// from the main window, saved certificates tied by their JSON twin to the file's bytes (and to
// the edited text calculated), each save taking a new number, the preview holding a
// placeholder and the print the saved number.
#include "app/certificate_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <nlohmann/json.hpp>

#include "app/fit_details/fit_details_window.h"
#include "certificate_tools.h"
#include "core/input_document.h"
#include "form_fixture.h"

namespace vemtra::testing {
namespace {

// Typing into a field: the text and the signal only typing sends.
void TypeInto(QLineEdit* field, const QString& text) {
    field->setText(text);
    emit field->textEdited(text);
}

QString Sha256Sum(const QString& path) {
    return Tool("sha256sum", {path}).left(64);
}

TEST(CertificateFields, TheTextCalculatedIsTheFilesWhenOnlyItsLineEndsDiffer) {
    const std::string run = "; probe\r\n1 2\r\n3 4\r\n";
    EXPECT_EQ(TextCalculated(std::string("; probe\n1 2\n3 4\n"), run), "; probe\n1 2\n3 4\n");
    EXPECT_EQ(TextCalculated(run, run), run);
    EXPECT_EQ(TextCalculated(std::string("; probe\n1 2\n3 5\n"), run), run);  // edited
    EXPECT_EQ(TextCalculated(std::nullopt, run), run);                        // never saved
}

class CertificateWindow : public FormTest {
  protected:
    template <typename T = QWidget>
    static T* Part(QWidget* dialog, const char* name) {
        T* part = dialog->findChild<T*>(name);
        if (part == nullptr) ADD_FAILURE() << "no " << name;
        return part;
    }
    QString Profile() const {
        // The example, its counter beside the certificates.
        QFile::copy(Examples("lab-profile.json"), Path("lab.json"));
        return Path("lab.json");
    }
    // Clicks "Certificate..." and runs steps on the modal dialog, which then closes.
    void WithDialog(const std::function<void(CertificateDialog&)>& steps) {
        auto* window = form_->findChild<FitDetailsWindow*>();
        ASSERT_NE(window, nullptr);
        auto* button = window->findChild<QPushButton*>("certificateButton");
        ASSERT_TRUE(button && button->isEnabled());
        bool ran = false;
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            const auto close = qScopeGuard([modal] {
                if (modal) modal->close();
            });
            auto* dialog = qobject_cast<CertificateDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            ran = true;
            steps(*dialog);
        });
        button->click();
        EXPECT_TRUE(ran);
    }
    nlohmann::json Twin(const QString& pdf) const {
        return nlohmann::json::parse(ReadBytes(pdf.chopped(4) + ".json").toStdString());
    }
};

TEST_F(CertificateWindow, ListsWhatIsMissingAndEnablesNothing) {
    const QString input = File("probe.CID", Probe(8));
    Start({input});
    ClickCalculate();
    Pick("FitDetails1");
    const QString profile = Profile();
    WithDialog([&](CertificateDialog& dialog) {
        auto listed = [&dialog](const char* part) {
            for (const QString& refusal : dialog.refusals())
                if (refusal.contains(part)) return true;
            return false;
        };
        auto enabled = [&dialog] {
            return Part<QPushButton>(&dialog, "previewButton")->isEnabled() ||
                   Part<QPushButton>(&dialog, "savePdfButton")->isEnabled() ||
                   Part<QPushButton>(&dialog, "printCertificateButton")->isEnabled();
        };
        EXPECT_TRUE(listed("choose the lab profile"));
        // The comment lines give the item, its serial number and the date; the rest is missing.
        for (const char* missing : {"\"customer.name\"", "\"conditions.temperature\"",
                                    "\"reference_standard.uncertainty\"", "\"signatory.name\""})
            EXPECT_TRUE(listed(missing)) << missing;
        EXPECT_FALSE(listed("\"item.serial_number\""));
        EXPECT_EQ(Part<QLineEdit>(&dialog, "item.serial_number")->text(), "SN-1");
        EXPECT_EQ(Part<QLineEdit>(&dialog, "dates.calibration")->text(), "2026-12-14");
        EXPECT_FALSE(enabled());

        dialogs_.openAnswers = {profile};
        Part<QPushButton>(&dialog, "profileBrowse")->click();
        EXPECT_FALSE(listed("lab profile"));
        EXPECT_TRUE(listed("\"customer.name\""));
        EXPECT_FALSE(enabled());

        // The data file fills the rest; a field the user clears is missing again.
        dialogs_.openAnswers = {Examples("certificate-data.json")};
        Part<QPushButton>(&dialog, "dataBrowse")->click();
        EXPECT_TRUE(dialog.refusals().isEmpty()) << dialog.refusals().join('\n').toStdString();
        EXPECT_TRUE(Part<QPushButton>(&dialog, "savePdfButton")->isEnabled());
        EXPECT_EQ(Part<QLineEdit>(&dialog, "item.serial_number")->text(), "SN-1");  // comment wins
        TypeInto(Part<QLineEdit>(&dialog, "customer.name"), "");
        EXPECT_TRUE(listed("\"customer.name\""));
        EXPECT_FALSE(enabled());
        TypeInto(Part<QLineEdit>(&dialog, "reference_standard.uncertainty.k"), "2,0");
        EXPECT_TRUE(listed("\"reference_standard.uncertainty.k\": not a number"));
    });
    EXPECT_TRUE(dialogs_.boxes.filter("Error").isEmpty())
        << dialogs_.boxes.join('\n').toStdString();

    // An input file that can no longer be read is said, not passed over.
    QFile::remove(input);
    WithDialog([&](CertificateDialog& dialog) {
        ASSERT_FALSE(dialog.refusals().isEmpty());
        EXPECT_TRUE(dialog.refusals()[0].startsWith("the input file could not be read"))
            << dialog.refusals()[0].toStdString();
        EXPECT_FALSE(Part<QPushButton>(&dialog, "savePdfButton")->isEnabled());
    });
}

TEST_F(CertificateWindow, SavesNumberedCertificatesTiedToTheInputAndPrintsTheSavedOne) {
    // Line feeds only: the text calculated is still the file's, so only its hash is printed.
    QByteArray bytes = Probe(12);
    bytes.replace("\r\n", "\n");
    const QString input = File("probe.CID", bytes);
    Start({input});
    ClickCalculate();
    Pick("FitDetails1");
    const QString profile = Profile();
    QDir().mkdir(Path("out"));
    QString printedNumber;
    WithDialog([&](CertificateDialog& dialog) {
        dialogs_.openAnswers = {profile, Examples("certificate-data.json")};
        Part<QPushButton>(&dialog, "profileBrowse")->click();
        Part<QPushButton>(&dialog, "dataBrowse")->click();
        ASSERT_TRUE(dialog.refusals().isEmpty()) << dialog.refusals().join('\n').toStdString();

        dialogs_.previewPath = Path("preview.pdf");
        Part<QPushButton>(&dialog, "previewButton")->click();
        const QString preview = PageText(Path("preview.pdf"), 1);
        EXPECT_TRUE(preview.contains(kNumberPlaceholder)) << preview.toStdString();
        EXPECT_FALSE(preview.contains("EX-2026-")) << "no number before saving";
        EXPECT_FALSE(QFile::exists(Path("out/certificate-counter.txt")));

        dialogs_.saveAnswers = {Path("out/a.pdf"), Path("out/b.pdf")};
        Part<QPushButton>(&dialog, "savePdfButton")->click();
        EXPECT_EQ(dialogs_.saveDialogs.back().fileName, Path("probe-certificate.pdf"));
        ASSERT_TRUE(dialog.saved());
        const std::string first = dialog.saved()->number;
        Part<QPushButton>(&dialog, "savePdfButton")->click();
        const std::string second = dialog.saved()->number;
        EXPECT_NE(first, second);
        EXPECT_EQ(Twin(Path("out/a.pdf"))["number"], first);
        EXPECT_EQ(Twin(Path("out/b.pdf"))["number"], second);
        const nlohmann::json twin = Twin(Path("out/a.pdf"));
        EXPECT_EQ(twin["input"]["sha256"], Sha256Sum(input).toStdString());
        EXPECT_TRUE(twin["input"]["calculated_text_sha256"].is_null());
        EXPECT_TRUE(PageText(Path("out/b.pdf"), 1).contains(QString::fromStdString(second)));

        // The print: a copy of the last PDF saved, its number and its pages.
        auto* print = Part<QPushButton>(&dialog, "printCertificateButton");
        EXPECT_TRUE(print->isEnabled());
        dialogs_.pdfPath = Path("printed.pdf");
        print->click();
        const int pages = PageCount(Path("out/b.pdf"));
        EXPECT_EQ(PageCount(Path("printed.pdf")), pages);
        EXPECT_TRUE(PageText(Path("printed.pdf"), pages)
                        .contains("End of certificate " + QString::fromStdString(second)));
        printedNumber = QString::fromStdString(second);
    });
    EXPECT_TRUE(dialogs_.boxes.contains("Print")) << dialogs_.boxes.join('\n').toStdString();
    EXPECT_TRUE(dialogs_.boxes.filter("Error").isEmpty())
        << dialogs_.boxes.join('\n').toStdString();
    EXPECT_EQ(ReadBytes(input), bytes);  // the input is never written

    // Edited in the editor and calculated: the certificate names the text calculated too.
    Type("; checked again\n");
    ClickCalculate();
    const QString calculated = File("calculated.txt", Probe(12) + "; checked again\r\n");
    WithDialog([&](CertificateDialog& dialog) {
        // The files chosen before are kept while the program runs.
        ASSERT_TRUE(dialog.refusals().isEmpty()) << dialog.refusals().join('\n').toStdString();
        dialogs_.saveAnswers = {Path("out/c.pdf")};
        Part<QPushButton>(&dialog, "savePdfButton")->click();
        EXPECT_NE(QString::fromStdString(dialog.saved()->number), printedNumber);
    });
    const nlohmann::json twin = Twin(Path("out/c.pdf"));
    EXPECT_EQ(twin["input"]["sha256"], Sha256Sum(input).toStdString());
    EXPECT_EQ(twin["input"]["calculated_text_sha256"], Sha256Sum(calculated).toStdString());

    // Never over a file the certificate is made from, even when the user names it; no number
    // is taken then.
    WithDialog([&](CertificateDialog& dialog) {
        dialogs_.saveAnswers = {Path("lab.pdf")};  // its twin would be the profile
        Part<QPushButton>(&dialog, "savePdfButton")->click();
        EXPECT_TRUE(dialogs_.boxes.constLast().startsWith("Error: Cannot create file"))
            << dialogs_.boxes.constLast().toStdString();
    });
    EXPECT_FALSE(QFile::exists(Path("certificate-counter.txt")));
    EXPECT_FALSE(QFile::exists(Path("lab.pdf")));
    EXPECT_EQ(ReadBytes(profile), ReadBytes(Examples("lab-profile.json")));
}

// The uncertainties applied in the Fit details window make the certificate's fit the weighted
// one; u(y) far below the points' scatter fails the consistency check, which refuses it.
TEST_F(CertificateWindow, TakesTheUncertaintiesAppliedInTheWindow) {
    const QString input = File("probe.CID", Probe(12));
    Start({input});
    ClickCalculate();
    Pick("FitDetails1");
    auto* window = form_->findChild<FitDetailsWindow*>();
    ASSERT_NE(window, nullptr);
    const QString profile = Profile();
    for (const char* u : {"0.005", "0.00001"}) {
        Part<QComboBox>(window, "referenceKind")->setCurrentIndex(1);  // a constant U
        Part<QLineEdit>(window, "uRefField")->setText(u);
        Part<QPushButton>(window, "applyUncertaintiesButton")->click();
        ASSERT_TRUE(window->knownFit()) << u;
        WithDialog([&](CertificateDialog& dialog) {
            dialogs_.openAnswers = {profile, Examples("certificate-data.json")};
            Part<QPushButton>(&dialog, "profileBrowse")->click();
            Part<QPushButton>(&dialog, "dataBrowse")->click();
            if (std::string(u) == "0.00001") {
                ASSERT_EQ(dialog.refusals().size(), 1);
                EXPECT_TRUE(dialog.refusals()[0].contains("the consistency check failed"))
                    << dialog.refusals()[0].toStdString();
                EXPECT_FALSE(Part<QPushButton>(&dialog, "savePdfButton")->isEnabled());
                return;
            }
            ASSERT_TRUE(dialog.refusals().isEmpty()) << dialog.refusals().join('\n').toStdString();
            dialogs_.saveAnswers = {Path("weighted.pdf")};
            Part<QPushButton>(&dialog, "savePdfButton")->click();
        });
    }
    const nlohmann::json twin = Twin(Path("weighted.pdf"));
    EXPECT_EQ(twin["results"]["method"], "weighted least squares, known u(y)");
    EXPECT_EQ(twin["results"]["uncertainties_given"][0],
              "u(y) of the reference values: 0.005 \u00b0C at every point");
    EXPECT_EQ(twin["results"]["consistency"]["consistent"], true);

    // u(y) from a file: the certificate is tied to the file's bytes as well.
    QByteArray perPoint;
    for (int i = 0; i < 12; ++i) perPoint += "0.005\n";
    const QString file = File("probe.U", perPoint);
    Part<QComboBox>(window, "referenceKind")->setCurrentIndex(2);
    Part<QLineEdit>(window, "uFileField")->setText(file);
    Part<QPushButton>(window, "applyUncertaintiesButton")->click();
    ASSERT_TRUE(window->knownFit());
    WithDialog([&](CertificateDialog& dialog) {
        ASSERT_TRUE(dialog.refusals().isEmpty()) << dialog.refusals().join('\n').toStdString();
        dialogs_.saveAnswers = {Path("from-file.pdf")};
        Part<QPushButton>(&dialog, "savePdfButton")->click();
    });
    EXPECT_EQ(Twin(Path("from-file.pdf"))["input"]["uncertainties"]["sha256"],
              Sha256Sum(file).toStdString());
}

}  // namespace
}  // namespace vemtra::testing
